/*
 * Pins how a network file is read, written and imported for converter types 1 to 6, and how the
 * byte budget is read from a parameter file. Tests hand XML bytes and a type to the reader,
 * compare the nodes with ones built by hand, and often write them back to compare bytes or read
 * them again. The macros and network_of_the_files state the same network twice, as text and as
 * fields, so a change to one needs the same change in the other. Tests that touch the disk work in
 * a temporary folder of their own.
 */
#include "network_printers.h"
#include "project/network_file.h"
#include "shell/project_file_limits.h"
#include "support/files.h"
#include "support/largest_network.h"
#include "support/malformed_xml.h"
#include "support/qt_printers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

namespace {

using project::Node_List;
using project::TNodo;
using project::TVariabile;
using test_support::read_file;

// A fatal assertion needs a function that returns void, hence this wrapper. It ends the wrapper
// only: after a failed write the calling test still goes on to its next statement.
void write_file(const QString& path, const QByteArray& bytes) {
    ASSERT_TRUE(test_support::write_file(path, bytes)) << path.toStdString();
}

// clang-format off
#define VARIABLE_1                                                                                 \
    R"(<Variabile Enable="1" Desc="Energy" Type="0" Fun_Field="2" Dim="2" Unit="3" Scale="1" )"    \
    R"(StoNumber="4294967295" Tariff="1048575" VIFE="151" BCDtoINT="1" SWAP="1" VIF_ASCII="" )"    \
    R"(Length="0" TP_Mod_Regs="0" ForceInteger32="1" Position="100"/>)"
// The degree sign is given as its two UTF-8 bytes in an ordinary literal, because a raw literal
// takes no escapes. The "C" after it has to begin a new literal: written straight behind \xB0 it
// would be read as one more hexadecimal digit of the escape.
#define VARIABLE_2                                                                                 \
    R"(<Variabile Enable="0" Desc="T )" "\xC2\xB0" R"(C" Type="21" Fun_Field="3" Dim="7" )"        \
    R"(Unit="10" Scale="0" StoNumber="0" Tariff="0" VIFE="0" BCDtoINT="0" SWAP="0" )"              \
    R"(VIF_ASCII="m3/h" Length="191" TP_Mod_Regs="1" ForceInteger32="0" Position="1"/>)"
// The description reads as Heat & "A" <1 and has to be written with these same entities, since the
// output is compared byte for byte. The macro stops before the closing bracket, so that the
// wireless attributes can be put behind Cut_After for types 4 and 5.
#define NODE_A                                                                                     \
    R"(<Nodo Enable_Node="1" ID_Primary="5" ID_Secondary="12345678" )"                             \
    R"(Descrizione="Heat &amp; &quot;A&quot; &lt;1" Send_SND_NKE="1" Reset_App="0" )"             \
    R"(Node_State="1" Ident_Num="0" BCDtoINT_IN="1" Swap_IN="1" Node_ID_Type="1" )"                \
    R"(Var_List_Type="0" Cut_After="249")"
// A wired node of types 4 and 5 keeps its wireless identity but no key.
#define NODE_A_WIRELESS_PART                                                                       \
    R"( MBus_Type="1" wMBus_ManID="0x2C2D" wMBus_Add="$12345678" wMBus_Ver="7" )"                  \
    R"(wMBus_DevType="4" wMBus_En_Key="1" wMBus_Key_1="" wMBus_Key_2="" wMBus_Key_3="" )"          \
    R"(wMBus_Key_4="" wMBus_Key_5="" wMBus_Key_6="" wMBus_Key_7="" wMBus_Key_8="" )"               \
    R"(wMBus_Key_9="" wMBus_Key_10="" wMBus_Key_11="" wMBus_Key_12="" wMBus_Key_13="" )"           \
    R"(wMBus_Key_14="" wMBus_Key_15="" wMBus_Key_16="" wMBus_RSSI="0")"
// Has no variables, so the writer closes it with "/>" where NODE_A gets an end tag.
#define NODE_B                                                                                     \
    R"(<Nodo Enable_Node="0" ID_Primary="1" ID_Secondary="1" Descrizione="W" )"                    \
    R"(Send_SND_NKE="0" Reset_App="0" Node_State="0" Ident_Num="0" BCDtoINT_IN="0" )"              \
    R"(Swap_IN="0" Node_ID_Type="0" Var_List_Type="1" Cut_After="2")"
// The identity and the key bytes mix decimal, "0x" and "$" notation. The fields hold them as text,
// so they must come back in the notation they were written in, unlike the numeric attributes,
// which are written in decimal.
#define NODE_B_WIRELESS_PART                                                                       \
    R"( MBus_Type="0" wMBus_ManID="11565" wMBus_Add="305419896" wMBus_Ver="1" )"                   \
    R"(wMBus_DevType="7" wMBus_En_Key="1" wMBus_Key_1="0x10" wMBus_Key_2="$20" )"                  \
    R"(wMBus_Key_3="255" wMBus_Key_4="0" wMBus_Key_5="5" wMBus_Key_6="6" wMBus_Key_7="7" )"        \
    R"(wMBus_Key_8="8" wMBus_Key_9="9" wMBus_Key_10="10" wMBus_Key_11="11" wMBus_Key_12="12" )"    \
    R"(wMBus_Key_13="13" wMBus_Key_14="14" wMBus_Key_15="15" wMBus_Key_16="16" wMBus_RSSI="1")"

// There is no line break or indentation anywhere, and the version comment stands behind the root
// element. All of it counts, because the same text is both the reader's input and the exact output
// expected from the writer.
#define WIRED_FILE(VERSION)                                                                        \
    "<M-Bus_Network>" NODE_A ">" VARIABLE_1 VARIABLE_2 "</Nodo>" NODE_B "/></M-Bus_Network>"       \
    "<!--SW_VERSION = " VERSION "-->"
#define WIRELESS_FILE(VERSION)                                                                     \
    "<M-Bus_Network>" NODE_A NODE_A_WIRELESS_PART ">" VARIABLE_1 VARIABLE_2 "</Nodo>"              \
    NODE_B NODE_B_WIRELESS_PART "/></M-Bus_Network><!--SW_VERSION = " VERSION "-->"
// clang-format on

// The network of the files above as a converter of the type reads it.
Node_List network_of_the_files(int type) {
    // Only these two types read and write the wireless part; for the others the same nodes come
    // out without it.
    const bool wireless = type == 4 || type == 5;
    TNodo a;
    a.Enable = true;
    a.Description = "Heat & \"A\" <1";
    a.Node_ID_Primary = 5;
    a.Node_ID_Secondary = 12345678;
    a.Send_SNK = 1;
    a.Node_State = 1;
    a.BCDtoINT_IN = 1;
    a.Swap_Ident = 1;
    a.Node_ID_Type = 1;
    a.Cut_After = 249;
    a.MBus_Type = 1;
    if (wireless) {
        a.wMBus_ManID = "0x2C2D";
        a.wMBus_Add = "$12345678";
        a.wMBus_Ver = "7";
        a.wMBus_DevType = "4";
        // Encryption is on while all the key texts stay empty. That reads without an error only
        // because the node is wired; on a wireless node an empty key text is refused.
        a.wMBus_En_Key = 1;
    }
    // Fields not set here are meant to equal their defaults, which match the zeros and the empty
    // VIF_ASCII in VARIABLE_1. A new attribute with a default other than the file's value has to
    // be set here as well.
    TVariabile v1;
    v1.Enable = true;
    v1.Description = "Energy";
    v1.Function_Field = 2;
    v1.Dimension = 2;
    v1.Unita = 3;
    v1.Scale = true;
    // The largest number the 32-bit field takes. One more would leave the field at 0.
    v1.Storage_Number = 4294967295u;
    v1.Tariff = 1048575;
    v1.VIFE = 151;
    v1.BCDtoINT = true;
    v1.SWAP = 1;
    v1.ForceInteger32 = true;
    v1.Position = 100;
    // Enable is left false, matching Enable="0", so the pair covers both an enabled and a disabled
    // variable.
    TVariabile v2;
    v2.Description = QStringLiteral("T \u00B0C");
    v2.Type_Of_Data = 21;
    v2.Function_Field = 3;
    v2.Dimension = 7;
    v2.Unita = 10;
    v2.VIF_ASCII = "m3/h";
    v2.Length = 191;
    v2.TP_Mod_Regs = true;
    v2.Position = 1;
    a.Var_List = {v1, v2};

    TNodo b;
    b.Description = "W";
    b.Node_ID_Primary = 1;
    b.Node_ID_Secondary = 1;
    b.Var_List_Type = 1;
    b.Cut_After = 2;
    // Types without wireless meters read every node as wired, so the expected value depends on the
    // type and not on the text alone.
    b.MBus_Type = wireless ? 0 : 1;
    if (wireless) {
        b.wMBus_ManID = "11565";
        b.wMBus_Add = "305419896";
        b.wMBus_Ver = "1";
        b.wMBus_DevType = "7";
        b.wMBus_En_Key = 1;
        b.wMBus_Key = {"0x10", "$20", "255", "0",  "5",  "6",  "7",  "8",
                       "9",    "10",  "11",  "12", "13", "14", "15", "16"};
        b.RSSI = 1;
    }
    return {a, b};
}

// The file is used in both directions: it is what the reader gets and what the writer has to
// produce.
struct Type_Case {
    int type;
    const char* file;
};

// GoogleTest finds this by argument-dependent lookup when it prints a parameter, so it has to stay
// in the namespace of Type_Case. A failure then names the type and not the struct's raw bytes.
void PrintTo(const Type_Case& c, std::ostream* os) {
    *os << "type " << c.type;
}

// Each type has a version text of its own, so a writer that mixed up two types would be caught
// even where their node attributes are the same.
const Type_Case type_cases[] = {
    {1, WIRED_FILE("2.000")},    {2, WIRED_FILE("2.001")},    {3, WIRED_FILE("3.007")},
    {4, WIRELESS_FILE("1.001")}, {5, WIRELESS_FILE("1.002")}, {6, WIRED_FILE("2.002")},
};

// The folder must be declared before the path, because members are initialised in order of
// declaration and the path is made from the folder. GoogleTest builds a new fixture for each test
// and parameter, so no file is left over from another case.
class Network_File_Per_Type : public ::testing::TestWithParam<Type_Case> {
protected:
    QTemporaryDir dir;
    QString path = dir.filePath("M_Bus.xml");
};

// Reading and writing are each compared with the network built by hand, not only with each other.
// A mistake made alike on both sides, such as two swapped attributes, would survive a plain round
// trip.
TEST_P(Network_File_Per_Type, ReadsAndWritesEveryAttributeInOrder) {
    const Type_Case& c = GetParam();
    const Node_List expected = network_of_the_files(c.type);

    write_file(path, c.file);
    const project::Network_Read read = project::read_network(path, c.type);
    ASSERT_FALSE(read.error.has_value()) << read.error->english_text().toStdString();
    EXPECT_EQ(read.nodes, expected);

    // Writes the network built by hand, not the one just read, so a reading mistake cannot
    // influence the writing check.
    const QString out = dir.filePath("out.xml");
    ASSERT_FALSE(project::write_network(out, expected, c.type).has_value());
    EXPECT_EQ(read_file(out), QByteArray(c.file));
}

// Nothing is put at the path first. A missing file counts as a project without nodes and not as an
// error, whatever the type.
TEST_P(Network_File_Per_Type, MissingFileIsAnEmptyNetworkAndAnEmptyOneIsWrittenAsSuch) {
    const Type_Case& c = GetParam();
    const project::Network_Read read = project::read_network(path, c.type);
    EXPECT_FALSE(read.error.has_value());
    EXPECT_TRUE(read.nodes.empty());
    EXPECT_FALSE(QFileInfo::exists(path)); // reading creates nothing

    // The comment of the type follows the empty root.
    const QByteArray bytes = project::network_bytes({}, c.type);
    // The expected comment is cut from the case's own file. For type 3 the whole result is
    // <M-Bus_Network/><!--SW_VERSION = 3.007-->.
    const QByteArray file(c.file);
    EXPECT_EQ(bytes, "<M-Bus_Network/>" + file.mid(file.indexOf("<!--")));
}

// The names become part of the test names, which take only letters, digits and underscores and
// must differ within the suite: "type1" to "type6".
INSTANTIATE_TEST_SUITE_P(Types, Network_File_Per_Type, ::testing::ValuesIn(type_cases),
                         [](const auto& info) { return "type" + std::to_string(info.param.type); });

// The node claims to be wireless, with an identity, a key and an RSSI flag. These types have to
// drop all of that on reading, so that it does not come back when the network is written.
TEST(Network_File, TypesWithoutWirelessMetersReadEveryNodeAsWiredAndWriteNoWirelessPart) {
    const QByteArray file = R"(<M-Bus_Network><Nodo Descrizione="N" MBus_Type="0" )"
                            R"(wMBus_ManID="1" wMBus_En_Key="1" wMBus_Key_1="7" wMBus_RSSI="1"/>)"
                            R"(</M-Bus_Network>)";
    for (const int type : {1, 2, 3, 6}) {
        const project::Network_Read read = project::read_network_bytes(file, "M_Bus.xml", type);
        ASSERT_FALSE(read.error.has_value()) << "type " << type;
        // Has to be fatal, since the next line takes the first node.
        ASSERT_EQ(read.nodes.size(), 1u);
        const TNodo& node = read.nodes[0];
        EXPECT_EQ(node.MBus_Type, 1) << "type " << type;
        EXPECT_TRUE(node.wMBus_ManID.isEmpty());
        EXPECT_EQ(node.wMBus_En_Key, 0);
        EXPECT_TRUE(node.wMBus_Key[0].isEmpty());
        EXPECT_EQ(node.RSSI, 0);
        EXPECT_FALSE(project::network_bytes(read.nodes, type).contains("MBus_Type"));
    }
}

// The wireless fields of a wired node are not cleared on writing, so switching a node to wired and
// back loses nothing. Types 4 and 5 therefore write the identity and all sixteen key texts
// whatever MBus_Type says.
TEST(Network_File, WiredNodeOfAWirelessTypeKeepsWhatItsHiddenFieldsHold) {
    TNodo node;
    node.Description = "N";
    node.MBus_Type = 1;
    node.wMBus_ManID = "0x2C2D";
    node.wMBus_Add = "$12345678";
    node.wMBus_Ver = "7";
    node.wMBus_DevType = "4";
    node.wMBus_En_Key = 1;
    node.wMBus_Key = {"1", "2",  "3",  "4",  "5",  "6",  "7",  "8",
                      "9", "10", "11", "12", "13", "14", "15", "0xFF"};
    node.RSSI = 1;
    // Every node of types 4 and 5 carries all 36 attributes, a wired one what the
    // editor's hidden wireless fields held.
    // clang-format off
    const QByteArray expected =
        R"(<M-Bus_Network><Nodo Enable_Node="0" ID_Primary="0" ID_Secondary="0" Descrizione="N" )"
        R"(Send_SND_NKE="0" Reset_App="0" Node_State="0" Ident_Num="0" BCDtoINT_IN="0" )"
        R"(Swap_IN="0" Node_ID_Type="0" Var_List_Type="0" Cut_After="0" MBus_Type="1" )"
        R"(wMBus_ManID="0x2C2D" wMBus_Add="$12345678" wMBus_Ver="7" wMBus_DevType="4" wMBus_En_Key="1" )"
        R"(wMBus_Key_1="1" wMBus_Key_2="2" wMBus_Key_3="3" wMBus_Key_4="4" wMBus_Key_5="5" )"
        R"(wMBus_Key_6="6" wMBus_Key_7="7" wMBus_Key_8="8" wMBus_Key_9="9" wMBus_Key_10="10" )"
        R"(wMBus_Key_11="11" wMBus_Key_12="12" wMBus_Key_13="13" wMBus_Key_14="14" wMBus_Key_15="15" )"
        R"(wMBus_Key_16="0xFF" wMBus_RSSI="1"/></M-Bus_Network><!--SW_VERSION = 1.001-->)";
    // clang-format on
    EXPECT_EQ(project::network_bytes({node}, 4), expected);
    // Reading the bytes back must give an equal node. "$12345678" and "0xFF" in particular have to
    // stay texts and not turn into decimal numbers.
    const project::Network_Read read = project::read_network_bytes(expected, "M_Bus.xml", 4);
    ASSERT_FALSE(read.error.has_value());
    EXPECT_EQ(read.nodes, Node_List{node});
}

// The writer checks the texts before the file is replaced. The error names the element and the
// attribute, and the earlier content of the file is still there afterwards.
TEST(Network_File, ATextNoXmlFileCanCarryIsNeverWritten) {
    QTemporaryDir dir;
    const QString path = dir.filePath("M_Bus.xml");
    const QByteArray old = "<M-Bus_Network/>";
    write_file(path, old);
    Node_List network = network_of_the_files(5);
    // U+0001 sits in the second variable of the first node, behind valid content, so the refusal
    // has to come even though part of the network could be written.
    network[0].Var_List[1].VIF_ASCII = QStringLiteral("m3\u0001");
    const auto error = project::write_network(path, network, 5);
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->file, path);
    EXPECT_EQ(error->element.english(), "Variabile");
    EXPECT_EQ(error->attribute, "VIF_ASCII");
    EXPECT_EQ(error->message.english(),
              "the text holds U+0001, a character that an XML file cannot carry");
    // An error alone is not enough; the old network must survive byte for byte.
    EXPECT_EQ(read_file(path), old);
}

