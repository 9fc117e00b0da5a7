#include "shell/settings_file.h"
#include "support/files.h"
#include "support/malformed_xml.h"

#include "platform/paths.h"
#include "shell/project_folders.h"
#include "shell/start_up.h"
#include "support/pipes.h"

#include "support/qt_printers.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <ostream>
#include <vector>

namespace {

using shell::Program_State;

using test_support::read_file;

void write_file(const QString& path, const QByteArray& bytes) {
    ASSERT_TRUE(test_support::write_file(path, bytes)) << path.toStdString();
}

struct Settings_Values {
    const char* Name_Project;
    const char* IP_Address;
    const char* Language;
    bool Enable_Internet;
    bool Enable_Update;
    bool Enable_Jump_Field_Tables;
    bool Double_Click_Auto_Size;
};

constexpr Settings_Values defaults{"", "192.168.2.205", "English", false, false, false, false};

struct Settings_Case {
    const char* name;
    const char* file; // nullptr: no settings file
    Settings_Values expected;
    // The element named by the error of a file that holds what the reader cannot take;
    // nullptr when the file is taken whole.
    const char* fault = nullptr;
};

std::ostream& operator<<(std::ostream& out, const Settings_Case& c) {
    return out << c.name;
}

#define FULL_FILE(PROJ, IP, LANG, I, U, J, D)                                                      \
    "<Conf_Settings><lastproj><projectname>" PROJ "</projectname></lastproj>"                      \
    "<lastipadd><ipaddress>" IP "</ipaddress></lastipadd>"                                         \
    "<lastlang><language>" LANG "</language></lastlang>"                                           \
    "<lastinternet><enable_internet>" I "</enable_internet><enable_update>" U                      \
    "</enable_update><enable_jump_field_tables>" J "</enable_jump_field_tables>"                   \
    "<Double_Click_Auto_Size>" D "</Double_Click_Auto_Size></lastinternet></Conf_Settings>"

// clang-format off
const Settings_Case settings_cases[] = {
    {"no_file", nullptr, defaults},
    {"every_value", FULL_FILE("Plant", "10.0.0.7", "Deutsch", "1", "1", "1", "1"),
     {"Plant", "10.0.0.7", "Deutsch", true, true, true, true}},
    {"flags_off", FULL_FILE("Plant", "10.0.0.7", "Deutsch", "0", "0", "0", "0"),
     {"Plant", "10.0.0.7", "Deutsch", false, false, false, false}},
    {"flag_words_are_off", FULL_FILE("", "", "English", "true", "yes", "TRUE", "on"),
     {"", "", "English", false, false, false, false}, "enable_internet"},
    {"flag_with_blank_is_off", FULL_FILE("", "1.2.3.4", "English", " 1", "1 ", "01", "1"),
     {"", "1.2.3.4", "English", false, false, false, true}, "enable_internet"},
    {"empty_ip_stays_empty", FULL_FILE("P", "", "English", "0", "0", "0", "0"),
     {"P", "", "English", false, false, false, false}},
    {"lastproj_without_projectname",
     "<Conf_Settings><lastproj/><lastipadd><ipaddress>1.1.1.1</ipaddress></lastipadd>"
     "<lastlang><language>Italiano</language></lastlang></Conf_Settings>",
     {"", "1.1.1.1", "Italiano", false, false, false, false}},
    {"missing_lastinternet_turns_flags_off",
     "<Conf_Settings><lastproj><projectname>P</projectname></lastproj></Conf_Settings>",
     {"P", "192.168.2.205", "English", false, false, false, false}},
    {"each_flag_in_its_own_step",
     "<Conf_Settings><lastinternet><enable_update>1</enable_update>"
     "<Double_Click_Auto_Size>1</Double_Click_Auto_Size></lastinternet></Conf_Settings>",
     {"", "192.168.2.205", "English", false, true, false, true}},
    {"declaration_and_comment_before_root",
     "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- edited by hand -->\n"
     FULL_FILE("Plant", "10.0.0.7", "Deutsch", "1", "0", "0", "0"),
     {"Plant", "10.0.0.7", "Deutsch", true, false, false, false}},
    {"root_name_not_tested",
     "<Settings><lastproj><projectname>P</projectname></lastproj></Settings>",
     {"P", "192.168.2.205", "English", false, false, false, false}},
    {"wrong_case_elements_take_defaults",
     "<Conf_Settings><LastProj><projectname>P</projectname></LastProj>"
     "<lastipadd><IPaddress>1.1.1.1</IPaddress></lastipadd>"
     "<lastinternet><Enable_Internet>1</Enable_Internet>"
     "<double_click_auto_size>1</double_click_auto_size></lastinternet></Conf_Settings>",
     defaults, "LastProj"},
    {"project_path_with_parent_is_missing",
     FULL_FILE("../outside", "1.1.1.1", "English", "0", "0", "0", "0"),
     {"", "1.1.1.1", "English", false, false, false, false}, "projectname"},
    {"project_with_separator_is_missing",
     FULL_FILE("a/b", "1.1.1.1", "..\\..\\etc", "0", "0", "0", "0"),
     {"", "1.1.1.1", "English", false, false, false, false}, "projectname"},
    {"language_with_separator_is_missing",
     FULL_FILE("P", "1.1.1.1", "..\\..\\etc", "0", "0", "0", "0"),
     {"P", "1.1.1.1", "English", false, false, false, false}, "language"},
    {"project_with_backslash_is_missing",
     FULL_FILE("a\\b", "1.1.1.1", "English", "0", "0", "0", "0"),
     {"", "1.1.1.1", "English", false, false, false, false}, "projectname"},
    {"project_dot_is_missing",
     FULL_FILE(".", "1.1.1.1", "x..y", "0", "0", "0", "0"),
     {"", "1.1.1.1", "x..y", false, false, false, false}, "projectname"},
    {"project_device_name_is_missing",
     FULL_FILE("Com3", "1.1.1.1", "English", "0", "0", "0", "0"),
     {"", "1.1.1.1", "English", false, false, false, false}, "projectname"},
    {"control_characters_are_missing",
     FULL_FILE("a&#9;b", "1.1.1.1", "Eng&#10;lish", "0", "0", "0", "0"),
     {"", "1.1.1.1", "English", false, false, false, false}, "projectname"},
    {"names_with_dots_and_blanks_are_names",
     FULL_FILE("Site 4.2", "1.1.1.1", "Portugu\xC3\xAAs", "0", "0", "0", "0"),
     {"Site 4.2", "1.1.1.1", "Portugu\xC3\xAAs", false, false, false, false}},
    {"two_dots_inside_a_name_are_plain",
     FULL_FILE("Plant v1..2", "1.1.1.1", "Deutsch..neu", "0", "0", "0", "0"),
     {"Plant v1..2", "1.1.1.1", "Deutsch..neu", false, false, false, false}},
    {"unknown_group_is_kept",
     "<Conf_Settings><lastproj><projectname>P</projectname></lastproj>"
     "<lastport><port>COM3</port></lastport></Conf_Settings>",
     {"P", "192.168.2.205", "English", false, false, false, false}, "lastport"},
    {"unknown_value_is_kept",
     "<Conf_Settings><lastipadd><ipaddress>1.1.1.1</ipaddress><mask>255.0.0.0</mask>"
     "</lastipadd></Conf_Settings>",
     {"", "1.1.1.1", "English", false, false, false, false}, "mask"},
    {"second_value_of_a_name_is_kept",
     "<Conf_Settings><lastproj><projectname>A</projectname><projectname>B</projectname>"
     "</lastproj></Conf_Settings>",
     {"A", "192.168.2.205", "English", false, false, false, false}, "projectname"},
    {"second_group_of_a_name_is_kept",
     "<Conf_Settings><lastlang><language>Deutsch</language></lastlang>"
     "<lastlang><language>Italiano</language></lastlang></Conf_Settings>",
     {"", "192.168.2.205", "Deutsch", false, false, false, false}, "lastlang"},
    {"value_holding_elements_is_kept",
     "<Conf_Settings><lastlang><language>Deutsch<note>mine</note></language></lastlang>"
     "</Conf_Settings>",
     {"", "192.168.2.205", "Deutsch", false, false, false, false}, "language"},
    {"empty_root_gives_defaults", "<Conf_Settings/>", defaults},
    {"blank_between_cdata_sections_is_part_of_the_name",
     FULL_FILE("<![CDATA[a]]> <![CDATA[b]]>", "1.1.1.1", "English", "0", "0", "0", "0"),
     {"a b", "1.1.1.1", "English", false, false, false, false}},
    {"blank_between_comments_is_part_of_the_name",
     FULL_FILE("Site<!--x--> <!--y-->4", "1.1.1.1", "English", "0", "0", "0", "0"),
     {"Site 4", "1.1.1.1", "English", false, false, false, false}},
    {"indented_file_reads_as_unindented",
     "<Conf_Settings>\n  <lastproj>\n    <projectname>P</projectname>\n  </lastproj>\n"
     "  <lastlang>\n    <language>Deutsch</language>\n  </lastlang>\n</Conf_Settings>\n",
     {"P", "192.168.2.205", "Deutsch", false, false, false, false}},
    {"escaped_text_read_as_text",
     FULL_FILE("A &amp; B", "&lt;ip&gt;", "English", "0", "0", "0", "0"),
     {"A & B", "<ip>", "English", false, false, false, false}},
};
// clang-format on

class Settings_Read : public ::testing::TestWithParam<Settings_Case> {};

TEST_P(Settings_Read, GivesTheValuesOrTheirDefaults) {
    const Settings_Case& c = GetParam();
    QTemporaryDir dir;
    Program_State state(3);
    state.Path_Exe = dir.path();
    // Values of an earlier read must not survive.
    state.Name_Project = "stale";
    state.Enable_Internet = true;
    if (c.file)
        write_file(shell::settings_file_path(state), c.file);

    const auto error = shell::Read_Settings(state);
    if (c.fault) {
        ASSERT_TRUE(error.has_value());
        EXPECT_EQ(error->element.english(), QString::fromUtf8(c.fault))
            << error->english_text().toStdString();
        EXPECT_EQ(error->file, shell::settings_file_path(state));
        EXPECT_EQ(error->line, 1);
    } else {
        EXPECT_FALSE(error.has_value()) << error->english_text().toStdString();
    }
    EXPECT_EQ(state.Name_Project, QString::fromUtf8(c.expected.Name_Project));
    EXPECT_TRUE(state.Path_Project.isEmpty());
    EXPECT_EQ(state.IP_Address, QString::fromUtf8(c.expected.IP_Address));
    EXPECT_EQ(state.Language, QString::fromUtf8(c.expected.Language));
    EXPECT_EQ(state.Enable_Internet, c.expected.Enable_Internet);
    EXPECT_EQ(state.Enable_Update, c.expected.Enable_Update);
    EXPECT_EQ(state.Enable_Jump_Field_Tables, c.expected.Enable_Jump_Field_Tables);
    EXPECT_EQ(state.Double_Click_Auto_Size, c.expected.Double_Click_Auto_Size);
    EXPECT_EQ(state.Set_Aside_Settings_File, c.fault != nullptr);
}

INSTANTIATE_TEST_SUITE_P(Settings_File, Settings_Read, ::testing::ValuesIn(settings_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// Every element of a document in document order, as "path=text".
void collect(const pugi::xml_node& node, const std::string& path, std::vector<std::string>& out) {
    for (const pugi::xml_node& child : node.children()) {
        if (child.type() == pugi::node_element) {
            const std::string child_path = path + "/" + child.name();
            out.push_back(child_path + "=" + child.text().get());
            collect(child, child_path, out);
        } else if (child.type() != pugi::node_pcdata) {
            out.push_back(path + " holds a node that is not an element");
        }
    }
}

TEST(Settings_File, SaveWritesTheElementsInOrderWithoutDeclaration) {
    QTemporaryDir dir;
    Program_State state(3);
    state.Path_Exe = dir.path();
    state.Name_Project = "";
    state.IP_Address = "10.1.2.3";
    state.Language = "Deutsch";
    state.Enable_Internet = true;
    state.Enable_Update = false;
    state.Enable_Jump_Field_Tables = true;
    state.Double_Click_Auto_Size = false;
    state.Update_Option = 2; // not saved
    state.Read_Back = false; // not saved

    ASSERT_FALSE(shell::Save_Setting(state).has_value());
    const QByteArray bytes = read_file(dir.filePath("Kombra.xml"));
    EXPECT_FALSE(bytes.trimmed().startsWith("<?xml"));

    pugi::xml_document doc;
    ASSERT_TRUE(
        doc.load_buffer(bytes.constData(), static_cast<size_t>(bytes.size()),
                        pugi::parse_default | pugi::parse_comments | pugi::parse_declaration));
    std::vector<std::string> elements;
    collect(doc, "", elements);
    const std::vector<std::string> expected = {
        "/Conf_Settings=",
        "/Conf_Settings/lastproj=",
        "/Conf_Settings/lastproj/projectname=",
        "/Conf_Settings/lastipadd=",
        "/Conf_Settings/lastipadd/ipaddress=10.1.2.3",
        "/Conf_Settings/lastlang=",
        "/Conf_Settings/lastlang/language=Deutsch",
        "/Conf_Settings/lastinternet=",
        "/Conf_Settings/lastinternet/enable_internet=1",
        "/Conf_Settings/lastinternet/enable_update=0",
        "/Conf_Settings/lastinternet/enable_jump_field_tables=1",
        "/Conf_Settings/lastinternet/Double_Click_Auto_Size=0",
    };
    EXPECT_EQ(elements, expected);
}

TEST(Settings_File, SavedValuesReadBackUnchanged) {
    QTemporaryDir dir;
    Program_State saved(3);
    saved.Path_Exe = dir.path();
    // "<" and ">" cannot be in a file name; the address is kept verbatim.
    saved.Name_Project = QStringLiteral("Kessel & Co (2)");
    saved.IP_Address = QStringLiteral(" <192.168.0.1> & ");
    saved.Language = QStringLiteral("Fran\u00E7ais");
    saved.Enable_Update = true;
    saved.Double_Click_Auto_Size = true;
    ASSERT_FALSE(shell::Save_Setting(saved).has_value());

    Program_State read(3);
    read.Path_Exe = dir.path();
    ASSERT_FALSE(shell::Read_Settings(read).has_value());
    EXPECT_EQ(read.Name_Project, saved.Name_Project);
    EXPECT_EQ(read.IP_Address, saved.IP_Address);
    EXPECT_EQ(read.Language, saved.Language);
    EXPECT_FALSE(read.Enable_Internet);
    EXPECT_TRUE(read.Enable_Update);
    EXPECT_FALSE(read.Enable_Jump_Field_Tables);
    EXPECT_TRUE(read.Double_Click_Auto_Size);
}

TEST(Settings_File, FileThatIsNotXmlGivesDefaultsAndIsKeptAsBad) {
    QTemporaryDir dir;
    Program_State state(3);
    state.Path_Exe = dir.path();
    const QString path = dir.filePath("Kombra.xml");
    const QByteArray broken = "<Conf_Settings><lastproj><projectname>Plant</projectname>\n<lastip";
    write_file(path, broken);

    const auto error = shell::Read_Settings(state);
    ASSERT_TRUE(error.has_value());
    EXPECT_TRUE(error->english_text().contains(path)) << error->english_text().toStdString();
    EXPECT_EQ(error->line, 2);
    EXPECT_TRUE(state.Name_Project.isEmpty());
    EXPECT_EQ(state.IP_Address, QStringLiteral("192.168.2.205"));
    // Reading leaves the file alone.
    EXPECT_EQ(read_file(path), broken);

    state.Name_Project = "New";
    ASSERT_FALSE(shell::Save_Setting(state).has_value());
    EXPECT_EQ(read_file(dir.filePath("Kombra.xml.bad")), broken);
    EXPECT_TRUE(read_file(path).contains("<projectname>New</projectname>"));

    // Later saves replace the new file only.
    state.Name_Project = "Newer";
    ASSERT_FALSE(shell::Save_Setting(state).has_value());
    EXPECT_EQ(read_file(dir.filePath("Kombra.xml.bad")), broken);
    EXPECT_TRUE(read_file(path).contains("<projectname>Newer</projectname>"));
}

TEST(Settings_File, EveryFileSetAsideIsKept) {
    QTemporaryDir dir;
    write_file(dir.filePath("Kombra.xml.bad"), "first");
    write_file(dir.filePath("Kombra.xml.bad2"), "third");
    const QByteArray unreadable[] = {"not xml at all", "<Conf_Settings><lastproj>",
                                     "<Conf_Settings><LastLang/></Conf_Settings>"};
    for (const QByteArray& content : unreadable) {
        write_file(dir.filePath("Kombra.xml"), content);
        Program_State state(3);
        state.Path_Exe = dir.path();
        ASSERT_TRUE(shell::Read_Settings(state).has_value());
        ASSERT_FALSE(shell::Save_Setting(state).has_value());
    }
    EXPECT_EQ(read_file(dir.filePath("Kombra.xml.bad")), "first");
    EXPECT_EQ(read_file(dir.filePath("Kombra.xml.bad1")), unreadable[0]);
    EXPECT_EQ(read_file(dir.filePath("Kombra.xml.bad2")), "third");
    EXPECT_EQ(read_file(dir.filePath("Kombra.xml.bad3")), unreadable[1]);
    EXPECT_EQ(read_file(dir.filePath("Kombra.xml.bad4")), unreadable[2]);
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("Kombra.xml.bad5")));
}

TEST(Settings_File, ValuesNotTakenAreKeptBeforeTheFirstSave) {
    QTemporaryDir dir;
    Program_State state(3);
    state.Path_Exe = dir.path();
    const QByteArray original =
        "<Conf_Settings><lastproj><projectname>Plant/2</projectname></lastproj>"
        "<lastipadd><ipaddress>10.0.0.9</ipaddress></lastipadd></Conf_Settings>";
    write_file(dir.filePath("Kombra.xml"), original);
    ASSERT_TRUE(shell::Read_Settings(state).has_value());
    EXPECT_EQ(state.IP_Address, QStringLiteral("10.0.0.9"));
    // Reading leaves the file alone.
    EXPECT_EQ(read_file(dir.filePath("Kombra.xml")), original);

    ASSERT_FALSE(shell::Save_Setting(state).has_value());
    EXPECT_EQ(read_file(dir.filePath("Kombra.xml.bad")), original);
    EXPECT_TRUE(read_file(dir.filePath("Kombra.xml")).contains("<ipaddress>10.0.0.9</ipaddress>"));
    // Only once: the next save replaces the program's own file.
    ASSERT_FALSE(shell::Save_Setting(state).has_value());
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("Kombra.xml.bad1")));
}

