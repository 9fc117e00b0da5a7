#include "shell/lang_table.h"
#include "support/files.h"
#include "support/pipes.h"
#include "support/qt_printers.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <ostream>
#include <random>

namespace {

using shell::Lang_Table;

constexpr int no_entry = -1;

struct Line_Case {
    const char* name;
    const char16_t* line;
    int number; // no_entry when the line sets nothing
    const char16_t* text;
};

// clang-format off
const Line_Case line_cases[] = {
    {"blank_separator",            u"STR12 = Word",             12,   u"Word"},
    {"no_separator",               u"STR12=Word",               12,   u"Word"},
    {"letter_separator",           u"STR12x= Word",             12,   u"Word"},
    {"tab_separator",              u"STR12\t= Word",            12,   u"Word"},
    {"letter_then_blank",          u"STR12 x = Word",           12,   u"Word"},
    {"all_digits_kept",            u"STR125=Word",              125,  u"Word"},
    {"blank_after_str",            u"STR 12 = Word",            12,   u"Word"},
    {"leading_blanks",             u"    STR12 = Word",         12,   u"Word"},
    {"leading_controls",           u"\t\x01STR7 = Tab",         7,    u"Tab"},
    {"zero",                       u"STR0 = Zero",              0,    u"Zero"},
    {"last_window_text",           u"STR1899 = Last",           1899, u"Last"},
    // The system's own texts follow from 2000: the words of its messages.
    {"own_text",                   u"STR2306 = Zugriff verweigert", 2306, u"Zugriff verweigert"},
    {"last_number",                u"STR3099 = Last",           3099, u"Last"},
    {"hex_dollar",                 u"STR$1F = Hex",             31,   u"Hex"},
    {"hex_0x",                     u"STR0x1F = Hex",            31,   u"Hex"},
    {"leading_zero_is_decimal",    u"STR010 = Ten",             10,   u"Ten"},
    {"text_holds_equals",          u"STR5 = a=b",               5,    u"a=b"},
    {"second_equals_in_text",      u"STR12 == x",               12,   u"= x"},
    {"text_trimmed",               u"STR5 =   spaced out   ",   5,    u"spaced out"},
    {"pilcrows_keep_blanks",       u"STR306 = \u00B6 / \u00B6", 306,  u" / "},
    {"single_pilcrow_empties",     u"STR5 = \u00B6",            5,    u""},
    {"leading_pilcrow_only",       u"STR5 = \u00B6  Two",       5,    u"  Two"},
    {"closing_pilcrow_only",       u"STR5 = Word \u00B6 tail",  5,    u"Word "},
    {"comment_cut",                u"STR5 = Text /#/ a note",   5,    u"Text"},
    {"first_comment_cuts",         u"STR5 = A /#/ B /#/ C",     5,    u"A"},
    {"comment_inside_pilcrows",    u"STR5 = \u00B6 kept /#/ x", 5,    u" kept"},
    {"only_a_comment",             u"STR5 = /#/ to translate",  no_entry, u""},
    {"nothing_after_equals",       u"STR5 =",                   no_entry, u""},
    {"blanks_after_equals",        u"STR5 =    ",               no_entry, u""},
    {"lower_case_str",             u"str12 = Word",             no_entry, u""},
    {"mixed_case_str",             u"Str12 = Word",             no_entry, u""},
    {"number_past_the_table",      u"STR3100 = Word",           no_entry, u""},
    {"negative",                   u"STR-1 = Word",             no_entry, u""},
    {"negative_no_separator",      u"STR-5= Word",              no_entry, u""},
    {"beyond_32_bits",             u"STR99999999999 = Word",    no_entry, u""},
    {"no_equals",                  u"STR12 Word",               no_entry, u""},
    {"no_number",                  u"STR = Word",               no_entry, u""},
    {"digit_separator",            u"STR1 2 = Word",            no_entry, u""},
    {"letters_for_number",         u"STRABC = Word",            no_entry, u""},
    {"comment_line",               u"; STR5 = Word",            no_entry, u""},
    {"empty_line",                 u"",                         no_entry, u""},
};
// clang-format on

// The text of the file error, empty when there is none, so that a failure shows it.
QString error_text(const std::optional<platform::File_Error>& error) {
    return error ? error->english_text() : QString();
}

void PrintTo(const Line_Case& c, std::ostream* os) {
    *os << c.name;
}

class Lang_Line_Test : public ::testing::TestWithParam<Line_Case> {};

TEST_P(Lang_Line_Test, ReadsNumberAndText) {
    const Line_Case& c = GetParam();
    const auto entry = shell::parse_lang_line(QString::fromUtf16(c.line));
    if (c.number == no_entry) {
        EXPECT_FALSE(entry.has_value()) << "read as entry " << entry->number;
        return;
    }
    ASSERT_TRUE(entry.has_value());
    EXPECT_EQ(entry->number, c.number);
    EXPECT_EQ(entry->text, QString::fromUtf16(c.text));
}

INSTANTIATE_TEST_SUITE_P(Lines, Lang_Line_Test, ::testing::ValuesIn(line_cases),
                         [](const auto& info) { return std::string(info.param.name); });

class Lang_File_Test : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        shell::Set_Default_Lang(table);
    }

    QString write_file(const QString& name, const QByteArray& bytes) {
        const QString path = dir.filePath(name);
        EXPECT_TRUE(test_support::write_file(path, bytes)) << path.toStdString();
        return path;
    }

    // Numbers whose text differs from the built-in one.
    QList<int> changed_numbers() const {
        QList<int> changed;
        for (int n = 0; n < table.Lang_List.size(); ++n)
            if (table.Lang_List[n] != shell::builtin_english_text(n))
                changed.append(n);
        return changed;
    }

    QString read_lang_file(const QString& path) {
        return error_text(shell::Read_Lang_File(table, path));
    }

    QTemporaryDir dir;
    Lang_Table table;
};