TEST(Network_File, FlagsHoldingOtherNumbersAreWrittenAsOff) {
    // An 8-bit field read as 2 means off wherever a flag is 1 or 0.
    const QByteArray file = R"(<M-Bus_Network><Nodo Descrizione="N" Send_SND_NKE="2" )"
                            R"(Node_State="2" Ident_Num="255" Cut_After="7"/></M-Bus_Network>)";
    const project::Network_Read read = project::read_network_bytes(file, "M_Bus.xml", 3);
    ASSERT_FALSE(read.error.has_value());
    ASSERT_EQ(read.nodes.size(), 1u);
    // The reader keeps the 2 as it stands, since it lies within 0 to 255; only the writer turns it
    // into 0. Code that tests such a field must therefore compare with 1 and not with "not zero".
    EXPECT_EQ(read.nodes[0].Node_State, 2);
    const QByteArray bytes = project::network_bytes(read.nodes, 3);
    EXPECT_TRUE(bytes.contains(R"(Send_SND_NKE="0")"));
    EXPECT_TRUE(bytes.contains(R"(Node_State="0" Ident_Num="0")"));
    // Cut_After is a count and not a flag, so its 7 is written unchanged.
    EXPECT_TRUE(bytes.contains(R"(Cut_After="7")"));
}

// A wired scan of a converter that writes the legacy ID, and a wireless scan, as the scan
// writes them: their own attribute order, ModReg and ModScale, no Scale, no flags of the
// editor, a type the VIF did not name (65535) and a dimension it did not know (255).
// clang-format off
const QByteArray scan_file =
    R"(<M-Bus_Network>)"
    R"(<Nodo Enable_Node="1" ID="3" ID_Primary="3" ID_Secondary="12345678" Node_ID_Type="0" )"
    R"(Descrizione="ABC" Send_SND_NKE="1" Reset_App="0" Cut_After="2">)"
    R"x(<Variabile Enable="1" Position="1" Desc="Energy (Wh) (U0S0T0)" Type="0" VIF_ASCII="" )x"
    R"(Fun_Field="0" Length="0" ModReg="1" Dim="2" Unit="0" StoNumber="0" Tariff="0" VIFE="0" )"
    R"(ModScale="0" BCDtoINT="0" SWAP="0"/>)"
    R"x(<Variabile Enable="0" Position="2" Desc="? (U1S8589934592T3)" Type="65535" VIF_ASCII="" )x"
    R"(Fun_Field="2" Length="0" ModReg="3" Dim="255" Unit="1" StoNumber="8589934592" )"
    R"(Tariff="3" VIFE="37" ModScale="0" BCDtoINT="1" SWAP="0"/>)"
    R"x(<Variabile Enable="1" Position="4" Desc="kWh (U0S0T0)" Type="21" VIF_ASCII="kWh" )x"
    R"(Fun_Field="1" Length="4" ModReg="3" Dim="7" Unit="0" StoNumber="0" Tariff="0" VIFE="0" )"
    R"(ModScale="0" BCDtoINT="0" SWAP="0"/>)"
    R"(</Nodo>)"
    R"(<Nodo Enable_Node="0" ID_Primary="1" ID_Secondary="87654321" Node_ID_Type="1" )"
    R"(Descrizione="XYZ" Send_SND_NKE="0" Reset_App="1" Cut_After="249"/>)"
    R"(<Nodo Enable_Node="1" ID_Primary="1" ID_Secondary="1" Node_ID_Type="0" Descrizione="KAM" )"
    R"(Send_SND_NKE="0" Reset_App="0" Cut_After="2" MBus_Type="0" wMBus_ManID="11565" )"
    R"(wMBus_Add="-1" wMBus_Ver="27" wMBus_DevType="4" wMBus_En_Key="1" wMBus_Key_1="0" )"
    R"(wMBus_Key_2="1" wMBus_Key_3="2" wMBus_Key_4="3" wMBus_Key_5="4" wMBus_Key_6="5" )"
    R"(wMBus_Key_7="6" wMBus_Key_8="7" wMBus_Key_9="8" wMBus_Key_10="9" wMBus_Key_11="10" )"
    R"(wMBus_Key_12="11" wMBus_Key_13="12" wMBus_Key_14="13" wMBus_Key_15="14" )"
    R"(wMBus_Key_16="255">)"
    R"x(<Variabile Enable="1" Position="3" Desc="Volume (m3) (U0S0T0)" Type="2" VIF_ASCII="" )x"
    R"(Fun_Field="0" Length="0" ModReg="1" Dim="2" Unit="0" StoNumber="0" Tariff="0" VIFE="0" )"
    R"(ModScale="0" BCDtoINT="0" SWAP="0"/>)"
    R"(</Nodo>)"
    R"(</M-Bus_Network>)";
