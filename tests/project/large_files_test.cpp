// Project files of 30 MiB, and files at their reader's limit, in UTF-8, UTF-16 and TSCII,
// read by every reader of the program in a child process whose address space may grow by
// 600 MB only: each is read, or refused by a limit with a message, and the child ends well.
// A TSCII byte may stand for four Tamil characters of three bytes each in UTF-8 (82 is
// U+0BB8 U+0BCD U+0BB0 U+0BC0); the text may take twice the reader's byte limit in UTF-8.
#include "platform/paths.h"
#include "platform/text_codec.h"
#include "project/canopen_files.h"
#include "project/network_file.h"
#include "project/pargen_file.h"
#include "shell/project_file_limits.h"
#include "shell/settings_file.h"
#include "support/child_process.h"
#include "support/files.h"
#include "support/largest_network.h"

#include <QCoreApplication>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <optional>
#include <ostream>
#include <set>

namespace {

using test_support::write_file;

constexpr rlim_t memory_bound = 600 * 1024 * 1024;
constexpr qint64 large_file = 30 * 1024 * 1024;
constexpr int Network_Type = 5; // every attribute of a node

// Where the texts go: the writers put this in, the test the text in its encoding.
const QString placeholder = QStringLiteral("@@@");

// What a reader read of the texts where the placeholder was: how many and the distinct
// ones; or its refusal.
struct Reading {
    bool refused = false;
    std::string said; // the refusal's words, or the texts
};

Reading texts_read(const QStringList& texts) {
    const std::set<QString> distinct(texts.begin(), texts.end());
    std::string said = std::to_string(texts.size()) + " texts:";
    for (const QString& text : distinct)
        said += " [" + text.toStdString() + "]";
    return {false, said};
}

Reading refusal(const platform::File_Error& error) {
    return {true, error.english_text().toStdString()};
}

QString path_in(const QString& folder, const char* file) {
    return platform::join_path({folder, QString::fromLatin1(file)});
}

struct Reader {
    const char* name;
    const char* file;
    qint64 limit;
    // Writes the file in UTF-8 through the program's writer with the placeholder in its texts;
    // returns how many texts hold it.
    std::function<int(const QString& folder)> write;
    std::function<Reading(const QString& folder)> read;
};

std::ostream& operator<<(std::ostream& out, const Reader& r) {
    return out << r.name;
}

Reader access_reader(const char* name, project::Access_File kind, const char* file,
                     std::size_t columns) {
    return {name, file, shell::Access_File_Limits.bytes,
            [=](const QString& folder) {
                project::Table_Row row(columns, QStringLiteral("1"));
                row.back() = placeholder;
                const project::Access_Tables tables{{project::Table_Rows{row}, {}}};
                EXPECT_FALSE(project::write_access_file(kind, tables, path_in(folder, file)));
                return 1;
            },
            [=](const QString& folder) {
                project::Access_Tables tables;
                if (const auto error =
                        project::read_access_file(kind, path_in(folder, file), tables))
                    return refusal(*error);
                QStringList texts;
                for (const project::Table_Rows& rows : tables.tables)
                    for (const project::Table_Row& row : rows)
                        texts << row.back();
                return texts_read(texts);
            }};
}

std::vector<Reader> readers() {
    return {
        {"settings", "Kombra.xml", shell::Settings_File_Limits.bytes,
         [](const QString& folder) {
             shell::Program_State state(3);
             state.Path_Exe = folder;
             state.Name_Project = placeholder;
             EXPECT_FALSE(shell::Save_Setting(state));
             return 1;
         },
         [](const QString& folder) {
             shell::Program_State state(3);
             state.Path_Exe = folder;
             if (const auto error = shell::Read_Settings(state))
                 return refusal(*error);
             return texts_read({state.Name_Project});
         }},
        {"pargen", "ParGen.xml", shell::ParGen_File_Limits.bytes,
         [](const QString& folder) {
             project::ParGen_Values values;
             values.PROFINET_NAME_STA = placeholder;
             EXPECT_FALSE(project::write_pargen(path_in(folder, "ParGen.xml"), values, 5));
             return 1;
         },
         [](const QString& folder) {
             const project::ParGen_Read read =
                 project::read_pargen(path_in(folder, "ParGen.xml"), 5);
             if (read.error)
                 return refusal(*read.error);
             return texts_read({read.values.PROFINET_NAME_STA});
         }},
        // The largest network the reader takes: 1000 nodes and 20000 variables, 397002 nodes
        // of the document.
        {"network", "M_Bus.xml", shell::MBus_File_Limits.bytes,
         [](const QString& folder) {
             const project::Node_List nodes = test_support::largest_network(placeholder);
             EXPECT_FALSE(
                 project::write_network(path_in(folder, "M_Bus.xml"), nodes, Network_Type));
             return project::max_network_nodes + 2 * project::max_network_variables;
         },
         [](const QString& folder) {
             const project::Network_Read read =
                 project::read_network(path_in(folder, "M_Bus.xml"), Network_Type);
             if (read.error)
                 return refusal(*read.error);
             QStringList texts;
             for (const project::TNodo& node : read.nodes) {
                 texts << node.Description;
                 for (const project::TVariabile& variable : node.Var_List)
                     texts << variable.Description << variable.VIF_ASCII;
             }
             return texts_read(texts);
         }},
        access_reader("pdo", project::Access_File::PDO, "PDO_CANopen.xml", 12),
        access_reader("sdo_client", project::Access_File::SDO_Client, "SDO_Client_CANopen.xml", 10),
        access_reader("sdo_server", project::Access_File::SDO_Server, "SDO_Server_CANopen.xml", 8),
    };
}

enum class Encoding { Utf8, Utf16, Tscii_Latin, Tscii_Tamil };

struct Encoded {
    const char* name;
    Encoding encoding;
};

// clang-format off
const Encoded encodings[] = {
    {"UTF-8",                    Encoding::Utf8},
    {"UTF-16",                   Encoding::Utf16},
    {"TSCII, mostly Latin",      Encoding::Tscii_Latin},
    {"TSCII, Tamil of 12 bytes", Encoding::Tscii_Tamil},
};
// clang-format on

// U+6C34 takes three bytes in UTF-8 and two in UTF-16.
const QString water = QStringLiteral("\u6C34");
const QString sri = QStringLiteral("\u0BB8\u0BCD\u0BB0\u0BC0");

// `units` characters of a text (TSCII: bytes) in the encoding, in UTF-8 but for TSCII.
QByteArray text_units(Encoding e, qint64 units) {
    switch (e) {
    case Encoding::Utf8:
        return QByteArray("\xC3\xA8").repeated(units); // U+00E8
    case Encoding::Utf16:
        return water.toUtf8().repeated(units);
    case Encoding::Tscii_Latin:
        return QByteArray(units - 1, 'x') + "\x82";
    case Encoding::Tscii_Tamil:
        return QByteArray(units, '\x82');
    }
    return {};
}

QString text_read(Encoding e, qint64 units) {
    switch (e) {
    case Encoding::Utf8:
        return QString(units, QChar(0x00E8));
    case Encoding::Utf16:
        return water.repeated(units);
    case Encoding::Tscii_Latin:
        return QString(units - 1, u'x') + sri;
    case Encoding::Tscii_Tamil:
        return sri.repeated(units);
    }
    return {};
}

// The bytes that `text` (in UTF-8, or TSCII) takes in the file, without a byte-order mark.
qint64 file_bytes(Encoding e, const QByteArray& text) {
    return e == Encoding::Utf16 ? 2 * platform::from_utf8(text).size() : text.size();
}

// The writer's file with the text in place of the placeholder, each text as long as keeps
// half the file's `size` bytes for the texts (at most 30000 characters), padded to `size`
// with a comment after the root of the same characters; in TSCII with its declaration, in
// UTF-16 with its byte-order mark.
struct Large_File {
    QByteArray bytes;
    QString text; // each text as the reader reads it
};

Large_File large_file_of(const QByteArray& written, Encoding e, qint64 size) {
    const bool tscii = e == Encoding::Tscii_Latin || e == Encoding::Tscii_Tamil;
    const QByteArray declaration = tscii ? "<?xml version=\"1.0\" encoding=\"TSCII\"?>\n" : "";
    const qint64 body = size - (e == Encoding::Utf16 ? 2 : 0);
    const auto with_text = [&](qint64 units) {
        QByteArray file = written;
        file.replace(placeholder.toUtf8(), text_units(e, units));
        return declaration + file;
    };
    const qint64 bare = file_bytes(e, with_text(1)) + file_bytes(e, "<!---->");
    const qint64 per_unit = file_bytes(e, with_text(2)) - file_bytes(e, with_text(1));
    const qint64 units = std::clamp<qint64>((body - bare) / 2 / per_unit, 1, 30000);
    QByteArray file = with_text(units);
    const qint64 room = body - file_bytes(e, file) - file_bytes(e, "<!---->");
    const qint64 unit_bytes = file_bytes(e, text_units(e, 2)) - file_bytes(e, text_units(e, 1));
    file += "<!--" + text_units(e, room / unit_bytes) +
            QByteArray(room % unit_bytes / file_bytes(e, "p"), 'p') + "-->";
    if (e == Encoding::Utf16) {
        const QString text = platform::from_utf8(file);
        file = QByteArray("\xFF\xFE", 2) +
               QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    }
    return {file, text_read(e, units)};
}

struct Case {
    std::string name;
    Large_File file;
    std::optional<std::string> read; // what is read; nullopt: refused with `refusal`
    const char* refusal = nullptr;
};

// Reads the file in a child process held to the memory bound: empty when it reads as it
// should, else what went wrong.
std::string read_in_bounded_child(const Reader& reader, const QString& folder, const Case& c) {
    if (!write_file(path_in(folder, reader.file), c.file.bytes))
        return c.name + ": the file cannot be written";
    const test_support::Child_End end = test_support::run_in_child([&]() -> std::string {
        if (!test_support::limit_address_space_growth(memory_bound))
            return "no memory bound";
        const Reading got = reader.read(folder);
        if (c.read ? got.refused || got.said != *c.read
                   : !got.refused || got.said.find(c.refusal) == std::string::npos)
            return c.name + ": expected " +
                   (c.read ? c.read->substr(0, 200) : std::string("a refusal: ") + c.refusal) +
                   ", read " + got.said.substr(0, 300);
        return {};
    });
    if (end.exit_code != 0)
        return c.name + ": the reading did not end well (exit " + std::to_string(end.exit_code) +
               (end.killed ? ", killed" : "") + ")";
    return end.said;
}

class Large_Files : public ::testing::TestWithParam<Reader> {};

// In UTF-8 and UTF-16 a file within the reader's byte limit is read, and TSCII whose text
// stays within twice that limit in UTF-8; TSCII whose text would pass it is refused by that
// limit, and a file beyond the byte limit by the byte limit.
TEST_P(Large_Files, ReadOrRefusedByALimitWithinTheMemoryBound) {
    const Reader& reader = GetParam();
    QTemporaryDir dir;
    const int texts = reader.write(dir.path());
    const QByteArray written = test_support::read_file(path_in(dir.path(), reader.file));
    ASSERT_TRUE(written.contains(placeholder.toUtf8())) << reader.name;
    std::vector<qint64> sizes{large_file};
    if (reader.limit < large_file)
        sizes.push_back(reader.limit);
    for (const qint64 size : sizes) {
        for (const Encoded& e : encodings) {
            Case c{std::string(reader.name) + ", " + std::to_string(size) + " bytes in " + e.name,
                   large_file_of(written, e.encoding, size), std::nullopt};
            ASSERT_EQ(c.file.bytes.size(), size) << c.name;
            if (size > reader.limit)
                c.refusal = "the file is larger than";
            else if (e.encoding == Encoding::Tscii_Tamil)
                c.refusal = "into UTF-8, would be larger than";
            else
                c.read = texts_read(QStringList(texts, c.file.text)).said;
            EXPECT_EQ(read_in_bounded_child(reader, dir.path(), c), "");
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Readers, Large_Files, ::testing::ValuesIn(readers()),
                         [](const auto& info) { return std::string(info.param.name); });

// The readings of the test below, in a program of its own: each file of the folder it names
// read under a bound of memory, one line each.
TEST(Large_Files, DISABLED_ReadingsWhereMemoryRunsOut) {
    const QString folder = qEnvironmentVariable("KOMBRA_LARGE_FILES");
    if (folder.isEmpty())
        GTEST_SKIP() << "run by MemoryThatRunsOutRefusesTheFileAndTheProgramGoesOn";
    // clang-format off
    const struct { const char* file; rlim_t growth; } readings[] = {
        {"utf8.xml",  16 * 1024 * 1024}, // less than the file
        {"utf16.xml", 48 * 1024 * 1024}, // the file, not its text in UTF-8
        {"small.xml", memory_bound},
    };
    // clang-format on
    for (const auto& r : readings) {
        ASSERT_TRUE(test_support::limit_address_space_growth(r.growth));
        const project::Network_Read read =
            project::read_network(path_in(folder, r.file), Network_Type);
        const QString said = read.error ? read.error->english_text()
                                        : QStringLiteral("%1 nodes").arg(read.nodes.size());
        std::printf("%s: %s\n", r.file, qPrintable(said));
    }
}

// Where memory runs out while a file is read, the file is refused with a message and the
// program goes on: the next file is read. The sanitizer of the test build lets an allocation
// fail here, as the system's allocator does, rather than end the program.
TEST(Large_Files, MemoryThatRunsOutRefusesTheFileAndTheProgramGoesOn) {
    QTemporaryDir dir;
    const QString network = path_in(dir.path(), "M_Bus.xml");
    ASSERT_FALSE(
        project::write_network(network, test_support::largest_network(placeholder), Network_Type));
    const QByteArray written = test_support::read_file(network);
    ASSERT_TRUE(write_file(path_in(dir.path(), "utf8.xml"),
                           large_file_of(written, Encoding::Utf8, large_file).bytes));
    ASSERT_TRUE(write_file(path_in(dir.path(), "utf16.xml"),
                           large_file_of(written, Encoding::Utf16, large_file).bytes));
    ASSERT_TRUE(write_file(path_in(dir.path(), "small.xml"), written));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("KOMBRA_LARGE_FILES"), dir.path());
    QString sanitizer = environment.value(QStringLiteral("ASAN_OPTIONS"));
    if (!sanitizer.isEmpty())
        sanitizer += u':';
    environment.insert(QStringLiteral("ASAN_OPTIONS"),
                       sanitizer + QStringLiteral("allocator_may_return_null=1"));
    QProcess program;
    program.setProcessEnvironment(environment);
    program.start(QCoreApplication::applicationFilePath(),
                  {QStringLiteral("--gtest_filter=Large_Files.DISABLED_ReadingsWhereMemoryRunsOut"),
                   QStringLiteral("--gtest_also_run_disabled_tests")});
    ASSERT_TRUE(program.waitForFinished(-1));
    const QString said = QString::fromLocal8Bit(program.readAllStandardOutput());
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << said.toStdString();
    EXPECT_EQ(program.exitCode(), 0)
        << said.toStdString() << program.readAllStandardError().toStdString();
    for (const char* file : {"utf8.xml", "utf16.xml"})
        EXPECT_TRUE(said.contains(QStringLiteral("%1: File %2: there is not enough memory to read "
                                                 "the file\n")
                                      .arg(QLatin1String(file), path_in(dir.path(), file))))
            << said.toStdString();
    EXPECT_TRUE(
        said.contains(QStringLiteral("small.xml: %1 nodes\n").arg(project::max_network_nodes)))
        << said.toStdString();
}

} // namespace