TEST(Settings_File, ErrorNamesTheFirstElementInTheFileWithItsPlace) {
    QTemporaryDir dir;
    Program_State state(3);
    state.Path_Exe = dir.path();
    // The project name is read before the flags, but the flag comes first in the file.
    write_file(dir.filePath("Kombra.xml"),
               "<Conf_Settings>\n"
               "  <lastinternet><enable_update>yes</enable_update></lastinternet>\n"
               "  <lastproj><projectname>a/b</projectname></lastproj>\n"
               "  <lastlang><Language>Deutsch</Language></lastlang>\n"
               "</Conf_Settings>\n");
    const auto error = shell::Read_Settings(state);
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->english_text(),
              "File " + dir.filePath("Kombra.xml") +
                  ", line 2, column 18: element enable_update: a flag is 1 or 0; "
                  "the option is off. The file is kept as Kombra.xml.bad (or "
                  ".bad1, .bad2 ...) when the settings are next saved.");

    write_file(dir.filePath("Kombra.xml"), "<Conf_Settings>\n"
                                           "  <lastproj><projectname>P</projectname></lastproj>\n"
                                           "  <lastlang><Language>Deutsch</Language></lastlang>\n"
                                           "</Conf_Settings>\n");
    const auto second = shell::Read_Settings(state);
    ASSERT_TRUE(second.has_value());
    EXPECT_EQ(second->element.english(), QStringLiteral("Language"));
    EXPECT_EQ(second->line, 3);
    EXPECT_EQ(second->column, 14);
    EXPECT_EQ(state.Name_Project, QStringLiteral("P"));
}