// clang-format on

Node_List network_of_the_scan_file() {
    // The nodes scan_file must give. The first carries ID="3" besides ID_Primary and ID_Secondary,
    // and ID wins: without Node_ID_Type 1 it becomes the primary address, and the 12345678 from
    // ID_Secondary is dropped.
    TNodo wired;
    wired.Enable = true;
    wired.Description = "ABC";
    wired.Node_ID_Primary = 3; // from ID, the secondary address then 1
    wired.Node_ID_Secondary = 1;
    wired.Send_SNK = 1;
    wired.Cut_After = 2;
    // The scan wrote no MBus_Type for this node, and a node without it is wired.
    wired.MBus_Type = 1;
    TVariabile energy;
    energy.Enable = true;
    energy.Description = "Energy (Wh) (U0S0T0)";
    energy.Dimension = 2;
    energy.Position = 1;
    // Type 65535 and dimension 255 are taken as they stand and not refused. The storage number
    // 8589934592 is 2 times 2^32, so its low 32 bits are 0, the same as the field's default;
    // nothing has to be kept in Image for it.
    TVariabile unknown;
    unknown.Description = "? (U1S8589934592T3)";
    unknown.Type_Of_Data = 65535;
    unknown.Function_Field = 2;
    unknown.Dimension = 255;
    unknown.Unita = 1;
    unknown.Storage_Number = 0; // beyond 32 bits: the default
    unknown.Tariff = 3;
    unknown.VIFE = 37;
    unknown.BCDtoINT = true;
    unknown.Position = 2;
    TVariabile text;
    text.Enable = true;
    text.Description = "kWh (U0S0T0)";
    text.Type_Of_Data = 21;
    text.VIF_ASCII = "kWh";
    text.Function_Field = 1;
    text.Length = 4;
    text.Dimension = 7;
    text.Position = 4;
    wired.Var_List = {energy, unknown, text};

    // Has no ID attribute, so both addresses come from their own attributes and the secondary one
    // is kept.
    TNodo secondary;
    secondary.Description = "XYZ";
    secondary.Node_ID_Primary = 1;
    secondary.Node_ID_Secondary = 87654321;
    secondary.Node_ID_Type = 1;
    secondary.Reset_App = 1;
    secondary.Cut_After = 249;
    secondary.MBus_Type = 1;

    TNodo wireless;
    wireless.Enable = true;
    wireless.Description = "KAM";
    wireless.Node_ID_Primary = 1;
    wireless.Node_ID_Secondary = 1;
    wireless.Cut_After = 2;
    wireless.MBus_Type = 0;
    wireless.wMBus_ManID = "11565";
    // The address is a text field, so the sign stays as the scan wrote it.
    wireless.wMBus_Add = "-1";
    wireless.wMBus_Ver = "27";
    wireless.wMBus_DevType = "4";
    wireless.wMBus_En_Key = 1;
    wireless.wMBus_Key = {"0", "1", "2",  "3",  "4",  "5",  "6",  "7",
                          "8", "9", "10", "11", "12", "13", "14", "255"};
    TVariabile volume;
    volume.Enable = true;
    volume.Description = "Volume (m3) (U0S0T0)";
    volume.Type_Of_Data = 2;
    volume.Dimension = 2;
    volume.Position = 3;
    wireless.Var_List = {volume};
    return {wired, secondary, wireless};
}

// The scan file differs from the editor's in attribute order and in its extra attributes, so
// reading must go by attribute name and pass over the names it does not know.
TEST(Network_File, ReadsWhatTheScanWritesAndWritesItBackForTheEditor) {
    const Node_List expected = network_of_the_scan_file();
    // The file holds a wireless node, which the other types would read as wired, so the expected
    // nodes fit these two types only.
    for (const int type : {4, 5}) {
        const project::Network_Read read = project::read_network_bytes(scan_file, "s.xml", type);
        ASSERT_FALSE(read.error.has_value()) << read.error->english_text().toStdString();
        EXPECT_EQ(read.nodes, expected) << "type " << type;

        // The editor's file of the same network reads as the same network.
        const QByteArray written = project::network_bytes(read.nodes, type);
        // What the reader passed over does not come back: the file is written from the fields
        // alone and not from the earlier text.
        EXPECT_FALSE(written.contains("ModReg"));
        EXPECT_TRUE(written.contains(R"(Type="65535" Fun_Field="2" Dim="255")"));
        const project::Network_Read again = project::read_network_bytes(written, "e.xml", type);
        ASSERT_FALSE(again.error.has_value());
        EXPECT_EQ(again.nodes, expected) << "type " << type;
    }
}

// The old ID attribute overrides both newer ones when it holds a number. With Node_ID_Type 1 it
// becomes the secondary address and the primary is set to 1; otherwise it is the other way round.
// "$11" and "x11" are hexadecimal and give 17. An ID that is empty or no number is passed over
// without an error, so ID="x" leaves the 5 and 6 in place. An address given nowhere is 1.
TEST(Network_File, LegacyIdSetsTheAddressOfTheNodesKind) {
    // clang-format off
    const struct { const char* attributes; int primary; int secondary; } cases[] = {
        {R"(ID="17" Node_ID_Type="1" ID_Primary="5" ID_Secondary="6")", 1,  17},
        {R"(ID="17" ID_Primary="5" ID_Secondary="6")",                  17, 1},
        {R"(ID="$11" Node_ID_Type="0")",                                17, 1},
        {R"(ID="x11" Node_ID_Type="1" ID_Secondary="6")",               1,  17},
        {R"(ID="x" Node_ID_Type="1" ID_Primary="5" ID_Secondary="6")",  5,  6},
        {R"(ID="" ID_Primary="5" ID_Secondary="6")",                    5,  6},
        {R"(ID_Secondary="0x10")",                                      1,  16},
        {"",                                                            1,  1},
    };
    // clang-format on
    for (const auto& c : cases) {
        const QByteArray file = QByteArray("<M-Bus_Network><Nodo Descrizione=\"N\" ") +
                                c.attributes + "/></M-Bus_Network>";
        // Type 3 stands for all the types here.
        const project::Network_Read read = project::read_network_bytes(file, "M_Bus.xml", 3);
        ASSERT_FALSE(read.error.has_value()) << c.attributes;
        ASSERT_EQ(read.nodes.size(), 1u);
        EXPECT_EQ(read.nodes[0].Node_ID_Primary, c.primary) << c.attributes;
        EXPECT_EQ(read.nodes[0].Node_ID_Secondary, c.secondary) << c.attributes;
    }
}

// Rows with three values get the default refusal text; only the overflow rows name another. For
// rows with a value it is not used.
struct Number_Case {
    const char* name;
    const char* text;
    std::optional<std::int32_t> value; // nullopt: no number, the file is refused
    const char* refusal = "is not a number";
};

void PrintTo(const Number_Case& c, std::ostream* os) {
    *os << c.name << " \"" << c.text << '"';
}

// Numbers are decimal after optional leading blanks and a sign, or hexadecimal after "$",
// "x", "X", "0x" or "0X"; nothing may follow the digits.
// clang-format off
const Number_Case number_cases[] = {
    {"x_hex",             "x1F",         31},
    {"X_hex",             "X1f",         31},
    {"dollar_hex",        "$1F",         31},
    {"zero_x_hex",        "0x1F",        31},
    {"zero_X_hex",        "0X1f",        31},
    {"leading_blank",     " 31",         31},
    {"negative",          "-5",          -5},
    {"negative_x_hex",    "-x5",         -5},
    {"leading_zero",      "010",         10},
    {"largest",           "x7FFFFFFF",   2147483647},
    {"hex_without_prefix","1F",          std::nullopt},
    {"empty",             "",            std::nullopt},
    {"zero_x_alone",      "0x",          std::nullopt},
    {"x_alone",           "x",           std::nullopt},
    {"dollar_alone",      "$",           std::nullopt},
    {"trailing_blank",    "31 ",         std::nullopt},
    {"past_32_bits",      "2147483648",  std::nullopt, "is outside -2147483648 to 2147483647"},
    {"past_64_bits",      "-99999999999999999999", std::nullopt, "is outside -2147483648 to 2147483647"},
};
// clang-format on

class Network_File_Number : public ::testing::TestWithParam<Number_Case> {};

