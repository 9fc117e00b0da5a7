// Projects the images cannot hold, and project files the compile cannot read: each is
// refused with an error that names its place, nothing is written and the bank files of
// the previous compile stay as they were.
#include "compile_helpers.h"
#include "compiler/bank_files.h"
#include "image_views.h"
#include "support/files.h"
#include "support/project_xml.h"

#include <QDir>
#include <functional>
#include <gtest/gtest.h>

namespace {

using namespace compiler_test;
using compiler_test::operator<<;

// The parameter set the cases start from; a case that needs one item changed merges it over this
// one. It has to stand above the tables, which copy it while they are being initialised.
const Attributes Line = Required_Items;

// Primary addresses run from 0 to 249 and then repeat: with 256 nodes the last six carry 0 to 5
// again. The cases that pass show that repeated addresses do not stop the compile.
std::vector<Test_Node> wired_nodes(int count, const Attributes& var = {}) {
    std::vector<Test_Node> nodes;
    for (int i = 0; i < count; ++i)
        nodes.push_back(node({{"ID_Primary", QString::number(i % 250)}}, {variable(var)}));
    return nodes;
}

// Puts the whole load into one node, so image size grows by a fixed step per variable. With 8 + 23
// + 26 n + 11 bytes, 7690 variables give 199982 and 7691 give 200008, either side of 200000. Over
// serial, type 3 takes 28 bytes each plus 43: 583 give 16367 and 584 give 16395, either side of
// 16384.
std::vector<Test_Node> one_node_with(int variables, const Attributes& var) {
    return {node({}, std::vector<Attributes>(std::size_t(variables), variable(var)))};
}

// Each meter gets a different wireless address, so in these cases only the number of meters can
// exceed a limit.
std::vector<Test_Node> wireless_nodes(int count) {
    std::vector<Test_Node> nodes;
    for (int i = 0; i < count; ++i)
        nodes.push_back(
            node({{"MBus_Type", "0"}, {"wMBus_Add", QString::number(i)}}, {variable()}));
    return nodes;
}

// The longest VIF text that compiles; the refused case appends one character to reach 256.
const QString Text_255 = QString(255, u'v');

struct Limit_Case {
    const char* name;
    int type;
    bool serial_update;
    Attributes pargen;
    // A function rather than a list, so that the large projects are built only when their test
    // runs and not while the table is initialised.
    std::function<std::vector<Test_Node>()> nodes;
    const char* file; // the file the error names
    // Numbers are positions in the file, not in the image. In 256th_record_counts_records_only the
    // first of 257 nodes has only a disabled variable and gives no record, so the 256th record
    // belongs to Nodo 257.
    QString element;  // and the place in it
    // Empty when no single attribute is to blame. For ParGen.xml the element holds the parameter's
    // name and this stays empty.
    QString attribute;
    const char* message; // a part of its message
};

// clang-format off
const Limit_Case limit_cases[] = {
    // 8 + 23 + 26 n + 11 bytes
    {"image_over_200000_bytes", 1, false, Line, [] { return one_node_with(7691, {}); },
     "M_Bus.xml", "", "", "200000 bytes"},
    {"texts_over_200000_bytes", 2, false, Line,
     [] { return one_node_with(730, {{"Type", "21"}, {"VIF_ASCII", Text_255}}); },
     "M_Bus.xml", "", "", "200000 bytes"},
    {"256_node_records",        1, false, Line, [] { return wired_nodes(256); },
     "M_Bus.xml", "Nodo 256", "", "255"},
    {"256th_record_counts_records_only", 3, false, Line,
     [] { auto n = wired_nodes(257); n[0].variables = {variable({{"Enable", "0"}})}; return n; },
     "M_Bus.xml", "Nodo 257", "", "255"},
    {"address_above_FFFF",      2, false, Line,
     [] { return one_node_with(258, {{"Dim", "7"}, {"Length", "255"}}); },
     "M_Bus.xml", "Variabile 258 of Nodo 1", "", "65535"},
    {"scale_address_above_FFFF", 4, false, Line,
     [] { auto n = one_node_with(257, {{"Dim", "7"}, {"Length", "255"}});
          // Replaces variable 257, the last one, with a scaled one. Unscaled, 257 variables of
          // length 255 end at 257 x 255 = 65535 and pass for type 2, so the scale is what the
          // error has to be about.
          n[0].variables.back() = variable({{"Dim", "7"}, {"Length", "255"}, {"Scale", "1"}});
          n[0].attributes.push_back({"Node_State", "1"}); return n; },
     "M_Bus.xml", "Variabile 257 of Nodo 1", "", "65536"},
    {"33_wireless_meters",      4, false, Line, [] { return wireless_nodes(33); },
     "M_Bus.xml", "Nodo 33", "", "32"},
    {"station_name_16",         5, false, merged(Line, {{"PROFINET_NAME_STA", "abcdefghijklmnop"}}), [] { return wired_nodes(1); },
     "ParGen.xml", "PROFINET_NAME_STA", "", "has 16 characters"},
    {"station_name_not_latin1", 5, false, merged(Line, {{"PROFINET_NAME_STA", "p\u0142ant"}}), [] { return wired_nodes(1); },
     "ParGen.xml", "PROFINET_NAME_STA", "", "holds \"\u0142\""},
    {"vif_text_256",            1, false, Line,
     [] { return one_node_with(1, {{"Type", "21"}, {"VIF_ASCII", Text_255 + "w"}}); },
     "M_Bus.xml", "Variabile 1 of Nodo 1", "VIF_ASCII", "255"},
    {"vif_text_euro_sign",      3, false, Line,
     [] { return one_node_with(1, {{"Type", "21"}, {"VIF_ASCII", "EUR \u20AC"}}); },
     "M_Bus.xml", "Variabile 1 of Nodo 1", "VIF_ASCII", "U+20AC"},
    // 8 + 23 + 28 n + 12 bytes
    {"serial_image_over_16384", 3, true, Line, [] { return one_node_with(584, {}); },
     "M_Bus.xml", "", "", "16384"},
    // 8 + 23 + 26 n + 11 bytes
    {"serial_devicenet_image",  1, true, Line, [] { return one_node_with(629, {}); },
     "M_Bus.xml", "", "", "16384"},
};
// clang-format on

struct Old_Banks {
    // Stands in for an earlier compile. Each file holds its own name, so banks that were swapped
    // would be noticed as well as banks that were overwritten.
    explicit Old_Banks(const Project_Folder& p) : project(p) {
        EXPECT_TRUE(QDir(project.path()).mkpath(QStringLiteral("bin")));
        for (const char* name : {"bank.bin", "bank1.bin", "bank2.bin"})
            EXPECT_TRUE(test_support::write_file(project.bin(name), QByteArray("old ") + name));
    }
    void expect_untouched() const {
        for (const char* name : {"bank.bin", "bank1.bin", "bank2.bin"})
            EXPECT_EQ(test_support::read_file(project.bin(name)), QByteArray("old ") + name);
        // The contents above cover the three known names; the count catches an additional file,
        // such as a partly written one.
        EXPECT_EQ(QDir(project.path() + QStringLiteral("/bin")).entryList(QDir::Files).size(), 3);
    }
    // Held by reference, so the project must be declared before this object and outlive it.
    const Project_Folder& project;
};

class Limits : public ::testing::TestWithParam<Limit_Case> {};

// The old banks are put in place before the compile and compared after it, which shows that the
// limit is checked before any output is touched.
TEST_P(Limits, RefusedBeforeAnyFileIsWritten) {
    const Limit_Case& c = GetParam();
    Project_Folder project;
    ASSERT_TRUE(project.write_pargen(pargen_xml(c.pargen)));
    ASSERT_TRUE(project.write_mbus(mbus_xml(c.nodes())));
    const Old_Banks old(project);
    const auto error = compiler::Compile_Bin(c.type, project.path(), c.serial_update);
    // The checks below dereference the error, so the test has to stop here if the compile
    // succeeded.
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->file, project.path() + "/" + c.file);
    EXPECT_EQ(error->element.english(), c.element);
    EXPECT_EQ(error->attribute, c.attribute);
    EXPECT_TRUE(error->message.english().contains(QString::fromUtf8(c.message)))
        << error->english_text().toStdString();
    old.expect_untouched();
}