TEST(Settings_File, FileLargerThanTheCapIsRefusedAndKept) {
    QTemporaryDir dir;
    Program_State state(3);
    state.Path_Exe = dir.path();
    // A settings file holds a few hundred bytes; a comment fills it up to the cap.
    const QByteArray head = "<Conf_Settings><lastproj><projectname>P</projectname></lastproj><!--";
    const QByteArray tail = "--></Conf_Settings>";
    QByteArray at_cap = head + QByteArray(1024 * 1024 - head.size() - tail.size(), 'x') + tail;
    ASSERT_EQ(at_cap.size(), 1048576);
    write_file(dir.filePath("Kombra.xml"), at_cap);
    EXPECT_FALSE(shell::Read_Settings(state).has_value());
    EXPECT_EQ(state.Name_Project, QStringLiteral("P"));

    // 50 MB, most of it a hole in the file.
    constexpr qint64 over_cap = 50 * 1000 * 1000;
    write_file(dir.filePath("Kombra.xml"), head);
    ASSERT_TRUE(QFile::resize(dir.filePath("Kombra.xml"), over_cap));
    const auto error = shell::Read_Settings(state);
    ASSERT_TRUE(error.has_value());
    EXPECT_TRUE(
        error->message.english().startsWith("the file is larger than 1 MiB (1048576 bytes)"))
        << error->english_text().toStdString();
    EXPECT_TRUE(state.Name_Project.isEmpty());
    ASSERT_FALSE(shell::Save_Setting(state).has_value());
    EXPECT_EQ(QFileInfo(dir.filePath("Kombra.xml.bad")).size(), over_cap);
}