// The second of two nodes, on the file's third line, so the error must find its element.
TEST_P(Network_File_Number, IsReadByTheOneRuleOrRefusedWithItsPlace) {
    // The bad number is in the second node while the first one is valid. That shows two things:
    // the error counts nodes from 1 and names "Nodo 2", and the valid first node is not handed out
    // beside an error.
    const Number_Case& c = GetParam();
    const QByteArray file = QByteArray("<M-Bus_Network>\n"
                                       "  <Nodo Descrizione=\"A\" ID_Primary=\"7\"/>\n"
                                       "  <Nodo Descrizione=\"B\" ID_Primary=\"") +
                            c.text + "\"/>\n</M-Bus_Network>\n";
    QTemporaryDir dir;
    const QString path = dir.filePath("M_Bus.xml");
    write_file(path, file);
    const project::Network_Read read = project::read_network(path, 3);
    if (!c.value) {
        ASSERT_TRUE(read.error.has_value());
        EXPECT_TRUE(read.nodes.empty());
        EXPECT_EQ(read.error->file, path);
        EXPECT_EQ(read.error->line, 3);
        EXPECT_EQ(read.error->column, 4); // the element's name, after "  <"
        EXPECT_EQ(read.error->element.english(), "Nodo 2");
        EXPECT_EQ(read.error->attribute, "ID_Primary");
        // The message quotes the text exactly as the file has it, blanks included, so "31 " shows
        // its trailing blank and the cause can be seen.
        EXPECT_EQ(read.error->message.english(),
                  QStringLiteral("\"%1\" %2").arg(QString::fromLatin1(c.text), c.refusal));
        EXPECT_EQ(read_file(path), file); // reading never touches the file
        // Nothing below applies to a refused number, and c.value must not be dereferenced when it
        // is empty.
        return;
    }
    ASSERT_FALSE(read.error.has_value()) << read.error->english_text().toStdString();
    ASSERT_EQ(read.nodes.size(), 2u);
    EXPECT_EQ(read.nodes[1].Node_ID_Primary, *c.value);
    // Numbers are written back in decimal.
    const QByteArray written = project::network_bytes(read.nodes, 3);
    // The notation is not kept for numeric fields: "x1F" and " 31" both come back as
    // ID_Primary="31". Enable_Node and ID_Secondary are missing from the input and are written
    // with their defaults, 1 for both.
    const QByteArray expected = "<Nodo Enable_Node=\"1\" ID_Primary=\"" +
                                QByteArray::number(*c.value) +
                                "\" ID_Secondary=\"1\" Descrizione=\"B\" ";
    EXPECT_TRUE(written.contains(expected)) << written.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Table, Network_File_Number, ::testing::ValuesIn(number_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// Separates two kinds of gap. A missing attribute takes a default that need not be 0: a node is
// enabled, its addresses and a variable's position are 1. An attribute that is there but is not
// "1" switches a variable's flag off, as Enable="true" does here.
TEST(Network_File, MissingAttributesAndFlagsOtherThanOneTakeTheirDefaults) {
    // clang-format off
    const QByteArray file =
        R"(<M-Bus_Network>)"
        R"(<Nodo Descrizione=""><Variabile Desc="" Type="0" Fun_Field="0" Dim="0"/></Nodo>)"
        R"(<Nodo Descrizione="x" Enable_Node="no">)"
        R"(<Variabile Desc="y" Type=" 20" Fun_Field="0x1" Dim="$7" Enable="true" Scale="yes" )"
        R"(StoNumber="-1"/>)"
        R"(<Variabile Desc="z" Type="1" Fun_Field="1" Dim="1" Enable="1" Scale="1" BCDtoINT="1" )"
        R"(TP_Mod_Regs="1" ForceInteger32="1" StoNumber="0xFFFFFFFF" Length="-3"/>)"
        R"(</Nodo>)"
        R"(<Nodo Descrizione="off" Enable_Node="0"/>)"
        R"(</M-Bus_Network>)";
    // clang-format on
    const project::Network_Read read = project::read_network_bytes(file, "M_Bus.xml", 4);
    ASSERT_FALSE(read.error.has_value()) << read.error->english_text().toStdString();
    // The three nodes differ in Enable_Node: missing, "no" and "0".
    ASSERT_EQ(read.nodes.size(), 3u);

    TNodo first;
    first.Enable = true; // no Enable_Node
    first.Node_ID_Primary = 1;
    first.Node_ID_Secondary = 1;
    first.MBus_Type = 1;
    first.Image.Frames = 250;  // the images' count for a node without Cut_After
    TVariabile first_variable; // no Enable: disabled
    first_variable.Position = 1;
    first.Var_List = {first_variable};
    EXPECT_EQ(read.nodes[0], first);

    // The copy brings Enable = true along, and rightly so: "no" holds no number and leaves the
    // node enabled like a missing attribute, whereas the "0" of the third node disables it. The
    // addresses and the frame count are defaults here too.
    TNodo second = first;
    second.Description = "x";
    TVariabile y;
    y.Description = "y";
    // Type=" 20" has a leading blank, Fun_Field="0x1" and Dim="$7" are hexadecimal; all three
    // follow the one number rule.
    y.Type_Of_Data = 20;
    y.Function_Field = 1;
    y.Dimension = 7;
    y.Position = 1;
    // What the editor does not keep, the images read by their own rules.
    y.Image.Scale_Not_A_Number = QStringLiteral("yes");
    // StoNumber="-1" lies outside the field, which stays at 0. Its low 32 bits are all ones, and
    // since that differs from the field it is kept in Image.
    y.Image.Storage_Number = 0xFFFFFFFFu;
    TVariabile z;
    z.Enable = true;
    z.Description = "z";
    z.Type_Of_Data = 1;
    z.Function_Field = 1;
    z.Dimension = 1;
    z.Scale = true;
    z.BCDtoINT = true;
    z.TP_Mod_Regs = true;
    z.ForceInteger32 = true;
    // The same bits as in y, but written as 0xFFFFFFFF. That fits the field, so the field takes it
    // and Image stays empty.
    z.Storage_Number = 4294967295u;
    // Length has no lower bound at 0 in the reader; code that uses it must be ready for a negative
    // number.
    z.Length = -3;
    z.Position = 1;
    second.Var_List = {y, z};
    EXPECT_EQ(read.nodes[1], second);

    EXPECT_FALSE(read.nodes[2].Enable);
}

// Cut_After and Position are clamped to 0 to 249 and 0 to 255 instead of being refused, unlike the
// 8-bit attributes in bad_cases. A refusal would turn away files that the scan itself wrote.
TEST(Network_File, CountsTheScanWritesUncheckedAreHeldToTheirRanges) {
    // A frame limit typed as 0 is written as -1, one of 500 as 499; a meter's 300th record
    // has the position 300.
    // clang-format off
    const struct { const char* cut_after; const char* position; int node_cut_after; int variable_position; } cases[] = {
        {"-1",  "300", 0,   255},
        {"499", "256", 249, 255},
        {"250", "0",   249, 0},
        {"249", "-5",  249, 0},
        {"x2",  "x1F", 2,   31},
        // Past 64 bits a count is still a number, held to its range like any other.
        {"99999999999999999999", "-99999999999999999999", 249, 0},
    };
    // clang-format on
    for (const auto& c : cases) {
        const QByteArray file = QByteArray(R"(<M-Bus_Network><Nodo Descrizione="n" Cut_After=")") +
                                c.cut_after + R"("><Variabile Desc="v" Type="0" Fun_Field="0" )" +
                                R"(Dim="0" Position=")" + c.position +
                                R"("/></Nodo></M-Bus_Network>)";
        // Each file must be accepted. The pair "x2" and "x1F" shows that a count in hexadecimal is
        // converted before it is clamped, giving 2 and 31.
        const project::Network_Read read = project::read_network_bytes(file, "M_Bus.xml", 2);
        ASSERT_FALSE(read.error.has_value()) << read.error->english_text().toStdString();
        EXPECT_EQ(read.nodes[0].Cut_After, c.node_cut_after) << c.cut_after;
        EXPECT_EQ(read.nodes[0].Var_List[0].Position, c.variable_position) << c.position;
    }
}

// What the fields cannot hold and the converters' images read by rules of their own is
// kept beside them, and only then: a file the editor wrote holds none of it.
TEST(Network_File, KeepsWhatTheImagesReadBeyondTheFields) {
    // One node with one variable per case. The attribute texts are pasted into the file, and the
    // two Image structs are what must be kept beside the fields. An empty {} says that the fields
    // hold all there is, which is the usual case.
    struct Case {
        const char* node;     // attributes of the node, after its description
        const char* variable; // attributes of its one variable, after Desc, Type, Fun_Field, Dim
        int type;
        project::Node_Image_Reading node_image;
        project::Variable_Image_Reading variable_image;
    };
    using V = project::Variable_Image_Reading;
    using N = project::Node_Image_Reading;
    // Almost every case leaves Cut_After out, so almost every expected node carries this count.
    // Cut_After="3" in the first case fits its field and leaves Frames empty.
    const std::optional<std::uint8_t> F = 250; // frames of a node without Cut_After
    // clang-format off
    const Case cases[] = {
        {R"(Enable_Node="1" Cut_After="3")", R"(SWAP="1" BCDtoINT="1" Position="7")", 2, {}, {}},
        {R"(Enable_Node="2")",   "", 3, {.Enable_Node_Not_One = true, .Frames = F}, {}},
        {R"(Enable_Node="00")",  "", 3, {.Enable_Node_Not_One = true, .Frames = F}, {}},
        {R"(Enable_Node="on")",  "", 3, {.Frames = F}, {}},
        {R"(ID="4294967301")",   "", 1, {.Wide_ID = 5u, .Frames = F}, {}},
        {R"(ID="-1")",           "", 1, {.Frames = F}, {}},
        {"",                     "", 1, {.Frames = F}, {}},
        {R"(Cut_After="-1")",    "", 1, {.Frames = std::uint8_t(0)}, {}},
        {R"(Cut_After="300")",   "", 1, {.Frames = std::uint8_t(45)}, {}},
        {R"(MBus_Type="0")",     "", 6, {.Frames = F, .MBus_Type_Not_One = true}, {}},
        {R"(MBus_Type="w")",     "", 6, {.Frames = F}, {}},
        {R"(MBus_Type="0")",     "", 5, {.Frames = F}, {}}, // a wireless meter in its own field
        {"", R"(StoNumber="-2")",         1, {.Frames = F}, {.Storage_Number = 0xFFFFFFFEu}},
        {"", R"(BCDtoINT="2" TP_Mod_Regs="0x1")", 3, {.Frames = F}, {.BCDtoINT = std::uint8_t(2), .TP_Mod_Regs = std::uint8_t(1)}},
        {"", R"(SWAP="01")",              2, {.Frames = F}, {.SWAP_Not_One = true}},
        {"", R"(Position="-1")",          2, {.Frames = F}, {.Position = std::uint8_t(255)}},
        {"", R"(Scale="on")",             6, {.Frames = F}, {.Scale_Not_A_Number = QStringLiteral("on")}},
        {"", R"(Scale="0")",              6, {.Frames = F}, {}},
    };
    // clang-format on
    for (const Case& c : cases) {
        // Kept numbers are cut to a width. ID="4294967301" is 2^32 + 5 and leaves 5.
        // Cut_After="300" leaves 45, which is 301 less 256, and "-1" leaves 0, which is -1 plus 1.
        // Position="-1" leaves 255, its low 8 bits. StoNumber="-2" leaves 0xFFFFFFFE.
        const QByteArray file = QByteArray(R"(<M-Bus_Network><Nodo Descrizione="n" )") + c.node +
                                R"(><Variabile Desc="v" Type="0" Fun_Field="0" Dim="0" )" +
                                c.variable + R"(/></Nodo></M-Bus_Network>)";
        const project::Network_Read read = project::read_network_bytes(file, "M_Bus.xml", c.type);
        ASSERT_FALSE(read.error.has_value()) << read.error->english_text().toStdString();
        // Whether something is kept can depend on the type: MBus_Type="0" is recorded for type 6,
        // which reads the node as wired, but not for type 5, whose own field holds the 0.
        EXPECT_TRUE(read.nodes[0].Image == c.node_image) << file.toStdString();
        EXPECT_TRUE(read.nodes[0].Var_List[0].Image == c.variable_image) << file.toStdString();
        // Written back, the file says what the fields say, and nothing more.
        const Node_List again = project::read_network_bytes(
                                    project::network_bytes(read.nodes, c.type), "M_Bus.xml", c.type)
                                    .nodes;
        ASSERT_EQ(again.size(), 1u);
        // Frames is gone as well. The writer puts out every attribute of the type, Cut_After
        // included, so the count for a missing attribute no longer applies. Saving in the editor
        // thus changes what the images would read from the original file.
        EXPECT_TRUE(again[0].Image == N{}) << file.toStdString();
        EXPECT_TRUE(again[0].Var_List[0].Image == V{}) << file.toStdString();
    }
}