TEST_F(Lang_File_Test, OverlaysOnlyTheEntriesTheFileSets) {
    const QString path = write_file("Deutsch.lng", "\xEF\xBB\xBF"
                                                   "; Deutsch\r\n"
                                                   "\r\n"
                                                   "STR700 = Scannen & Dekodieren\r\n"
                                                   "STR18 = Fehler\r"
                                                   "STR18 = Fehler! Projekt ungueltig\n"
                                                   "STR306 = \xC2\xB6 / \xC2\xB6\r\n"
                                                   "STR5 =\r\n"
                                                   "STR2000 = Datei %1\r\n"
                                                   "STR3100 = zu gross\r\n");
    EXPECT_EQ(read_lang_file(path), QString());
    EXPECT_EQ(changed_numbers(), QList<int>({18, 700, 2000}));
    EXPECT_EQ(table.text(2000), QStringLiteral("Datei %1"));
    EXPECT_EQ(table.text(700), QStringLiteral("Scannen & Dekodieren"));
    EXPECT_EQ(table.text(18), QStringLiteral("Fehler! Projekt ungueltig"));
    EXPECT_EQ(table.text(306), QStringLiteral(" / "));
    EXPECT_EQ(table.text(5), QStringLiteral("Step 5"));
    EXPECT_EQ(table.Lang_List.size(), shell::Lang_Size);
}

// The English file the program comes with keeps every built-in text, and the build puts
// it into the program folder's LANGUAGE, where the options window lists it.
TEST_F(Lang_File_Test, TheShippedEnglishFileSetsNoText) {
    const QString shipped = QStringLiteral(KOMBRA_SHIPPED_ENGLISH);
    EXPECT_EQ(read_lang_file(shipped), QString());
    EXPECT_EQ(changed_numbers(), QList<int>());
    QFile source(shipped);
    QFile placed(QStringLiteral(KOMBRA_PLACED_ENGLISH));
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    ASSERT_TRUE(placed.open(QIODevice::ReadOnly)) << placed.fileName().toStdString();
    EXPECT_EQ(placed.readAll(), source.readAll());
    // Picked after another language: the built-in texts again.
    table.Lang_List[15] = QStringLiteral("Neue Konfiguration");
    QString language = QStringLiteral("English");
    EXPECT_EQ(shell::Load_Lang(table, QFileInfo(shipped).path(), language), QString());
    EXPECT_EQ(language, QStringLiteral("English"));
    EXPECT_EQ(changed_numbers(), QList<int>());
}