TEST(Settings_File, PipeInPlaceOfTheFileIsRefusedWithoutWaiting) {
    QTemporaryDir dir;
    Program_State state(3);
    state.Path_Exe = dir.path();
    const QString path = dir.filePath("Kombra.xml");
    ASSERT_TRUE(test_support::make_fifo(path));
    bool blocked = false;
    const auto error = test_support::run_beside_fifo(
        path, [&state] { return shell::Read_Settings(state); }, blocked);
    EXPECT_FALSE(blocked) << "the reader waited for a writer";
    ASSERT_TRUE(error.has_value());
    EXPECT_TRUE(error->english_text().startsWith("File " + path + ": not a regular file"))
        << error->english_text().toStdString();
    EXPECT_EQ(state.Language, QStringLiteral("English"));
}

TEST(Settings_File, SavedTwiceTheSameBytes) {
    QTemporaryDir dir;
    Program_State state(3);
    state.Path_Exe = dir.path();
    state.Name_Project = QStringLiteral("Plant v1..2");
    state.IP_Address = QStringLiteral("10.1.2.3");
    state.Language = QStringLiteral("Deutsch");
    state.Enable_Internet = true;
    state.Enable_Jump_Field_Tables = true;
    ASSERT_FALSE(shell::Save_Setting(state).has_value());
    const QByteArray expected =
        "<Conf_Settings><lastproj><projectname>Plant v1..2</projectname></lastproj>"
        "<lastipadd><ipaddress>10.1.2.3</ipaddress></lastipadd>"
        "<lastlang><language>Deutsch</language></lastlang>"
        "<lastinternet><enable_internet>1</enable_internet><enable_update>0</enable_update>"
        "<enable_jump_field_tables>1</enable_jump_field_tables>"
        "<Double_Click_Auto_Size>0</Double_Click_Auto_Size></lastinternet></Conf_Settings>";
    EXPECT_EQ(read_file(dir.filePath("Kombra.xml")), expected);

    Program_State again(3);
    again.Path_Exe = dir.path();
    ASSERT_FALSE(shell::Read_Settings(again).has_value());
    ASSERT_FALSE(shell::Save_Setting(again).has_value());
    EXPECT_EQ(read_file(dir.filePath("Kombra.xml")), expected);
}