// A storage number is read in 64 bits, as the scan writes it, signed or unsigned: the
// field takes 0 to 4294967295, the images the low 32 bits of any other number; one beyond
// 64 bits either way is refused with that range and its place.
TEST(Network_File, StorageNumberIsReadIn64Bits) {
    // The image value is expected only where the low 32 bits differ from the field. 2^63 + 2^32 +
    // 2 leaves 2, which differs from the field's 0 and is kept; -2^63 and 2^63 both leave 0, so
    // nothing is kept although the field could not take the number.
    struct Case {
        const char* text;
        std::uint32_t field;
        std::optional<std::uint32_t> image; // only where it differs from the field
        bool refused;
    };
    // clang-format off
    const Case cases[] = {
        {"4294967295",            0xFFFFFFFFu, std::nullopt, false},
        {"9223372036854775807",   0,           0xFFFFFFFFu,  false}, // 2^63 - 1
        {"-9223372036854775808",  0,           std::nullopt, false}, // -2^63: low bits 0
        {"9223372036854775808",   0,           std::nullopt, false}, // 2^63: low bits 0
        {"9223372041149743106",   0,           2u,           false}, // 2^63 + 2^32 + 2
        {"18446744073709551615",  0,           0xFFFFFFFFu,  false}, // 2^64 - 1
        {"0xFFFFFFFFFFFFFFFF",    0,           0xFFFFFFFFu,  false},
        {"$FFFFFFFF00000007",     0,           7u,           false},
        {"-9223372036854775809",  0,           std::nullopt, true},
        {"18446744073709551616",  0,           std::nullopt, true},  // 2^64
        {"0x10000000000000000",   0,           std::nullopt, true},
        {"-18446744073709551615", 0,           std::nullopt, true},
        {"99999999999999999999",  0,           std::nullopt, true},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const QByteArray file =
            QByteArray(R"(<M-Bus_Network><Nodo Descrizione="n"><Variabile Desc="v" Type="0" )") +
            R"(Fun_Field="0" Dim="0" StoNumber=")" + c.text + R"("/></Nodo></M-Bus_Network>)";
        const project::Network_Read read = project::read_network_bytes(file, "M_Bus.xml", 1);
        // The two bounds are not symmetric: positive numbers go up to 2^64 - 1, negative ones only
        // down to -2^63. That is why 18446744073709551615 is read while the same digits with a
        // minus sign are refused.
        if (c.refused) {
            ASSERT_TRUE(read.error.has_value());
            EXPECT_TRUE(read.nodes.empty());
            // The variable is named together with its node, both counted from 1.
            EXPECT_EQ(read.error->element.english(), QStringLiteral("Variabile 1 of Nodo 1"));
            EXPECT_EQ(read.error->attribute, QStringLiteral("StoNumber"));
            EXPECT_EQ(read.error->message.english(),
                      QStringLiteral("\"%1\" is outside -9223372036854775808 to "
                                     "18446744073709551615")
                          .arg(QLatin1String(c.text)));
            continue;
        }
        ASSERT_FALSE(read.error.has_value()) << read.error->english_text().toStdString();
        // at() throws on an empty list, which GoogleTest reports as a failure of this test;
        // operator[] would be undefined there.
        const TVariabile& v = read.nodes.at(0).Var_List.at(0);
        EXPECT_EQ(v.Storage_Number, c.field);
        EXPECT_EQ(v.Image.Storage_Number, c.image);
    }
}

// The place in the tree decides what an element is: children of the root are nodes and their
// children are variables, whatever they are called. The XML declaration, comments and loose text
// in between must not be counted, or the second node would be misplaced.
TEST(Network_File, ElementNamesAreNotCheckedAndOtherNodesAreSkipped) {
    const QByteArray file = "<?xml version=\"1.0\"?><!-- a --><Net>text<N Descrizione=\"a\">"
                            "<!-- b --><V Desc=\"v\" Type=\"1\" Fun_Field=\"0\" Dim=\"0\"/>"
                            "</N><N Descrizione=\"b\"/></Net><!--SW_VERSION = 3.007-->";
    const project::Network_Read read = project::read_network_bytes(file, "M_Bus.xml", 3);
    ASSERT_FALSE(read.error.has_value()) << read.error->english_text().toStdString();
    ASSERT_EQ(read.nodes.size(), 2u);
    EXPECT_EQ(read.nodes[0].Description, "a");
    ASSERT_EQ(read.nodes[0].Var_List.size(), 1u);
    EXPECT_EQ(read.nodes[0].Var_List[0].Type_Of_Data, 1);
    EXPECT_EQ(read.nodes[1].Description, "b");
}

// Key bytes are checked only when a node is both wireless and encrypted. The first node here is
// wireless without encryption, the second encrypted but wired, so "zz" passes in both.
TEST(Network_File, KeyOfAnUnencryptedOrWiredNodeIsNotChecked) {
    const QByteArray file = R"(<M-Bus_Network>)"
                            R"(<Nodo Descrizione="a" MBus_Type="0" wMBus_En_Key="0" )"
                            R"(wMBus_Key_1="zz"/>)"
                            R"(<Nodo Descrizione="b" MBus_Type="1" wMBus_En_Key="1" )"
                            R"(wMBus_Key_1="zz"/>)"
                            R"(</M-Bus_Network>)";
    const project::Network_Read read = project::read_network_bytes(file, "M_Bus.xml", 5);
    ASSERT_FALSE(read.error.has_value()) << read.error->english_text().toStdString();
    ASSERT_EQ(read.nodes.size(), 2u);
    // The unchecked text is kept and not cleared, so it is still there if encryption is switched
    // on later.
    EXPECT_EQ(read.nodes[0].wMBus_Key[0], "zz");
}

// The file is a QByteArray and not a C string because the "binary" case starts with a zero byte,
// at which a C string would end. That case passes its length of 4 for the same reason.
struct Bad_Case {
    const char* name;
    QByteArray file;
    const char* element; // empty: the error has no element
    const char* attribute;
    const char* message; // part of the message
};

// Prints the name alone, since the file bytes of a case may be long or unprintable.
void PrintTo(const Bad_Case& c, std::ostream* os) {
    *os << c.name;
}

// A wireless converter type, so that every attribute is read.
// clang-format off
#define NODE_HEAD "<M-Bus_Network><Nodo Descrizione=\"n\" "
// Supplies Desc, so a case lists only the attributes that matter to it. The case without a Desc
// has to spell out its element.
#define VARIABLE(ATTRIBUTES) "<Variabile Desc=\"v\" " ATTRIBUTES "/>"
// K5 is the value of the fifth key, while K16 is a whole attribute, so a case can pass "" and
// leave the sixteenth key out altogether. MBus_Type 0 and wMBus_En_Key 1 are part of the macro
// because the keys are not checked without them.
#define ENCRYPTED_KEYS(K5, K16)                                                                    \
    "MBus_Type=\"0\" wMBus_En_Key=\"1\" wMBus_Key_1=\"1\" wMBus_Key_2=\"2\" wMBus_Key_3=\"3\" "    \
    "wMBus_Key_4=\"4\" wMBus_Key_5=\"" K5 "\" wMBus_Key_6=\"6\" wMBus_Key_7=\"7\" "                \
    "wMBus_Key_8=\"8\" wMBus_Key_9=\"9\" wMBus_Key_10=\"10\" wMBus_Key_11=\"11\" "                 \
    "wMBus_Key_12=\"12\" wMBus_Key_13=\"13\" wMBus_Key_14=\"14\" wMBus_Key_15=\"15\" " K16
