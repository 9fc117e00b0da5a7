#include "descfiles/gsd_file.h"

#include "format_checks.h"
#include "project_files.h"
#include "support/qt_printers.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

using descfiles::Calc_GSD_Modules;
using descfiles::GSD_Calc;
using descfiles::GSD_Text;
using descfiles_test::check_gsd;
using descfiles_test::fixture;
using descfiles_test::pargen;
using descfiles_test::Project_Folder;

// A network file of the given nodes.
QByteArray network(const char* nodes) {
    return QByteArray("<M-Bus_Network>") + nodes + "</M-Bus_Network><!--SW_VERSION = 3.007-->";
}

// The GSD text of a project, checked by the format checker on the way.
QByteArray gsd_of(const QByteArray& pargen_file, const char* network_file = nullptr) {
    Project_Folder project;
    project.write("ParGen.xml", pargen_file);
    if (network_file)
        project.write("M_Bus.xml", network(network_file));
    const GSD_Calc calc = Calc_GSD_Modules(project.path());
    EXPECT_TRUE(calc.pargen_found);
    EXPECT_FALSE(calc.error) << calc.error->english_text().toStdString();
    const QByteArray text = GSD_Text(calc.plan);
    EXPECT_EQ(check_gsd(text), QStringList());
    return text;
}

// The lines of a text that begin with one of the prefixes, in order.
QStringList lines_starting(const QByteArray& text, std::initializer_list<const char*> prefixes) {
    QStringList found;
    for (const QString& line : QString::fromLatin1(text).split(QStringLiteral("\r\n"))) {
        for (const char* prefix : prefixes)
            if (line.startsWith(QLatin1String(prefix)))
                found << line;
    }
    return found;
}

TEST(GSD_File, BlockModeOf244InputBytesIsTheGoldenFile) {
    EXPECT_EQ(gsd_of(pargen("<PROFI_NB_IN>244</PROFI_NB_IN><PROFI_GSD>0</PROFI_GSD>"
                            "<Enable_TX>0</Enable_TX><PROFI_NB_OUT>244</PROFI_NB_OUT>"
                            "<Working_mode>0</Working_mode>")),
              fixture("block_244.gsd"));
}

TEST(GSD_File, PerVariableModeWithOutputIsTheGoldenFile) {
    EXPECT_EQ(
        gsd_of(pargen("<PROFI_NB_IN>244</PROFI_NB_IN><PROFI_GSD>1</PROFI_GSD>"
                      "<Enable_TX>1</Enable_TX><PROFI_NB_OUT>100</PROFI_NB_OUT>"
                      "<Working_mode>0</Working_mode>"),
               "<Nodo Enable_Node=\"1\" Descrizione=\"Meter\" Node_State=\"1\" Ident_Num=\"0\">"
               "<Variabile Enable=\"1\" Desc=\"Energy\" Type=\"0\" Dim=\"2\" Scale=\"1\"/>"
               "</Nodo>"),
        fixture("per_variable.gsd"));
}

struct Plan_Case {
    const char* name;
    const char* pargen;  // elements of ParGen.xml
    const char* network; // nodes of M_Bus.xml; nullptr: no network file
    const char* modules; // the module lines, joined by "|"
    const char* lengths; // Max_Module, Max_Input_Len, Max_Output_Len, Max_Data_Len
};

void PrintTo(const Plan_Case& c, std::ostream* os) {
    *os << c.name;
}

#define BLOCK "<PROFI_GSD>0</PROFI_GSD>"
#define PER_VARIABLE "<PROFI_GSD>1</PROFI_GSD>"
#define NODE(attributes, variables) "<Nodo Descrizione=\"n\" " attributes ">" variables "</Nodo>"
#define VAR(attributes) "<Variabile Desc=\"v\" Type=\"0\" " attributes "/>"