TEST(Settings_File, ProjectWithTwoDotsInItsNameIsOpenAgainAtTheNextStart) {
    QTemporaryDir dir;
    Program_State first(3);
    shell::Set_Program_Folders(first, dir.path());
    ASSERT_EQ(shell::Create_Project_Folder(first, QStringLiteral("Plant v1..2")),
              shell::New_Project_Result::Created);
    ASSERT_FALSE(shell::Save_Setting(first).has_value());

    Program_State next(3);
    shell::Set_Program_Folders(next, dir.path());
    ASSERT_FALSE(shell::Read_Settings(next).has_value());
    EXPECT_TRUE(shell::Reopen_Last_Project(next));
    EXPECT_EQ(next.Name_Project, QStringLiteral("Plant v1..2"));
    EXPECT_EQ(next.Path_Project, dir.path() + "/PROJECTS/Plant v1..2");
}

// A name may start with U+FEFF, hold it or be only that (EF BB BF in UTF-8): the project
// saved is the project opened at the next start, and so is the language.
TEST(Settings_File, NamesWithAFeffAreOpenAgainAtTheNextStart) {
    const QString names[] = {QStringLiteral("\uFEFFbom"), QStringLiteral("a\uFEFFb"),
                             QStringLiteral("\uFEFF"), QStringLiteral("\uFEFF\uFEFF")};
    for (const QString& name : names) {
        QTemporaryDir dir;
        Program_State first(3);
        shell::Set_Program_Folders(first, dir.path());
        ASSERT_EQ(shell::Create_Project_Folder(first, name), shell::New_Project_Result::Created);
        first.Language = name;
        ASSERT_FALSE(shell::Save_Setting(first).has_value());

        Program_State next(3);
        shell::Set_Program_Folders(next, dir.path());
        ASSERT_FALSE(shell::Read_Settings(next).has_value());
        EXPECT_EQ(next.Language, name);
        EXPECT_TRUE(shell::Reopen_Last_Project(next));
        EXPECT_EQ(next.Name_Project, name);
        EXPECT_EQ(next.Path_Project, dir.path() + "/PROJECTS/" + name);
    }
}