// The first rows are not well-formed XML and expect neither element nor attribute; the others
// expect both. In "no_function" two variables have the same fault, and the first must be the one
// reported. A missing key counts as an empty text and is quoted as "", whereas a missing
// description, type, function or dimension is reported as a missing attribute.
const Bad_Case bad_cases[] = {
    {"empty",            "",                                     "", "", ""},
    {"not_xml",          "M-Bus network, nodes: 3",              "", "", ""},
    {"binary",           QByteArray("\x00\xFF\xFE<", 4),         "", "", ""},
    {"truncated",        NODE_HEAD "><Variabile Desc=\"v\" Type=\"0\" Fun", "", "", ""},
    {"unclosed",         NODE_HEAD "/>",                         "", "", ""},
    {"no_description",   "<M-Bus_Network><Nodo Descrizione=\"a\"/><Nodo ID=\"2\"/></M-Bus_Network>",
                         "Nodo 2", "Descrizione", "the attribute is missing"},
    {"no_desc",          NODE_HEAD "><Variabile Type=\"0\" Fun_Field=\"0\" Dim=\"0\"/></Nodo></M-Bus_Network>",
                         "Variabile 1 of Nodo 1", "Desc", "the attribute is missing"},
    {"type_not_number",  NODE_HEAD ">" VARIABLE("Type=\"abc\" Fun_Field=\"0\" Dim=\"0\"") "</Nodo></M-Bus_Network>",
                         "Variabile 1 of Nodo 1", "Type", "\"abc\" is not a number"},
    {"no_function",      NODE_HEAD ">" VARIABLE("Type=\"1\" Dim=\"0\"") VARIABLE("Type=\"1\" Dim=\"0\"") "</Nodo></M-Bus_Network>",
                         "Variabile 1 of Nodo 1", "Fun_Field", "the attribute is missing"},
    {"dim_not_number",   NODE_HEAD ">" VARIABLE("Type=\"1\" Fun_Field=\"0\" Dim=\"2.5\"") "</Nodo></M-Bus_Network>",
                         "Variabile 1 of Nodo 1", "Dim", "\"2.5\" is not a number"},
    {"ident_num_256",    NODE_HEAD "Ident_Num=\"256\"/></M-Bus_Network>",
                         "Nodo 1", "Ident_Num", "\"256\" is outside 0 to 255"},
    {"id_type_huge",     NODE_HEAD "Node_ID_Type=\"99999999999\"/></M-Bus_Network>",
                         "Nodo 1", "Node_ID_Type", "outside 0 to 255"},
    {"node_state_minus", NODE_HEAD "Node_State=\"-1\"/></M-Bus_Network>",
                         "Nodo 1", "Node_State", "outside 0 to 255"},
    {"rssi_256",         NODE_HEAD "wMBus_RSSI=\"0x100\"/></M-Bus_Network>",
                         "Nodo 1", "wMBus_RSSI", "outside 0 to 255"},
    {"swap_300",         NODE_HEAD ">" VARIABLE("Type=\"1\" Fun_Field=\"0\" Dim=\"0\" SWAP=\"300\"") "</Nodo></M-Bus_Network>",
                         "Variabile 1 of Nodo 1", "SWAP", "outside 0 to 255"},
    {"vife_minus",       NODE_HEAD ">" VARIABLE("Type=\"1\" Fun_Field=\"0\" Dim=\"0\" VIFE=\"-1\"") "</Nodo></M-Bus_Network>",
                         "Variabile 1 of Nodo 1", "VIFE", "outside 0 to 255"},
    {"key_above_byte",   NODE_HEAD ENCRYPTED_KEYS("256", "wMBus_Key_16=\"16\"") "/></M-Bus_Network>",
                         "Nodo 1", "wMBus_Key_5", "\"256\" is not a key byte from 0 to 255"},
    {"key_not_number",   NODE_HEAD ENCRYPTED_KEYS("0x1G", "wMBus_Key_16=\"16\"") "/></M-Bus_Network>",
                         "Nodo 1", "wMBus_Key_5", "not a key byte"},
    {"key_missing",      NODE_HEAD ENCRYPTED_KEYS("5", "") "/></M-Bus_Network>",
                         "Nodo 1", "wMBus_Key_16", "\"\" is not a key byte"},
    // A number outside its field's range is refused with the range.
    {"primary_past_32_bits", NODE_HEAD "ID_Primary=\"4294967296\"/></M-Bus_Network>",
                         "Nodo 1", "ID_Primary", "\"4294967296\" is outside -2147483648 to 2147483647"},
    {"dim_past_32_bits", NODE_HEAD ">" VARIABLE("Type=\"1\" Fun_Field=\"0\" Dim=\"-0x80000001\"") "</Nodo></M-Bus_Network>",
                         "Variabile 1 of Nodo 1", "Dim", "\"-0x80000001\" is outside -2147483648 to 2147483647"},
    {"vife_past_64_bits",NODE_HEAD ">" VARIABLE("Type=\"1\" Fun_Field=\"0\" Dim=\"0\" VIFE=\"99999999999999999999\"") "</Nodo></M-Bus_Network>",
                         "Variabile 1 of Nodo 1", "VIFE", "\"99999999999999999999\" is outside 0 to 255"},
    // A number attribute that is there but holds no number is refused, whatever its field.
    {"secondary_text",   NODE_HEAD "ID_Secondary=\"abc\"/></M-Bus_Network>",
                         "Nodo 1", "ID_Secondary", "\"abc\" is not a number"},
    {"swap_fraction",    NODE_HEAD "Swap_IN=\"1.5\"/></M-Bus_Network>",
                         "Nodo 1", "Swap_IN", "\"1.5\" is not a number"},
    {"node_state_word",  NODE_HEAD "Node_State=\"on\"/></M-Bus_Network>",
                         "Nodo 1", "Node_State", "\"on\" is not a number"},
    {"cut_after_empty",  NODE_HEAD "Cut_After=\"\"/></M-Bus_Network>",
                         "Nodo 1", "Cut_After", "\"\" is not a number"},
    {"mbus_type_letter", NODE_HEAD "MBus_Type=\"w\"/></M-Bus_Network>",
                         "Nodo 1", "MBus_Type", "\"w\" is not a number"},
    {"en_key_prefix",    NODE_HEAD "wMBus_En_Key=\"0x\"/></M-Bus_Network>",
                         "Nodo 1", "wMBus_En_Key", "\"0x\" is not a number"},
    {"unit_letter",      NODE_HEAD ">" VARIABLE("Type=\"1\" Fun_Field=\"0\" Dim=\"0\" Unit=\"u\"") "</Nodo></M-Bus_Network>",
                         "Variabile 1 of Nodo 1", "Unit", "\"u\" is not a number"},
    {"storage_text",     NODE_HEAD ">" VARIABLE("Type=\"1\" Fun_Field=\"0\" Dim=\"0\" StoNumber=\"s\"") "</Nodo></M-Bus_Network>",
                         "Variabile 1 of Nodo 1", "StoNumber", "\"s\" is not a number"},
    {"tariff_hex_digits",NODE_HEAD ">" VARIABLE("Type=\"1\" Fun_Field=\"0\" Dim=\"0\" Tariff=\"1F\"") "</Nodo></M-Bus_Network>",
                         "Variabile 1 of Nodo 1", "Tariff", "\"1F\" is not a number"},
    {"vife_empty",       NODE_HEAD ">" VARIABLE("Type=\"1\" Fun_Field=\"0\" Dim=\"0\" VIFE=\"\"") "</Nodo></M-Bus_Network>",
                         "Variabile 1 of Nodo 1", "VIFE", "\"\" is not a number"},
    {"swap_letter",      NODE_HEAD ">" VARIABLE("Type=\"1\" Fun_Field=\"0\" Dim=\"0\" SWAP=\"s\"") "</Nodo></M-Bus_Network>",
                         "Variabile 1 of Nodo 1", "SWAP", "\"s\" is not a number"},
    {"length_trailing",  NODE_HEAD ">" VARIABLE("Type=\"1\" Fun_Field=\"0\" Dim=\"7\" Length=\"4 \"") "</Nodo></M-Bus_Network>",
                         "Variabile 1 of Nodo 1", "Length", "\"4 \" is not a number"},
    {"position_letter",  NODE_HEAD ">" VARIABLE("Type=\"1\" Fun_Field=\"0\" Dim=\"0\" Position=\"p\"") "</Nodo></M-Bus_Network>",
                         "Variabile 1 of Nodo 1", "Position", "\"p\" is not a number"},
};
// clang-format on

class Network_File_Bad_Input : public ::testing::TestWithParam<Bad_Case> {};

// Runs all faults through the file reader, so the path has to appear in the error as well as in
// the text shown to the user.
TEST_P(Network_File_Bad_Input, IsRefusedNamingFileNodeAndAttribute) {
    const Bad_Case& c = GetParam();
    QTemporaryDir dir;
    const QString path = dir.filePath("M_Bus.xml");
    write_file(path, c.file);
    const project::Network_Read read = project::read_network(path, 4);
    ASSERT_TRUE(read.error.has_value());
    EXPECT_TRUE(read.nodes.empty()); // nothing of what was read before the fault
    EXPECT_EQ(read.error->file, path);
    EXPECT_EQ(read.error->element.english(), QString(c.element));
    EXPECT_EQ(read.error->attribute, QString(c.attribute));
    // Holds for any message when the case gives "", as the rows with broken XML do, because every
    // text contains the empty one.
    EXPECT_TRUE(read.error->message.english().contains(c.message))
        << read.error->message.english().toStdString();
    // Covers the rows for which the check above says nothing: there must be some message even
    // where its wording is left open.
    EXPECT_FALSE(read.error->message.english().isEmpty());
    EXPECT_TRUE(read.error->english_text().contains(path));
}

// The case names serve as test names, so a new row needs a unique name of letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Cases, Network_File_Bad_Input, ::testing::ValuesIn(bad_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// Builds a network of the smallest nodes and variables the reader accepts, with just the
// attributes that must be present, so that only the counts matter. With 0 variables each node is
// still written with a start and an end tag.
QByteArray nodes_file(int nodes, int variables_per_node) {
    QByteArray file = "<M-Bus_Network>";
    for (int n = 0; n < nodes; ++n) {
        file += "<Nodo Descrizione=\"n\">";
        for (int v = 0; v < variables_per_node; ++v)
            file += R"(<Variabile Desc="v" Type="0" Fun_Field="0" Dim="0"/>)";
        file += "</Nodo>";
    }
    return file + "</M-Bus_Network>";
}

// 1000 nodes with 20 variables each make 20000 variables, so the first file meets both limits
// exactly and must still be read.
TEST(Network_File, NodesAndVariablesAreTakenUpToTheirLimits) {
    const project::Network_Read most =
        project::read_network_bytes(nodes_file(project::max_network_nodes, 20), "M_Bus.xml", 3);
    ASSERT_FALSE(most.error.has_value()) << most.error->english_text().toStdString();
    EXPECT_EQ(most.nodes.size(), 1000u);
    EXPECT_EQ(most.nodes.back().Var_List.size(), 20u);

    // The nodes are empty here, so it is the node limit that refuses the file and not the one for
    // variables. The error names the root element, as the count belongs to the whole network.
    const project::Network_Read too_many_nodes =
        project::read_network_bytes(nodes_file(1001, 0), "M_Bus.xml", 3);
    ASSERT_TRUE(too_many_nodes.error.has_value());
    EXPECT_TRUE(too_many_nodes.nodes.empty());
    EXPECT_EQ(too_many_nodes.error->element.english(), "M-Bus_Network");
    EXPECT_TRUE(too_many_nodes.error->message.english().contains("1001 nodes"))
        << too_many_nodes.error->message.english().toStdString();

    // The variable limit counts over the whole network and not per node. With 21 in each, 952
    // nodes hold 19992 variables, so the ninth variable of node 953 is number 20001 and the one
    // refused.
    const project::Network_Read too_many_variables =
        project::read_network_bytes(nodes_file(1000, 21), "M_Bus.xml", 3);
    ASSERT_TRUE(too_many_variables.error.has_value());
    EXPECT_TRUE(too_many_variables.nodes.empty());
    EXPECT_EQ(too_many_variables.error->element.english(),
              "Variabile 9 of Nodo 953"); // the 20001st
    EXPECT_TRUE(too_many_variables.error->message.english().contains("20000 variables"));
}