// clang-format off
const Plan_Case plan_cases[] = {
    {"OneFullBlock", BLOCK "<PROFI_NB_IN>64</PROFI_NB_IN>", nullptr,
     "Module=\"DI  (PORT1)    \" 0x42,0x3F,0x00,0x01", "1 64 0 64"},
    {"FullBlockAndOneByte", BLOCK "<PROFI_NB_IN>65</PROFI_NB_IN>", nullptr,
     "Module=\"DI  (PORT1)    \" 0x42,0x3F,0x00,0x01|Module=\"DI  (PORT2)    \" 0x42,0x00,0x00,0x02",
     "2 65 0 65"},
    {"MissingInputCountIs244", BLOCK, nullptr,
     "Module=\"DI  (PORT1)    \" 0x42,0x3F,0x00,0x01|Module=\"DI  (PORT2)    \" 0x42,0x3F,0x00,0x02|"
     "Module=\"DI  (PORT3)    \" 0x42,0x3F,0x00,0x03|Module=\"DI  (PORT4)    \" 0x42,0x33,0x00,0x04",
     "4 244 0 244"},
    // Numbers as a pretty-printing tool lays them out: read without the blanks and line
    // ends around them.
    {"LaidOutBlockMode",
     "\n  <PROFI_GSD>\n    0\n  </PROFI_GSD>\n  <PROFI_NB_IN> 65 </PROFI_NB_IN>\n"
     "  <Enable_TX>\t1\t</Enable_TX>\n  <PROFI_NB_OUT>\r\n100\r\n</PROFI_NB_OUT>\n", nullptr,
     "Module=\"DI  (PORT1)    \" 0x42,0x3F,0x00,0x01|Module=\"DI  (PORT2)    \" 0x42,0x00,0x00,0x02|"
     "Module=\"DO  (PORT3)    \" 0x82,0x3F,0x00,0x03|Module=\"DO  (PORT4)    \" 0x82,0x23,0x00,0x04",
     "4 65 100 165"},
    {"LaidOutPerVariableMode",
     "\n  <PROFI_GSD> 1 </PROFI_GSD>\n  <Working_mode>\n    0x1\n  </Working_mode>\n"
     "  <PROFI_NB_OUT> 4</PROFI_NB_OUT>\n", NODE("", VAR("Dim=\"2\"")),
     "Module=\"DI  (PORT1)    \" 0x11|Module=\"DI  (PORT2)    \" 0x13|Module=\"DO  (PORT3)    \" 0x82,0x03,0x00,0x03",
     "3 6 4 10"},
    {"HexInputCount", BLOCK "<PROFI_NB_IN>0x0A</PROFI_NB_IN>", nullptr,
     "Module=\"DI  (PORT1)    \" 0x42,0x09,0x00,0x01", "1 10 0 10"},
    {"OutputNotEnabled", BLOCK "<PROFI_NB_IN>2</PROFI_NB_IN><Enable_TX>0</Enable_TX><PROFI_NB_OUT>100</PROFI_NB_OUT><Working_mode>0</Working_mode>", nullptr,
     "Module=\"DI  (PORT1)    \" 0x42,0x01,0x00,0x01", "1 2 0 2"},
    {"OutputOf128InTwoFullBlocks", BLOCK "<PROFI_NB_IN>3</PROFI_NB_IN><Enable_TX>1</Enable_TX><PROFI_NB_OUT>128</PROFI_NB_OUT>", nullptr,
     "Module=\"DI  (PORT1)    \" 0x42,0x02,0x00,0x01|Module=\"DO  (PORT2)    \" 0x82,0x3F,0x00,0x02|"
     "Module=\"DO  (PORT3)    \" 0x82,0x3F,0x00,0x03", "3 3 128 131"},
    {"SingleSlaveAloneEnablesOutput", PER_VARIABLE "<Working_mode>1</Working_mode><PROFI_NB_OUT>4</PROFI_NB_OUT>", nullptr,
     "Module=\"DI  (PORT1)    \" 0x11|Module=\"DO  (PORT2)    \" 0x82,0x03,0x00,0x02", "2 2 4 6"},
    {"NoNetworkNoOutputNoModule", PER_VARIABLE, nullptr, "", "0 0 0 0"},
    {"NodeStateAndIdentWithoutVariables", PER_VARIABLE,
     NODE("Enable_Node=\"1\" Node_State=\"1\" Ident_Num=\"1\"", VAR("Enable=\"0\" Dim=\"2\"")),
     "Module=\"DI  (PORT1)    \" 0x10|Module=\"DI  (PORT2)    \" 0x13", "2 5 0 5"},
    {"DisabledNodesGiveNothing", PER_VARIABLE,
     NODE("Enable_Node=\"0\" Node_State=\"1\"", VAR("Enable=\"1\" Dim=\"0\""))
     NODE("Enable_Node=\"2\" Ident_Num=\"1\"", VAR("Enable=\"1\" Dim=\"0\"")),
     "", "0 0 0 0"},
    {"EnableNoNumberOrMissingCounts", PER_VARIABLE,
     NODE("Enable_Node=\"yes\"", VAR("Dim=\"0\"") VAR("Enable=\"on\" Dim=\"1\"") VAR("Enable=\"3\" Dim=\"2\"")),
     "Module=\"DI  (PORT1)    \" 0x10|Module=\"DI  (PORT2)    \" 0x11", "2 3 0 3"},
    {"SizesByDimension", PER_VARIABLE,
     NODE("", VAR("Dim=\"3\"") VAR("Dim=\"4\"") VAR("Dim=\"5\"") VAR("Dim=\"6\"")
              VAR("Dim=\"7\" Length=\"16\"") VAR("Dim=\"9\"") VAR("Dim=\"0x0\" Scale=\"1\"")),
     "Module=\"DI  (PORT1)    \" 0x17|Module=\"DI  (PORT2)    \" 0x12|Module=\"DI  (PORT3)    \" 0x15|"
     "Module=\"DI  (PORT4)    \" 0x13|Module=\"DI  (PORT5)    \" 0x1F|Module=\"DI  (PORT6)    \" 0x11|"
     "Module=\"DI  (PORT7)    \" 0x11", "7 41 0 41"},
    {"TimePointAndForcedInteger", PER_VARIABLE,
     NODE("", "<Variabile Type=\"20\" TP_Mod_Regs=\"1\" Dim=\"3\" ForceInteger32=\"1\"/>"
              "<Variabile Type=\"20\" TP_Mod_Regs=\"0\" Dim=\"3\" ForceInteger32=\"1\"/>"
              "<Variabile Type=\"20\" TP_Mod_Regs=\"1\" Dim=\"0\" Scale=\"1\"/>"
              "<Variabile Type=\"1\" Dim=\"3\" ForceInteger32=\"01\"/>"),
     "Module=\"DI  (PORT1)    \" 0x15|Module=\"DI  (PORT2)    \" 0x13|Module=\"DI  (PORT3)    \" 0x16|"
     "Module=\"DI  (PORT4)    \" 0x17", "4 25 0 25"},
    {"LengthLowEightBits", PER_VARIABLE,
     NODE("", VAR("Dim=\"7\" Length=\"258\"")),
     "Module=\"DI  (PORT1)    \" 0x11", "1 2 0 2"},
};
// clang-format on