// GoogleTest accepts only letters, digits and underscores in these names and needs them unique
// within the suite, which binds the name field of each case table.
INSTANTIATE_TEST_SUITE_P(Limits, Limits, ::testing::ValuesIn(limit_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// The largest projects each limit lets through.
struct Boundary_Case {
    const char* name;
    int type;
    bool serial_update;
    Attributes pargen;
    // Mostly the refused project less one unit: 255 nodes against 256, 32 meters against 33, a
    // 15-character station name against 16. The Ethernet case instead keeps the 584 variables
    // refused over serial and changes only serial_update, so 16384 is shown to bind the serial
    // update alone.
    std::function<std::vector<Test_Node>()> nodes;
};

// clang-format off
const Boundary_Case boundary_cases[] = {
    {"image_of_199982_bytes", 1, false, Line, [] { return one_node_with(7690, {}); }},
    {"255_node_records",    1, false, Line, [] { return wired_nodes(255); }},
    {"address_FFFF",        2, false, Line, [] { return one_node_with(257, {{"Dim", "7"}, {"Length", "255"}}); }},
    {"32_wireless_meters",  5, false, Line, [] { return wireless_nodes(32); }},
    {"station_name_15",     5, false, merged(Line, {{"PROFINET_NAME_STA", "abcdefghijklmno"}}), [] { return wired_nodes(1); }},
    {"vif_text_255",        1, false, Line, [] { return one_node_with(1, {{"Type", "21"}, {"VIF_ASCII", Text_255}}); }},
    {"serial_image_16367",  3, true,  Line, [] { return one_node_with(583, {}); }},
    {"ethernet_image_16395", 3, false, Line, [] { return one_node_with(584, {}); }},
};
// clang-format on

class Boundaries : public ::testing::TestWithParam<Boundary_Case> {};

TEST_P(Boundaries, Compile) {
    const Boundary_Case& c = GetParam();
    Project_Folder project;
    ASSERT_TRUE(project.write_pargen(pargen_xml(c.pargen)));
    ASSERT_TRUE(project.write_mbus(mbus_xml(c.nodes())));
    const auto error = compiler::Compile_Bin(c.type, project.path(), c.serial_update);
    // The message after << is evaluated only when the expectation fails, so the error is not
    // dereferenced on success.
    EXPECT_FALSE(error.has_value()) << error->english_text().toStdString();
    // Types 4 to 6 have their table image in bank2.bin; for the lower types bank.bin is checked.
    EXPECT_TRUE(QFileInfo::exists(project.bin(c.type >= 4 ? "bank2.bin" : "bank.bin")));
}

INSTANTIATE_TEST_SUITE_P(Limits, Boundaries, ::testing::ValuesIn(boundary_cases),
                         [](const auto& info) { return std::string(info.param.name); });

struct Unreadable_Case {
    const char* name;
    int type;
    QByteArray pargen; // empty: no file
    // The parameter cases pair a faulty ParGen.xml with a network without nodes, so the parameters
    // have to be checked even when there is nothing to read out.
    QByteArray mbus;
    const char* file;
    // Disabled variables count here too: in dim_empty the faulty variable follows a disabled one
    // and is still Variabile 2.
    QString element;
    QString attribute;
    // Left empty for files that are not well-formed XML. An empty text is contained in any
    // message, so those cases rely on the line number check instead.
    const char* message;
};

// Used where the network file carries the fault, so that the parameters cannot be the cause. It is
// defined above the table because objects in one source file are initialised in order.
const QByteArray Good_Pargen = pargen_xml(Line);

// clang-format off
const Unreadable_Case unreadable_cases[] = {
    {"type_missing",        1, Good_Pargen, mbus_xml({node({}, {variable({{"Type", Missing}})})}),
     "M_Bus.xml", "Variabile 1 of Nodo 1", "Type", "missing"},
    {"function_not_number", 2, Good_Pargen, mbus_xml({node({}, {variable(), variable({{"Fun_Field", "min"}})})}),
     "M_Bus.xml", "Variabile 2 of Nodo 1", "Fun_Field", "\"min\" is not a number"},
    {"dim_empty",           3, Good_Pargen, mbus_xml({node({}, {variable()}), node({}, {variable({{"Enable", "0"}}), variable({{"Dim", ""}})})}),
     "M_Bus.xml", "Variabile 2 of Nodo 2", "Dim", "\"\" is not a number"},
    {"wireless_dim_missing", 4, Good_Pargen, mbus_xml({node({{"MBus_Type", "0"}}, {variable({{"Dim", Missing}})})}),
     "M_Bus.xml", "Variabile 1 of Nodo 1", "Dim", "missing"},
    {"meter_baud_missing",  2, pargen_xml(merged(Line, {{"Meter_Baud", Missing}})), mbus_xml({}),
     "ParGen.xml", "Meter_Baud", "", "missing"},
    {"delay_not_number",    5, pargen_xml(merged(Line, {{"Meter_Req_Delay", "10s"}})), mbus_xml({}),
     "ParGen.xml", "Meter_Req_Delay", "", "\"10s\""},
    {"devicenet_id_missing", 1, pargen_xml(merged(Line, {{"DN_ID", Missing}})), mbus_xml({}),
     "ParGen.xml", "DN_ID", "", "missing"},
    {"profibus_gsd_missing", 3, pargen_xml(merged(Line, {{"PROFI_GSD", Missing}})), mbus_xml({}),
     "ParGen.xml", "PROFI_GSD", "", "missing"},
    {"network_not_xml",     1, Good_Pargen, "<M-Bus_Network><Nodo>",
     "M_Bus.xml", "", "", ""},
    // What the network editor refuses, the compile refuses as well, in the editor's words.
    {"element_that_is_no_node", 2, Good_Pargen, "<M-Bus_Network><Note>by hand</Note></M-Bus_Network>",
     "M_Bus.xml", "Note 1", "Descrizione", "the attribute is missing"},
    {"node_without_description", 1, Good_Pargen, mbus_xml({node({{"Descrizione", Missing}}, {variable()})}),
     "M_Bus.xml", "Nodo 1", "Descrizione", "the attribute is missing"},
    {"disabled_variable_without_dim", 3, Good_Pargen,
     mbus_xml({node({}, {variable(), variable({{"Enable", "0"}, {"Dim", Missing}})})}),
     "M_Bus.xml", "Variabile 2 of Nodo 1", "Dim", "the attribute is missing"},
    {"node_state_257",      1, Good_Pargen, mbus_xml({node({{"Node_State", "257"}}, {variable()})}),
     "M_Bus.xml", "Nodo 1", "Node_State", "\"257\" is outside 0 to 255"},
    {"parameters_not_xml",  4, "<Par_Gen><Meter_Baud>1</Par_Gen>", mbus_xml({}),
     "ParGen.xml", "", "", ""},
};
// clang-format on

class Unreadable : public ::testing::TestWithParam<Unreadable_Case> {};

// Same order as for the limits: project, old banks, compile, then the place of the error and the
// untouched banks.
TEST_P(Unreadable, StopsTheCompileNamingThePlace) {
    const Unreadable_Case& c = GetParam();
    Project_Folder project;
    ASSERT_TRUE(project.write_pargen(c.pargen));
    ASSERT_TRUE(project.write_mbus(c.mbus));
    const Old_Banks old(project);
    const auto error = compiler::Compile_Bin(c.type, project.path(), false);
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->file, project.path() + "/" + c.file);
    EXPECT_EQ(error->element.english(), c.element);
    EXPECT_EQ(error->attribute, c.attribute);
    EXPECT_TRUE(error->message.english().contains(QString::fromUtf8(c.message)))
        << error->english_text().toStdString();
    // Selects the malformed XML cases, the ones with neither an element nor a message to compare.
    if (c.element.isEmpty() && QByteArray(c.message).isEmpty()) {
        EXPECT_GT(error->line, 0); // the XML service's error, with its place
    }
    old.expect_untouched();
}

INSTANTIATE_TEST_SUITE_P(Limits, Unreadable, ::testing::ValuesIn(unreadable_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// Covers the values on both sides of 1 to 6 and a negative one. No project file is to blame, so
// the error names the project folder itself.
TEST(Limits, ConverterTypesWithoutACompile) {
    Project_Folder project;
    for (int type : {0, 7, -1}) {
        // Writes the old banks afresh for each type, so one round cannot hide behind the result of
        // another.
        const Old_Banks old(project);
        const auto error = compiler::Compile_Bin(type, project.path(), false);
        ASSERT_TRUE(error.has_value()) << type;
        EXPECT_EQ(error->file, project.path());
        EXPECT_FALSE(error->message.english().isEmpty());
        old.expect_untouched();
    }
    EXPECT_TRUE(compile_error(7, project.path()).message.english().contains("7"));
}

} // namespace

namespace {

// The path exists but is a folder, so a mere existence check would let it through. The error must
// still name M_Bus.xml and say something.
TEST(Limits, ProjectFileThatIsAFolder) {
    compiler_test::Project_Folder project;
    ASSERT_TRUE(QDir(project.path()).mkpath("M_Bus.xml"));
    const platform::File_Error error = compiler_test::compile_error(1, project.path());
    EXPECT_EQ(error.file, project.path() + "/M_Bus.xml");
    EXPECT_FALSE(error.message.english().isEmpty());
}

TEST(Limits, PlacesCountElementsOnly) {
    // Comments and text between the elements are neither nodes nor variables.
    compiler_test::Project_Folder project;
    // The variable without Dim is in the second Nodo, after a comment. Counting every child of the
    // root would make that node number 5 (comment, Nodo, text, comment, Nodo) and the variable
    // number 2, so the expected place holds only if elements alone are counted.
    ASSERT_TRUE(project.write_mbus(
        "<M-Bus_Network><!-- first --><Nodo ID_Primary='1' Descrizione='a'><Variabile "
        "Enable='1' Desc='v' Type='0' Fun_Field='0' Dim='1'/></Nodo>text<!-- second --><Nodo "
        "ID_Primary='2' Descrizione='b'><!-- a variable --><Variabile Enable='1' Desc='w' "
        "Type='0' Fun_Field='0'/></Nodo>"
        "</M-Bus_Network>"));
    const platform::File_Error error = compiler_test::compile_error(2, project.path());
    EXPECT_EQ(error.element.english(), "Variabile 1 of Nodo 2");
    EXPECT_EQ(error.attribute, "Dim");
}

} // namespace