// The network written here holds the key bytes of an encrypted meter, so neither the group nor
// other users may get any access, while the owner must still be able to read it.
TEST(Network_File, WrittenFileIsReadableByItsOwnerOnly) {
    QTemporaryDir dir;
    const QString path = dir.filePath("M_Bus.xml");
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                            QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                            QFileDevice::WriteOther | QFileDevice::ExeOther;

    ASSERT_FALSE(project::write_network(path, network_of_the_files(4), 4).has_value());
    // Masking leaves only the bits of group and others; comparing with an empty set requires all
    // six of them to be off.
    EXPECT_EQ(QFile::permissions(path) & others, QFileDevice::Permissions());
    EXPECT_TRUE(QFile::permissions(path) & QFileDevice::ReadOwner);

    // Also over a file that everyone could read.
    ASSERT_TRUE(QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ReadOther |
                                                QFileDevice::ReadGroup));
    // Writing must narrow the rights of a file that is already there and not take them over. The
    // network is empty this time, so the rights cannot depend on whether there is a key to
    // protect.
    ASSERT_FALSE(project::write_network(path, {}, 4).has_value());
    EXPECT_EQ(QFile::permissions(path) & others, QFileDevice::Permissions());
    EXPECT_EQ(read_file(path), "<M-Bus_Network/><!--SW_VERSION = 1.001-->");
}

// A folder of the same name cannot be replaced by the file, which makes the write fail without any
// change to access rights.
TEST(Network_File, FailedWriteNamesTheFileAndLeavesTheFolderAsItWas) {
    QTemporaryDir dir;
    const QString path = dir.filePath("M_Bus.xml");
    ASSERT_TRUE(QDir(dir.path()).mkdir("M_Bus.xml")); // a folder where the file should be
    const auto error = project::write_network(path, network_of_the_files(3), 3);
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->file, path);
    EXPECT_TRUE(QFileInfo(path).isDir());
    // The folder must hold the one entry made above and nothing else, so a helper file created on
    // the way to a safe replacement would have to be gone too.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
              QStringList{"M_Bus.xml"});
}

// An import reads the chosen file and, if it reads for the type, puts it in place of the target.
// The folder is declared first because both paths are made from it. The old content is a valid
// network, so a test can tell an untouched target from a replaced one.
class Network_Import : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString target = dir.filePath("M_Bus.xml");
    QString chosen = dir.filePath("other.xml");
    const QByteArray old = WIRED_FILE("3.007");
};

// The target takes over what the chosen file says and is not written anew from the nodes;
// network_bytes would have dropped ModReg.
TEST_F(Network_Import, ReplacesTheNetworkWithAFileThatReads) {
    write_file(target, old);
    write_file(chosen, scan_file);
    ASSERT_FALSE(project::import_network(chosen, target, 5).has_value());

    const QByteArray copied = read_file(target);
    EXPECT_TRUE(copied.contains(R"(ModReg="3")")); // kept though the editor ignores it
    const project::Network_Read read = project::read_network(target, 5);
    ASSERT_FALSE(read.error.has_value());
    // Reading the target must give the same nodes as reading the scan file directly.
    EXPECT_EQ(read.nodes, network_of_the_scan_file());
    // The imported network carries a meter's key, so the narrow rights of a written network hold
    // for an imported one as well.
    EXPECT_FALSE(QFile::permissions(target) & (QFileDevice::ReadOther | QFileDevice::ReadGroup));
    EXPECT_EQ(read_file(chosen), scan_file); // the chosen file is not touched
}

// The loop takes a file cut short, a number out of range, a word for a number and a node without
// its description. In each case the error must name the chosen file, the one the user has to look
// at, and not the target.
TEST_F(Network_Import, LeavesTheNetworkAsItWasWhenTheChosenFileDoesNotRead) {
    write_file(target, old);
    for (const QByteArray& bad : {QByteArray("<M-Bus_Network><Nodo"),
                                  QByteArray(NODE_HEAD "Node_State=\"300\"/></M-Bus_Network>"),
                                  QByteArray(NODE_HEAD "Swap_IN=\"yes\"/></M-Bus_Network>"),
                                  QByteArray("<M-Bus_Network><Nodo/></M-Bus_Network>")}) {
        write_file(chosen, bad);
        const auto error = project::import_network(chosen, target, 3);
        ASSERT_TRUE(error.has_value()) << bad.toStdString();
        EXPECT_EQ(error->file, chosen);
        EXPECT_EQ(read_file(target), old);
    }
    // A file that does not exist is an error here, although read_network takes a missing file for
    // an empty network. Without that difference a wrong path would replace the project's network
    // with an empty one.
    const auto missing = project::import_network(dir.filePath("none.xml"), target, 3);
    ASSERT_TRUE(missing.has_value());
    EXPECT_EQ(read_file(target), old);
}

// The fault lies in a character reference and not in the markup, so it shows only when the
// reference is resolved.
TEST_F(Network_Import, AFileHoldingACharacterXmlCannotCarryIsNotCopied) {
    write_file(target, old);
    // "&#1;" is no character XML 1.0 allows, not even as a reference.
    write_file(chosen, R"(<M-Bus_Network><Nodo Descrizione="a&#1;"/></M-Bus_Network>)");
    const auto error = project::import_network(chosen, target, 3);
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->file, chosen);
    EXPECT_EQ(read_file(target), old);
}

// Source and target are one file, so copying could destroy what it reads from. The call has to
// succeed without writing.
TEST_F(Network_Import, ChoosingTheNetworkFileItselfCopiesNothing) {
    // Indented, so that a rewrite would show.
    const QByteArray indented = "<M-Bus_Network>\n  <Nodo Descrizione=\"a\"/>\n</M-Bus_Network>\n";
    write_file(target, indented);
    ASSERT_FALSE(project::import_network(target, target, 3).has_value());
    // The same file under another spelling of its path; comparing the two path texts would not
    // recognise it.
    ASSERT_FALSE(project::import_network(dir.path() + "/./M_Bus.xml", target, 3).has_value());
    EXPECT_EQ(read_file(target), indented);
}

// Each type looks at its own element in the same file: type 1 at DN_NB_IN, types 2 and 4 at
// Eth_NumByte_OUT, type 3 at PROFI_NB_IN and type 5 at PROFINET_NB_OUT. So 0x20 gives 32 and $190
// gives 400. Type 5 alone takes up PROFINET_AUTO_CALC_BYTE, and type 6 reads nothing and keeps its
// defaults.
TEST(Byte_Budget_File, ReadsTheBudgetOfEachType) {
    QTemporaryDir dir;
    const QString all = dir.filePath("all.xml");
    write_file(all, "<Par_Gen><DN_NB_IN>100</DN_NB_IN><Eth_NumByte_OUT>0x20</Eth_NumByte_OUT>"
                    "<PROFI_NB_IN>200</PROFI_NB_IN><PROFINET_NB_OUT>$190</PROFINET_NB_OUT>"
                    "<Working_mode>1</Working_mode>"
                    "<PROFINET_AUTO_CALC_BYTE>1</PROFINET_AUTO_CALC_BYTE></Par_Gen>");
    // The same numbers as a pretty-printing tool lays them out.
    const QString pretty = dir.filePath("pretty.xml");
    write_file(pretty, "<Par_Gen>\n  <DN_NB_IN>\n    100\n  </DN_NB_IN>\n"
                       "  <Eth_NumByte_OUT> 0x20 </Eth_NumByte_OUT>\n"
                       "  <PROFI_NB_IN>\t200\t</PROFI_NB_IN>\n"
                       "  <PROFINET_NB_OUT>\r\n$190\r\n</PROFINET_NB_OUT>\n"
                       "  <Working_mode> 1 </Working_mode>\n"
                       "  <PROFINET_AUTO_CALC_BYTE>1</PROFINET_AUTO_CALC_BYTE>\n</Par_Gen>\n");
    const QString other = dir.filePath("other.xml");
    // Has no element with a byte count, so the count must stay at the type's default while the
    // working mode is still taken over. "true" is not "1" and leaves the flag off.
    write_file(other, "<Other><Working_mode>1</Working_mode>"
                      "<PROFINET_AUTO_CALC_BYTE>true</PROFINET_AUTO_CALC_BYTE></Other>");
    const QString mode_2 = dir.filePath("mode2.xml");
    write_file(mode_2, "<Par_Gen><Working_mode>2</Working_mode></Par_Gen>");
    const QString missing = dir.filePath("missing.xml");

    using project::Byte_Budget;
    // clang-format off
    const struct { int type; Byte_Budget all; Byte_Budget defaults; } cases[] = {
        {1, {1, 100, false}, {0, 455, false}},
        {2, {1, 32,  false}, {0, 496, false}},
        {3, {1, 200, false}, {0, 244, false}},
        {4, {1, 32,  false}, {0, 496, false}},
        {5, {1, 400, true},  {0, 496, false}},
        {6, {0, 496, false}, {0, 496, false}},
    };
    // clang-format on
    for (const auto& c : cases) {
        // Both layouts must give the same budget: blanks, tabs and line breaks around a number are
        // allowed in element text, whereas a trailing blank in a network attribute is refused.
        for (const QString& path : {all, pretty}) {
            const project::Budget_Read read = project::read_byte_budget(path, c.type);
            EXPECT_FALSE(read.error.has_value());
            EXPECT_EQ(read.budget, c.all) << "type " << c.type << " " << path.toStdString();
        }
        // A missing file is no error and gives the defaults of the type.
        const project::Budget_Read read = project::read_byte_budget(missing, c.type);
        EXPECT_FALSE(read.error.has_value());
        EXPECT_EQ(read.budget, c.defaults) << "type " << c.type;
        // The root's name is not looked at; a flag other than "1" is off.
        const Byte_Budget others{c.type == 6 ? 0 : 1, c.defaults.Num_Byte_Par_Gen, false};
        // Types 1 to 5 take the working mode 1 from this file; type 6 stays at 0.
        EXPECT_EQ(project::read_byte_budget(other, c.type).budget, others) << "type " << c.type;
        // A working mode outside the editor's list is refused, as the compile refuses it;
        // the converter type without a budget does not read it.
        const project::Budget_Read outside = project::read_byte_budget(mode_2, c.type);
        EXPECT_EQ(outside.error.has_value(), c.type != 6) << "type " << c.type;
        EXPECT_EQ(outside.budget, c.defaults) << "type " << c.type;
    }
}