// The file's own mark (the first EF BB BF) is no part of the name after it.
TEST(Settings_File, FileMarkIsNotPartOfTheFirstText) {
    QTemporaryDir dir;
    write_file(dir.filePath("Kombra.xml"),
               "\xEF\xBB\xBF<Conf_Settings><lastproj><projectname>\xEF\xBB\xBF"
               "bom</projectname></lastproj><lastipadd><ipaddress>\xEF\xBB\xBF"
               "</ipaddress></lastipadd></Conf_Settings>");
    Program_State state(3);
    state.Path_Exe = dir.path();
    ASSERT_FALSE(shell::Read_Settings(state).has_value());
    EXPECT_EQ(state.Name_Project, QStringLiteral("\uFEFFbom"));
    EXPECT_EQ(state.IP_Address, QStringLiteral("\uFEFF"));
}

TEST(Settings_File, EmptyAndTruncatedFilesAreNotWellFormed) {
    for (const QByteArray& content : {QByteArray(), QByteArray("<Conf_Settings><lastproj>"),
                                      QByteArray("\xFF\xFE\x00garbage", 10)}) {
        QTemporaryDir dir;
        Program_State state(3);
        state.Path_Exe = dir.path();
        write_file(dir.filePath("Kombra.xml"), content);
        EXPECT_TRUE(shell::Read_Settings(state).has_value()) << content.toHex().toStdString();
        EXPECT_EQ(state.Language, QStringLiteral("English"));
        EXPECT_TRUE(state.Set_Aside_Settings_File);
    }
}