class GSD_Plans : public ::testing::TestWithParam<Plan_Case> {};

TEST_P(GSD_Plans, GiveTheirModulesAndLengths) {
    const Plan_Case& c = GetParam();
    const QByteArray text = gsd_of(pargen(c.pargen), c.network);
    const QString modules = QString::fromLatin1(c.modules);
    EXPECT_EQ(lines_starting(text, {"Module="}),
              modules.isEmpty() ? QStringList() : modules.split(u'|'));
    const QStringList lengths = QString::fromLatin1(c.lengths).split(u' ');
    EXPECT_EQ(
        lines_starting(text, {"Max_Module=", "Max_Input_Len=", "Max_Output_Len=", "Max_Data_Len="}),
        QStringList({"Max_Module=" + lengths[0], "Max_Input_Len=" + lengths[1],
                     "Max_Output_Len=" + lengths[2], "Max_Data_Len=" + lengths[3]}));
}

INSTANTIATE_TEST_SUITE_P(Cases, GSD_Plans, ::testing::ValuesIn(plan_cases),
                         [](const auto& info) { return std::string(info.param.name); });

struct Refusal_Case {
    const char* name;
    const char* pargen;
    const char* network;
    const char* file; // the file the error names
    const char* element;
    const char* attribute;
    const char* message; // a part of the message
};