// A budget or working mode outside the rule of its field refuses the file, with its place,
// as the compile refuses it; every default stays.
TEST(Byte_Budget_File, NumberThatIsNoNumberGivesTheDefaultsAndItsPlace) {
    QTemporaryDir dir;
    const QString path = dir.filePath("ParGen.xml");
    // clang-format off
    const struct { int type; const char* file; const char* element; int line; int column; const char* text; } cases[] = {
        {1, "<Par_Gen>\n <DN_NB_IN>x</DN_NB_IN></Par_Gen>",                 "DN_NB_IN",        2, 3, "\"x\" is not a number"},
        {2, "<Par_Gen><Eth_NumByte_OUT>1 2</Eth_NumByte_OUT></Par_Gen>",     "Eth_NumByte_OUT", 1, 11, "\"1 2\" is not a number"},
        {3, "<Par_Gen><PROFI_NB_IN/></Par_Gen>",                            "PROFI_NB_IN",     1, 11, "\"\" is not a number"},
        {5, "<Par_Gen><PROFINET_NB_OUT>4e2</PROFINET_NB_OUT></Par_Gen>",     "PROFINET_NB_OUT", 1, 11, "\"4e2\" is not a number"},
        {5, "<Par_Gen><Working_mode> one </Working_mode></Par_Gen>",         "Working_mode",    1, 11, "\" one \" is not a number"},
        // Outside the rule of the field, as the compile reads it.
        {3, "<Par_Gen><PROFI_NB_IN>300</PROFI_NB_IN></Par_Gen>",            "PROFI_NB_IN",     1, 11, "\"300\" is outside 1 to 244"},
        {3, "<Par_Gen><PROFI_NB_IN>0</PROFI_NB_IN></Par_Gen>",              "PROFI_NB_IN",     1, 11, "\"0\" is outside 1 to 244"},
        {5, "<Par_Gen><PROFINET_NB_OUT>0</PROFINET_NB_OUT></Par_Gen>",       "PROFINET_NB_OUT", 1, 11, "\"0\" is outside 1 to 1439"},
    };
    // clang-format on
    for (const auto& c : cases) {
        // The same path is written over for each case, so only the current text counts.
        write_file(path, c.file);
        const project::Budget_Read read = project::read_byte_budget(path, c.type);
        ASSERT_TRUE(read.error.has_value()) << c.file;
        EXPECT_EQ(read.error->file, path);
        EXPECT_EQ(read.error->element.english(), QString::fromLatin1(c.element));
        EXPECT_EQ(read.error->line, c.line) << c.file;
        EXPECT_EQ(read.error->column, c.column) << c.file;
        // Only the start is compared, so the message may go on after the range. The text is quoted
        // untrimmed, as " one " shows, although surrounding blanks are allowed around a valid
        // number.
        EXPECT_TRUE(read.error->message.english().startsWith(QString::fromLatin1(c.text)))
            << read.error->message.english().toStdString();
        // No file has this name, so the call gives the plain defaults of the type, whatever their
        // numbers are.
        const project::Budget_Read defaults = project::read_byte_budget(path + ".none", c.type);
        EXPECT_EQ(read.budget, defaults.budget) << c.file;
    }
}

// The root element is never closed, but DN_NB_IN stands complete before the fault. Its 100 must
// still not be used: the budget is the default 455, so a broken file is not half applied.
TEST(Byte_Budget_File, FileThatIsNotXmlGivesTheDefaultsAndItsError) {
    QTemporaryDir dir;
    const QString path = dir.filePath("ParGen.xml");
    write_file(path, "<Par_Gen><DN_NB_IN>100</DN_NB_IN>");
    const project::Budget_Read read = project::read_byte_budget(path, 1);
    ASSERT_TRUE(read.error.has_value());
    EXPECT_EQ(read.error->file, path);
    // The extra parentheses are needed because the preprocessor would otherwise split the macro's
    // arguments at the commas inside the braces.
    EXPECT_EQ(read.budget, (project::Byte_Budget{0, 455, false}));
}

class Network_Malformed : public ::testing::TestWithParam<test_support::Malformed_Xml> {};

// Refused whole with the place and cause of the fault, by the reader and by the import,
// which leaves the project's file as it was.
TEST_P(Network_Malformed, IsRefusedByTheReaderAndTheImport) {
    // The parameter describes the fault; its bytes are made here, and expect_refusal is given the
    // description together with the error and the path it should name.
    const test_support::Malformed_Xml& m = GetParam();
    QTemporaryDir dir;
    const QString chosen = dir.filePath("chosen.xml");
    const QString target = dir.filePath("M_Bus.xml");
    const QByteArray bytes = test_support::malformed_bytes(m);
    const QByteArray project_network =
        "<M-Bus_Network><Nodo Descrizione=\"Kept\"/></M-Bus_Network>";
    ASSERT_TRUE(test_support::write_file(chosen, bytes));
    ASSERT_TRUE(test_support::write_file(target, project_network));
    // Runs through all six types, since a file that is not proper XML must be refused the same way
    // whichever attributes a type would read.
    for (int type = 1; type <= 6; ++type) {
        const project::Network_Read read = project::read_network(chosen, type);
        test_support::expect_refusal(m, read.error, chosen);
        EXPECT_TRUE(read.nodes.empty());
        test_support::expect_refusal(m, project::import_network(chosen, target, type), chosen);
    }
    EXPECT_EQ(read_file(chosen), bytes);
    // Checked after all twelve attempts, so not one of the six imports may have touched the
    // project's network.
    EXPECT_EQ(read_file(target), project_network);
}

// The cases come from the shared list of malformed XML, so a fault added there is tried on the
// network reader and the import without a change here.
INSTANTIATE_TEST_SUITE_P(Network_File, Network_Malformed,
                         ::testing::ValuesIn(test_support::reader_malformed_xml()),
                         [](const auto& info) { return std::string(info.param.name); });

// A text that comes again, in the next node or variable or further on, reads as it
// stands, and so do texts that begin alike or differ in one character or only in how the
// file writes them; changing one afterwards leaves the others.
TEST(Network_File, RecurringAndAlikeTextsReadAsTheyStand) {
    // Both texts go into the XML unescaped, so that a case can choose how a character is written,
    // for example as &amp; or as &#38;.
    const auto var = [](const char* desc, const char* vif) {
        return QByteArray(R"(<Variabile Desc=")") + desc +
               R"(" Type="21" Fun_Field="0" Dim="0" VIF_ASCII=")" + vif + R"("/>)";
    };
    const auto node = [](const char* desc, const QByteArray& variables) {
        return QByteArray(R"(<Nodo Descrizione=")") + desc + R"(">)" + variables + "</Nodo>";
    };
    // The same text appears in several spellings: é as a reference and as two UTF-8 bytes, & as
    // &amp;, &#38; and &#x26;. "Heat", "Heat meter" and "Hoot" share a beginning or length. The
    // literal is split before "at" because "a" would otherwise count as a further digit of \xA9.
    const QByteArray file =
        "<M-Bus_Network>" +
        node("Heat", var("Heat", "He") + var("Heat meter", "Heat") + var("Heat meter", "Hoot")) +
        node("H&#xE9;at", var("Heat", "") + var("H&amp;t", "H&#38;t")) +
        node("H\xC3\xA9"
             "at",
             var("H&#x26;t", "H&amp;t") + var("Heat", "Heat")) +
        "</M-Bus_Network>";
    project::Network_Read read = project::read_network_bytes(file, "M_Bus.xml", 3);
    ASSERT_FALSE(read.error.has_value()) << read.error->english_text().toStdString();
    QStringList texts;
    // Lays each node out as one line, the description first and then "description, VIF" per
    // variable, so that a single comparison covers every text and its place.
    for (const TNodo& n : read.nodes) {
        QStringList row{n.Description};
        for (const TVariabile& v : n.Var_List)
            row << v.Description + ", " + v.VIF_ASCII;
        texts << row.join(" | ");
    }
    const QString heat = QString::fromUtf8("H\xC3\xA9"
                                           "at");
    EXPECT_EQ(texts,
              (QStringList{"Heat | Heat, He | Heat meter, Heat | Heat meter, Hoot",
                           heat + " | Heat,  | H&t, H&t", heat + " | H&t, H&t | Heat, Heat"}));
    // Each edit hits a text that occurs elsewhere too: "Heat meter" in the next variable, the
    // accented word in the second node and "H&t" in several fields. Should equal texts share
    // storage, a change to one must still not show in the others.
    read.nodes[0].Var_List[1].Description.append(u's');
    read.nodes[2].Description[0] = u'M';
    read.nodes[2].Var_List[0].VIF_ASCII.clear();
    EXPECT_EQ(read.nodes[0].Var_List[2].Description, "Heat meter");
    EXPECT_EQ(read.nodes[1].Description, heat);
    EXPECT_EQ(read.nodes[2].Var_List[0].Description, "H&t");
    // The clearing was in the third node; this equal text in the second must remain.
    EXPECT_EQ(read.nodes[1].Var_List[1].VIF_ASCII, "H&t");
}

// The largest network the reader takes, as the editor of a wireless model writes it: every
// node and variable, every number at its longest, every free text at 255 characters of
// two UTF-8 bytes each. It is read whole, within the file's limit.
TEST(Network_File, LargestNetworkIsWithinTheLimit) {
    // U+00E8 takes two bytes in UTF-8, so 255 characters give 510 bytes per text.
    const Node_List nodes = test_support::largest_network(QString(255, QChar(0x00E8)));
    const QByteArray bytes = project::network_bytes(nodes, 5);
    // Whoever raises a count limit, adds an attribute or allows longer texts has to check this:
    // otherwise the editor could save a network whose file is over the limit for its size.
    EXPECT_LT(bytes.size(), shell::MBus_File_Limits.bytes);
    const project::Network_Read read = project::read_network_bytes(bytes, "M_Bus.xml", 5);
    ASSERT_FALSE(read.error.has_value()) << read.error->english_text().toStdString();
    // Equality of the nodes shows that nothing was cut short on the way, neither texts nor
    // numbers.
    EXPECT_EQ(read.nodes, nodes);
}

// A description is read as long as an edit box holds it (32767 characters); one character
// more is refused at its place, so that no window is handed a text it cannot lay out.
TEST(Network_File, ValuesAsLongAsAnEditBoxHoldsAreRead) {
    const auto network = [](int length) {
        return "<M-Bus_Network>\n<Nodo Descrizione=\"" + QByteArray(length, 'd') +
               "\"/></M-Bus_Network>";
    };
    const project::Network_Read longest = project::read_network_bytes(network(32767), "f", 3);
    ASSERT_FALSE(longest.error.has_value()) << longest.error->english_text().toStdString();
    ASSERT_EQ(longest.nodes.size(), 1u);
    EXPECT_EQ(longest.nodes[0].Description, QString(32767, u'd'));

    // One character beyond the limit makes the reader refuse the file instead of shortening the
    // text, which would lose content without notice.
    const project::Network_Read over = project::read_network_bytes(network(32768), "f", 3);
    ASSERT_TRUE(over.error.has_value());
    EXPECT_EQ(over.error->line, 2);
    // `<Nodo Descrizione="` takes 19 columns; the 32768th character of the value is at fault.
    EXPECT_EQ(over.error->column, 19 + 32768);
    EXPECT_TRUE(over.error->message.english().contains("32767"))
        << over.error->english_text().toStdString();
    EXPECT_TRUE(over.nodes.empty());
}

} // namespace
