#include "shell/settings_file.h"
#include "support/files.h"

#include "platform/paths.h"

#include "support/qt_printers.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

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
     {"", "", "English", false, false, false, false}},
    {"flag_with_blank_is_off", FULL_FILE("", "1.2.3.4", "English", " 1", "1 ", "01", "1"),
     {"", "1.2.3.4", "English", false, false, false, true}},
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
     defaults},
    {"project_path_with_parent_is_missing",
     FULL_FILE("../outside", "1.1.1.1", "English", "0", "0", "0", "0"),
     {"", "1.1.1.1", "English", false, false, false, false}},
    {"project_with_separator_is_missing",
     FULL_FILE("a/b", "1.1.1.1", "..\\..\\etc", "0", "0", "0", "0"),
     {"", "1.1.1.1", "English", false, false, false, false}},
    {"project_with_backslash_is_missing",
     FULL_FILE("a\\b", "1.1.1.1", "English", "0", "0", "0", "0"),
     {"", "1.1.1.1", "English", false, false, false, false}},
    {"project_dot_is_missing",
     FULL_FILE(".", "1.1.1.1", "x..y", "0", "0", "0", "0"),
     {"", "1.1.1.1", "English", false, false, false, false}},
    {"control_characters_are_missing",
     FULL_FILE("a&#9;b", "1.1.1.1", "Eng&#10;lish", "0", "0", "0", "0"),
     {"", "1.1.1.1", "English", false, false, false, false}},
    {"names_with_dots_and_blanks_are_names",
     FULL_FILE("Site 4.2", "1.1.1.1", "Portugu\xC3\xAAs", "0", "0", "0", "0"),
     {"Site 4.2", "1.1.1.1", "Portugu\xC3\xAAs", false, false, false, false}},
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

    EXPECT_FALSE(shell::Read_Settings(state).has_value());
    EXPECT_EQ(state.Name_Project, QString::fromUtf8(c.expected.Name_Project));
    EXPECT_TRUE(state.Path_Project.isEmpty());
    EXPECT_EQ(state.IP_Address, QString::fromUtf8(c.expected.IP_Address));
    EXPECT_EQ(state.Language, QString::fromUtf8(c.expected.Language));
    EXPECT_EQ(state.Enable_Internet, c.expected.Enable_Internet);
    EXPECT_EQ(state.Enable_Update, c.expected.Enable_Update);
    EXPECT_EQ(state.Enable_Jump_Field_Tables, c.expected.Enable_Jump_Field_Tables);
    EXPECT_EQ(state.Double_Click_Auto_Size, c.expected.Double_Click_Auto_Size);
    EXPECT_FALSE(state.Settings_File_Unreadable);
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
    saved.Name_Project = QStringLiteral("Kessel & Co <2>");
    saved.IP_Address = QStringLiteral(" 192.168.0.1 ");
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
    EXPECT_TRUE(error->text().contains(path)) << error->text().toStdString();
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

TEST(Settings_File, OlderBadFileIsReplacedByTheNewBadOne) {
    QTemporaryDir dir;
    Program_State state(3);
    state.Path_Exe = dir.path();
    write_file(dir.filePath("Kombra.xml.bad"), "old");
    write_file(dir.filePath("Kombra.xml"), "not xml at all");
    ASSERT_TRUE(shell::Read_Settings(state).has_value());
    ASSERT_FALSE(shell::Save_Setting(state).has_value());
    EXPECT_EQ(read_file(dir.filePath("Kombra.xml.bad")), "not xml at all");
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
        EXPECT_TRUE(state.Settings_File_Unreadable);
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
    EXPECT_TRUE(error->text().contains("Kombra.xml"));
}

TEST(Settings_File, PlainNames) {
    EXPECT_TRUE(shell::is_plain_name(""));
    EXPECT_TRUE(shell::is_plain_name("Plant 1.2"));
    EXPECT_FALSE(shell::is_plain_name("...x"));
    EXPECT_FALSE(shell::is_plain_name("."));
    EXPECT_FALSE(shell::is_plain_name("a\x7f"));
    EXPECT_FALSE(shell::is_plain_name(QStringLiteral("a\u0085")));
}

} // namespace