void PrintTo(const Refusal_Case& c, std::ostream* os) {
    *os << c.name;
}

#define LONG VAR("Dim=\"3\"")
#define FOUR_LONGS LONG LONG LONG LONG
#define SIXTEEN_LONGS FOUR_LONGS FOUR_LONGS FOUR_LONGS FOUR_LONGS

// clang-format off
const Refusal_Case refusal_cases[] = {
    // The numbers of ParGen.xml by the rules of their fields, as the window and the compile
    // hold them.
    {"NoInputBytes", BLOCK "<PROFI_NB_IN>0</PROFI_NB_IN>", nullptr,
     "ParGen.xml", "PROFI_NB_IN", "", "\"0\" is outside 1 to 244, the range of the field PROFIBUS Slave Number Byte IN; no GSD file is written"},
    {"NegativeInputBytes", BLOCK "<PROFI_NB_IN>-5</PROFI_NB_IN>", nullptr,
     "ParGen.xml", "PROFI_NB_IN", "", "\"-5\" is outside 1 to 244"},
    {"InputsBeyondDP", BLOCK "<PROFI_NB_IN>245</PROFI_NB_IN>", nullptr,
     "ParGen.xml", "PROFI_NB_IN", "", "\"245\" is outside 1 to 244"},
    {"OutputsBeyondDP", BLOCK "<PROFI_NB_IN>8</PROFI_NB_IN><Enable_TX>1</Enable_TX><PROFI_NB_OUT>245</PROFI_NB_OUT>", nullptr,
     "ParGen.xml", "PROFI_NB_OUT", "", "\"245\" is outside 0 to 244, the range of the field PROFIBUS Slave Tx N Byte"},
    {"OutputsPastEightBits", BLOCK "<PROFI_NB_IN>1</PROFI_NB_IN><Enable_TX>1</Enable_TX><PROFI_NB_OUT>300</PROFI_NB_OUT>", nullptr,
     "ParGen.xml", "PROFI_NB_OUT", "", "\"300\" is outside 0 to 244"},
    {"NegativeOutputs", BLOCK "<PROFI_NB_IN>8</PROFI_NB_IN><Enable_TX>1</Enable_TX><PROFI_NB_OUT>-1</PROFI_NB_OUT>", nullptr,
     "ParGen.xml", "PROFI_NB_OUT", "", "\"-1\" is outside 0 to 244"},
    {"EnableTxOtherThanOne", BLOCK "<PROFI_NB_IN>2</PROFI_NB_IN><Enable_TX>2</Enable_TX><PROFI_NB_OUT>100</PROFI_NB_OUT>", nullptr,
     "ParGen.xml", "Enable_TX", "", "\"2\" is outside 0 to 1"},
    {"ModuleOf17Bytes", PER_VARIABLE, NODE("", VAR("Dim=\"2\"") VAR("Dim=\"7\" Length=\"16\" Scale=\"1\"")),
     "M_Bus.xml", "Variabile 2 of Nodo 1", "", "a module of 17 bytes"},
    {"ModuleOfNoByte", PER_VARIABLE, NODE("", VAR("Dim=\"7\" Length=\"0\"")),
     "M_Bus.xml", "Variabile 1 of Nodo 1", "", "a module of 0 bytes"},
    {"NetworkBeyondDP", PER_VARIABLE "<Enable_TX>1</Enable_TX>",
     NODE("Node_State=\"1\"", SIXTEEN_LONGS) NODE("", SIXTEEN_LONGS),
     "M_Bus.xml", "Variabile 15 of Nodo 2", "", "reach 251 input bytes"},
    {"DimMissing", PER_VARIABLE, NODE("", VAR("Dim=\"1\"")) NODE("", VAR("Enable=\"1\"")),
     "M_Bus.xml", "Variabile 1 of Nodo 2", "Dim", "missing"},
    {"DimNoNumber", PER_VARIABLE, NODE("", VAR("Dim=\"two\"")),
     "M_Bus.xml", "Variabile 1 of Nodo 1", "Dim", "not a number"},
    // A number of ParGen.xml that holds none, blanks around it or not.
    {"InputCountNoNumber", BLOCK "<PROFI_NB_IN>lots</PROFI_NB_IN>", nullptr,
     "ParGen.xml", "PROFI_NB_IN", "", "\"lots\" is not a number"},
    {"InputCountEmpty", BLOCK "<PROFI_NB_IN></PROFI_NB_IN>", nullptr,
     "ParGen.xml", "PROFI_NB_IN", "", "\"\" is not a number"},
    {"EnableTxNoNumber", BLOCK "<PROFI_NB_IN>8</PROFI_NB_IN><Enable_TX> yes </Enable_TX>", nullptr,
     "ParGen.xml", "Enable_TX", "", "\" yes \" is not a number"},
    {"WorkingModeNoNumber", BLOCK "<PROFI_NB_IN>8</PROFI_NB_IN><Working_mode>1 1</Working_mode>", nullptr,
     "ParGen.xml", "Working_mode", "", "\"1 1\" is not a number"},
    {"OutputCountNoNumber", BLOCK "<PROFI_NB_IN>8</PROFI_NB_IN><Enable_TX>1</Enable_TX><PROFI_NB_OUT>4e2</PROFI_NB_OUT>", nullptr,
     "ParGen.xml", "PROFI_NB_OUT", "", "\"4e2\" is not a number"},
    {"ModuleChoiceNoNumber", "<PROFI_GSD>per variable</PROFI_GSD><PROFI_NB_IN>8</PROFI_NB_IN>", nullptr,
     "ParGen.xml", "PROFI_GSD", "", "\"per variable\" is not a number"},
};
// clang-format on