TEST_F(Lang_File_Test, ReadsWindows1252AndUtf16) {
    // 0xB6 is the pilcrow and 0xE9 "é" in Windows-1252.
    const QString ansi = write_file("ansi.lng", "STR317 = \xB6 \xE9 \xB6\r\n");
    EXPECT_EQ(read_lang_file(ansi), QString());
    EXPECT_EQ(table.text(317), QString::fromUtf16(u" \u00E9 "));

    const QString text = QStringLiteral("STR700 = \u00C9tude\r\nSTR1 = Schritt 1\r\n");
    QByteArray utf16("\xFF\xFE", 2);
    utf16.append(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    EXPECT_EQ(read_lang_file(write_file("utf16.lng", utf16)), QString());
    EXPECT_EQ(table.text(700), QString::fromUtf16(u"\u00C9tude"));
    EXPECT_EQ(table.text(1), QStringLiteral("Schritt 1"));
}

TEST_F(Lang_File_Test, UnreadableFileReportsItsErrorAndKeepsTheTable) {
    table.Lang_List[12] = QStringLiteral("loaded before");
    const QString missing = dir.filePath("missing.lng");
    const QString error = read_lang_file(missing);
    EXPECT_TRUE(error.contains(missing)) << error.toStdString();
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder.lng"));
    EXPECT_FALSE(read_lang_file(dir.filePath("folder.lng")).isEmpty());
    EXPECT_EQ(table.text(12), QStringLiteral("loaded before"));
    EXPECT_EQ(table.Lang_List.size(), shell::Lang_Size);
}

TEST_F(Lang_File_Test, JunkBytesAreSkippedLineByLine) {
    std::mt19937 random(2024);
    QByteArray junk;
    for (int i = 0; i < 200000; ++i)
        junk.append(static_cast<char>(random() & 0xFF));
    junk.append("\nSTR3 = after junk\n");
    // UTF-16 with lone surrogates of both kinds.
    const char16_t broken[] = u"STR9 = \xD800x\r\n\xDC00\xDC00STR10 = y\r\nSTR11 = z\r\n";
    QByteArray utf16("\xFF\xFE", 2);
    utf16.append(reinterpret_cast<const char*>(broken), (std::size(broken) - 1) * 2);

    EXPECT_EQ(read_lang_file(write_file("junk.lng", junk)), QString());
    EXPECT_EQ(table.text(3), QStringLiteral("after junk"));
    EXPECT_EQ(read_lang_file(write_file("utf16.lng", utf16)), QString());
    EXPECT_EQ(table.text(11), QStringLiteral("z"));
    EXPECT_EQ(table.Lang_List.size(), shell::Lang_Size);
}

QByteArray entry_line(int number, qsizetype line_length, const QByteArray& letter = "a") {
    QByteArray line = "STR" + QByteArray::number(number) + " = ";
    while (line.size() < line_length)
        line.append(letter);
    return line;
}

struct Long_Line_Case {
    const char* name;
    QByteArray file;
    qsizetype entry_7_length; // 0: entry 7 keeps its built-in text
    const char* error;        // after "File <path>"; nullptr: no error
};

std::ostream& operator<<(std::ostream& out, const Long_Line_Case& c) {
    return out << c.name;
}

// Each line "STR7 = aaa..." is as long as its case says, in characters.
const Long_Line_Case long_line_cases[] = {
    {"at_the_limit", entry_line(7, 65536) + "\nSTR8 = after\n", 65529, nullptr},
    {"one_over_the_limit", entry_line(7, 65537) + "\nSTR8 = after\n", 0,
     ", line 1: the line is longer than 65536 characters; it is skipped and the rest of the "
     "file is read"},
    // Two-byte characters: 65536 characters in 131065 bytes.
    {"limit_counts_characters", entry_line(7, 65536 * 2 - 7, "\xC3\xA9") + "\nSTR8 = after\n",
     65529, nullptr},
    {"twenty_megabytes_and_another",
     "STR1 = one\r\n" + entry_line(7, 20 * 1024 * 1024) + "\r\nSTR8 = after\r\n" +
         entry_line(9, 70000) + "\r\n",
     0,
     ", line 2: 2 lines are longer than 65536 characters, the first here; they are skipped "
     "and the rest of the file is read"},
};

class Lang_Long_Lines : public Lang_File_Test,
                        public ::testing::WithParamInterface<Long_Line_Case> {};

TEST_P(Lang_Long_Lines, AreSkippedAndTheRestOfTheFileIsRead) {
    const Long_Line_Case& c = GetParam();
    const QString path = write_file("long.lng", c.file);
    const auto error = shell::Read_Lang_File(table, path);
    if (c.error) {
        ASSERT_TRUE(error.has_value());
        EXPECT_EQ(error->english_text(), "File " + path + QString::fromUtf8(c.error));
    } else {
        EXPECT_FALSE(error.has_value()) << error->english_text().toStdString();
    }
    if (c.entry_7_length > 0)
        EXPECT_EQ(table.text(7).size(), c.entry_7_length);
    else
        EXPECT_EQ(table.text(7), shell::builtin_english_text(7));
    EXPECT_EQ(table.text(8), QStringLiteral("after"));
    EXPECT_EQ(table.Lang_List.size(), shell::Lang_Size);
}

INSTANTIATE_TEST_SUITE_P(Table, Lang_Long_Lines, ::testing::ValuesIn(long_line_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Lang_File_Test, EmptyTableStaysEmpty) {
    Lang_Table empty;
    EXPECT_EQ(error_text(shell::Read_Lang_File(empty, write_file("x.lng", "STR0 = x\n"))),
              QString());
    EXPECT_TRUE(empty.Lang_List.isEmpty());
}

class Load_Lang_Test : public Lang_File_Test {
protected:
    QString load(QString& language) { return shell::Load_Lang(table, dir.path(), language); }
};

TEST_F(Load_Lang_Test, LoadsTheChosenLanguage) {
    write_file("Deutsch.lng", "STR0 = Anfang\n");
    write_file("English.lng", "STR0 = Start\n");
    QString language = QStringLiteral("Deutsch");
    EXPECT_EQ(load(language), QString());
    EXPECT_EQ(language, QStringLiteral("Deutsch"));
    EXPECT_EQ(table.text(0), QStringLiteral("Anfang"));
}

TEST_F(Load_Lang_Test, MissingLanguageFallsBackToEnglishFile) {
    write_file("English.lng", "STR0 = Start\n");
    QString language = QStringLiteral("Klingon");
    EXPECT_EQ(load(language), QString());
    EXPECT_EQ(language, QStringLiteral("English"));
    EXPECT_EQ(table.text(0), QStringLiteral("Start"));
    EXPECT_EQ(changed_numbers(), QList<int>({0}));
}

TEST_F(Load_Lang_Test, WithoutAnyFileTheBuiltInTextsAreLoaded) {
    table.Lang_List[3] = QStringLiteral("left from another language");
    QString language = QStringLiteral("Klingon");
    EXPECT_EQ(load(language), QString());
    EXPECT_EQ(language, QStringLiteral("English"));
    EXPECT_TRUE(changed_numbers().isEmpty());
    EXPECT_EQ(table.Lang_Count, shell::Lang_Size);
}

TEST_F(Load_Lang_Test, SwitchingLanguageRestoresBuiltInTextsFirst) {
    write_file("Deutsch.lng", "STR5 = Schritt 5\nSTR700 = Scannen\n");
    write_file("Italiano.lng", "STR12 = Informazione\n");
    QString language = QStringLiteral("Deutsch");
    EXPECT_EQ(load(language), QString());
    EXPECT_EQ(changed_numbers(), QList<int>({5, 700}));
    language = QStringLiteral("Italiano");
    EXPECT_EQ(load(language), QString());
    EXPECT_EQ(changed_numbers(), QList<int>({12}));
    EXPECT_EQ(table.text(700), QStringLiteral("Scan & Decode"));
}

TEST_F(Load_Lang_Test, PipeNamedAsTheLanguageFileIsReportedWithoutWaiting) {
    struct Pipe_Case {
        const char* pipe;     // the file made a named pipe
        const char* language; // the language asked for
        const char* loaded;   // the language afterwards
    };
    const Pipe_Case cases[] = {
        {"Deutsch.lng", "Deutsch", "Deutsch"},
        {"English.lng", "Klingon", "English"},
    };
    for (const Pipe_Case& c : cases) {
        QTemporaryDir folder;
        const QString pipe = folder.filePath(c.pipe);
        ASSERT_TRUE(test_support::make_fifo(pipe));
        table.Lang_List[5] = QStringLiteral("left from another language");
        QString language = QString::fromUtf8(c.language);
        bool blocked = false;
        const QString error = test_support::run_beside_fifo(
            pipe, [&] { return shell::Load_Lang(table, folder.path(), language); }, blocked);
        EXPECT_FALSE(blocked) << c.pipe << ": the reader waited for a writer";
        EXPECT_EQ(error, "File " + pipe + ": not a regular file");
        EXPECT_EQ(language, QString::fromUtf8(c.loaded));
        EXPECT_TRUE(changed_numbers().isEmpty()) << c.pipe;
    }
}

TEST_F(Load_Lang_Test, UnreadableChosenFileReportsAndLeavesBuiltInTexts) {
    write_file("Deutsch.lng", "STR5 = Schritt 5\n");
    QString language = QStringLiteral("Deutsch");
    EXPECT_EQ(load(language), QString());
    ASSERT_TRUE(QDir(dir.path()).mkdir("Locked.lng"));
    language = QStringLiteral("Locked");
    EXPECT_FALSE(load(language).isEmpty());
    EXPECT_EQ(language, QStringLiteral("Locked"));
    EXPECT_TRUE(changed_numbers().isEmpty());
}

} // namespace