TEST(Settings_File, SaveIntoAFolderThatCannotHoldItFails) {
    QTemporaryDir dir;
    Program_State state(3);
    // A plain file where the program folder should be.
    write_file(dir.filePath("not_a_folder"), "x");
    state.Path_Exe = dir.filePath("not_a_folder");
    const auto error = shell::Save_Setting(state);
    ASSERT_TRUE(error.has_value());
    EXPECT_TRUE(error->english_text().contains("Kombra.xml"));
}

// Refused also when root saves, whom the system would let replace it.
TEST(Settings_File, ReadOnlyFileIsNotReplaced) {
    QTemporaryDir dir;
    Program_State state(3);
    state.Path_Exe = dir.path();
    const QString path = dir.filePath("Kombra.xml");
    write_file(path, "<Settings/>");
    ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadGroup |
                                                QFileDevice::ReadOther));
    const auto error = shell::Save_Setting(state);
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->english_text(), "File " + path + ": Permission denied");
    EXPECT_EQ(read_file(path), "<Settings/>");
}

class Settings_Malformed : public ::testing::TestWithParam<test_support::Malformed_Xml> {};

// A settings file that is not XML 1.0 is refused with the place and cause of its fault and
// gives the defaults; the next save keeps it whole, byte for byte, as Kombra.xml.bad.
TEST_P(Settings_Malformed, IsRefusedAndKeptWhole) {
    const test_support::Malformed_Xml& m = GetParam();
    QTemporaryDir dir;
    Program_State state(3);
    state.Path_Exe = dir.path();
    const QString path = dir.filePath("Kombra.xml");
    const QByteArray bytes = test_support::malformed_bytes(m);
    write_file(path, bytes);

    test_support::expect_refusal(m, shell::Read_Settings(state), path);
    EXPECT_TRUE(state.Name_Project.isEmpty());
    EXPECT_EQ(state.IP_Address, QStringLiteral("192.168.2.205"));
    EXPECT_EQ(read_file(path), bytes);
    ASSERT_FALSE(shell::Save_Setting(state).has_value());
    EXPECT_EQ(read_file(dir.filePath("Kombra.xml.bad")), bytes);
    EXPECT_TRUE(read_file(path).startsWith("<Conf_Settings>"));
}

INSTANTIATE_TEST_SUITE_P(Settings_File, Settings_Malformed,
                         ::testing::ValuesIn(test_support::reader_malformed_xml()),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