class GSD_Refusals : public ::testing::TestWithParam<Refusal_Case> {};

TEST_P(GSD_Refusals, NameTheirPlace) {
    const Refusal_Case& c = GetParam();
    Project_Folder project;
    project.write("ParGen.xml", pargen(c.pargen));
    if (c.network)
        project.write("M_Bus.xml", network(c.network));
    const GSD_Calc calc = Calc_GSD_Modules(project.path());
    ASSERT_TRUE(calc.error);
    EXPECT_EQ(calc.error->file, project.file(c.file));
    EXPECT_EQ(calc.error->element.english(), QString::fromLatin1(c.element));
    EXPECT_EQ(calc.error->attribute, QString::fromLatin1(c.attribute));
    EXPECT_TRUE(calc.error->message.english().contains(QLatin1String(c.message)))
        << calc.error->message.english().toStdString();
    // Every refusal of a number of ParGen.xml gives its place.
    if (QLatin1String(c.file) == QLatin1String("ParGen.xml")) {
        EXPECT_GT(calc.error->line, 0);
        EXPECT_GT(calc.error->column, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, GSD_Refusals, ::testing::ValuesIn(refusal_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(GSD_File, UnreadableProjectFilesNameTheFileAndThePlace) {
    Project_Folder project;
    project.write("ParGen.xml", "<Par_Gen><PROFI_GSD>1</Par_Gen>");
    GSD_Calc calc = Calc_GSD_Modules(project.path());
    ASSERT_TRUE(calc.error);
    EXPECT_EQ(calc.error->file, project.file("ParGen.xml"));
    EXPECT_EQ(calc.error->line, 1);

    project.write("ParGen.xml", pargen(PER_VARIABLE));
    project.write("M_Bus.xml", "<M-Bus_Network>\n<Nodo>\n</M-Bus_Network>");
    calc = Calc_GSD_Modules(project.path());
    ASSERT_TRUE(calc.error);
    EXPECT_EQ(calc.error->file, project.file("M_Bus.xml"));
    EXPECT_EQ(calc.error->line, 3);
}

TEST(GSD_File, NumberThatIsNoNumberNamesItsLineAndColumn) {
    Project_Folder project;
    project.write("ParGen.xml", "<Par_Gen>\n  <PROFI_GSD>0</PROFI_GSD>\n  <PROFI_NB_IN>sixty"
                                "</PROFI_NB_IN>\n</Par_Gen>\n");
    const GSD_Calc calc = Calc_GSD_Modules(project.path());
    ASSERT_TRUE(calc.error);
    EXPECT_EQ(calc.error->english_text(),
              QStringLiteral("File %1, line 3, column 4: element PROFI_NB_IN: \"sixty\" is not a "
                             "number; the field PROFIBUS Slave Number Byte IN takes 1 to 244; no "
                             "GSD file is written")
                  .arg(project.file("ParGen.xml")));
}

TEST(GSD_File, WithoutParGenThereIsNoPlan) {
    Project_Folder project;
    project.write("M_Bus.xml", network(NODE("", VAR("Dim=\"1\""))));
    const GSD_Calc calc = Calc_GSD_Modules(project.path());
    EXPECT_FALSE(calc.pargen_found);
    EXPECT_FALSE(calc.error);
    EXPECT_FALSE(Calc_GSD_Modules(QString()).pargen_found);
}

// A project copied from a file system that ignores letter case.
TEST(GSD_File, ProjectFilesUnderAnotherCaseGiveTheSameFile) {
    const QByteArray parameters = pargen("<PROFI_NB_IN>244</PROFI_NB_IN><PROFI_GSD>1</PROFI_GSD>"
                                         "<Enable_TX>1</Enable_TX><PROFI_NB_OUT>100</PROFI_NB_OUT>"
                                         "<Working_mode>0</Working_mode>");
    Project_Folder project;
    project.write("PARGEN.XML", parameters);
    project.write("m_bus.xml",
                  network("<Nodo Enable_Node=\"1\" Descrizione=\"Meter\" Node_State=\"1\" "
                          "Ident_Num=\"0\"><Variabile Enable=\"1\" Desc=\"Energy\" Type=\"0\" "
                          "Dim=\"2\" Scale=\"1\"/></Nodo>"));
    const GSD_Calc calc = Calc_GSD_Modules(project.path());
    EXPECT_TRUE(calc.pargen_found);
    ASSERT_FALSE(calc.error) << calc.error->english_text().toStdString();
    EXPECT_EQ(GSD_Text(calc.plan), fixture("per_variable.gsd"));
}

TEST(GSD_File, ChosenNamesEndInGsd) {
    const std::pair<const char*, const char*> names[] = {
        {"/p/plan", "/p/plan.gsd"},         {"/p/plan.gsd", "/p/plan.gsd"},
        {"/p/PLAN.GSD", "/p/PLAN.GSD"},     {"/p/plan.Gsd", "/p/plan.Gsd"},
        {"/p/plan.txt", "/p/plan.txt.gsd"}, {"/p/gsd", "/p/gsd.gsd"},
    };
    for (const auto& [chosen, expected] : names)
        EXPECT_EQ(descfiles::GSD_File_Name(QString::fromLatin1(chosen)),
                  QString::fromLatin1(expected));
}

} // namespace
