#include "scan/scan_results_file.h"

#include "compile_helpers.h"
#include "project/network_check.h"
#include "project/network_file.h"
#include "project/network_forms.h"
#include "support/english_words.h"
#include "support/malformed_xml.h"
#include "support/project_xml.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <pugixml.hpp>

using namespace scan;

namespace {

TVariable_MBus record(const char* type_text, std::uint16_t type, std::uint8_t dimension,
                      std::uint16_t function, std::uint16_t unit, std::int64_t storage,
                      std::uint16_t tariff) {
    TVariable_MBus r;
    r.Desc_Type_Data = QString::fromLatin1(type_text);
    r.type_data = type;
    r.dimension = dimension;
    r.function_fild = function;
    r.device = unit;
    r.storage_number = storage;
    r.tarif = tariff;
    r.Real_Wireless_Var = true;
    return r;
}

TVariable_MBus variable_length(std::int32_t nbyte, std::int64_t storage) {
    TVariable_MBus r = record("Energy", 0, 13, 0, 0, storage, 0);
    r.nbyte = nbyte;
    return r;
}

// Meter A at primary address 5: a 32-bit energy, a disabled 8-digit BCD volume, and a
// plain-text-VIF value of 4 bytes. Meter B, unchecked: variable-length values of 2 and
// 6 bytes and a 16-bit value.
std::vector<TSlave_MBus> wired_meters() {
    TSlave_MBus a;
    a.Primary_Addresss = 5;
    a.Secondary_Addresss = QStringLiteral("12345678");
    a.descManufacture = QStringLiteral("ABC");
    TVariable_MBus energy = record("Energy", 0, 4, 0, 0, 0, 0);
    energy.VIF_ASCII = QStringLiteral("left over"); // not a plain-text VIF: not written
    TVariable_MBus volume = record("Volume", 1, 12, 1, 1, 2, 3);
    volume.Is_BCD = true;
    volume.Enable = false;
    TVariable_MBus text = record("Plain text", 21, 13, 2, 0, 0, 0);
    text.VIF_ASCII = QStringLiteral("m3/h");
    text.nbyte = 4;
    a.List_Var = {energy, volume, text};

    TSlave_MBus b;
    b.Primary_Addresss = 7;
    b.Secondary_Addresss = QStringLiteral("00000042");
    b.descManufacture = QStringLiteral("XYZ");
    b.Enable = false;
    b.List_Var = {variable_length(2, 1), variable_length(6, 0), record("Energy", 0, 2, 3, 2, 5, 1)};
    return {a, b};
}

TSaveConfXML wired_request(const QString& file) {
    TSaveConfXML in;
    in.XML_Code_Dev = 10;
    in.Mod_Start = 1;
    in.Node_ID_Type = 0;
    in.SND_NKE = 1;
    in.Reset_App = 0;
    in.Cut_After = 3;
    in.File_Name = file;
    return in;
}

// clang-format off
#define WIRED_NODE_A                                                                               \
    R"x(<Nodo Enable_Node="1" ID="5" ID_Primary="5" ID_Secondary="12345678" Node_ID_Type="0" )x"     \
    R"x(Descrizione="ABC" Send_SND_NKE="1" Reset_App="0" Cut_After="2">)x"                           \
    R"x(<Variabile Enable="1" Position="1" Desc="Energy (U0S0T0)" Type="0" VIF_ASCII="" )x"          \
    R"x(Fun_Field="0" Length="0" ModReg="1" Dim="2" Unit="0" StoNumber="0" Tariff="0" VIFE="0" )x"   \
    R"x(ModScale="0" BCDtoINT="0" SWAP="0"/>)x"                                                      \
    R"x(<Variabile Enable="0" Position="2" Desc="Volume (U1S2T3)" Type="1" VIF_ASCII="" )x"          \
    R"x(Fun_Field="2" Length="0" ModReg="3" Dim="2" Unit="1" StoNumber="2" Tariff="3" VIFE="0" )x"   \
    R"x(ModScale="0" BCDtoINT="1" SWAP="0"/>)x"                                                      \
    R"x(<Variabile Enable="1" Position="3" Desc="Plain text (U0S0T0)" Type="21" VIF_ASCII="m3/h" )x" \
    R"x(Fun_Field="1" Length="4" ModReg="5" Dim="7" Unit="0" StoNumber="0" Tariff="0" VIFE="0" )x"   \
    R"x(ModScale="0" BCDtoINT="0" SWAP="0"/>)x"                                                      \
    R"x(</Nodo>)x"
#define WIRED_NODE_B                                                                               \
    R"x(<Nodo Enable_Node="0" ID="7" ID_Primary="7" ID_Secondary="00000042" Node_ID_Type="0" )x"     \
    R"x(Descrizione="XYZ" Send_SND_NKE="1" Reset_App="0" Cut_After="2">)x"                           \
    R"x(<Variabile Enable="1" Position="1" Desc="Energy (U0S1T0)" Type="0" VIF_ASCII="" )x"          \
    R"x(Fun_Field="0" Length="2" ModReg="7" Dim="7" Unit="0" StoNumber="1" Tariff="0" VIFE="0" )x"   \
    R"x(ModScale="0" BCDtoINT="0" SWAP="0"/>)x"                                                      \
    R"x(<Variabile Enable="1" Position="2" Desc="Energy (U0S0T0)" Type="0" VIF_ASCII="" )x"          \
    R"x(Fun_Field="0" Length="6" ModReg="9" Dim="7" Unit="0" StoNumber="0" Tariff="0" VIFE="0" )x"   \
    R"x(ModScale="0" BCDtoINT="0" SWAP="0"/>)x"                                                      \
    R"x(<Variabile Enable="1" Position="3" Desc="Energy (U2S5T1)" Type="0" VIF_ASCII="" )x"          \
    R"x(Fun_Field="3" Length="0" ModReg="13" Dim="1" Unit="2" StoNumber="5" Tariff="1" VIFE="0" )x"  \
    R"x(ModScale="0" BCDtoINT="0" SWAP="0"/>)x"                                                      \
    R"x(</Nodo>)x"
// clang-format on

QByteArray file_bytes(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

bool write_bytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The ModReg of every variable, node after node.
std::vector<int> registers_of(const QString& path) {
    pugi::xml_document doc;
    const QByteArray bytes = file_bytes(path);
    std::vector<int> out;
    if (!doc.load_buffer(bytes.constData(), static_cast<size_t>(bytes.size())))
        return out;
    for (const pugi::xml_node& node : doc.document_element().children())
        for (const pugi::xml_node& variable : node.children())
            out.push_back(variable.attribute("ModReg").as_int(-99));
    return out;
}

class ScanResultsFile : public ::testing::Test {
protected:
    QString project() const { return dir_.path(); }
    QString mbus() const { return dir_.filePath(QStringLiteral("M_Bus.xml")); }

    // The network as the editor reads it, which must succeed.
    project::Node_List read_back(int type) const {
        const project::Network_Read read = project::read_network(mbus(), type);
        EXPECT_FALSE(read.error.has_value())
            << (read.error ? read.error->english_text().toStdString() : "");
        return read.nodes;
    }

    // The project folder compiles for the type, with plain communication parameters.
    void expect_compiles(int type) const {
        ASSERT_TRUE(write_bytes(dir_.filePath(QStringLiteral("ParGen.xml")),
                                compiler_test::pargen_xml(compiler_test::Required_Items)));
        (void)compiler_test::compiled(type, project());
    }

    QTemporaryDir dir_;
};

TEST_F(ScanResultsFile, WiredScanWritesANewFileThatTheEditorReadsAndTheCompilerCompiles) {
    const std::vector<TSlave_MBus> meters = wired_meters();
    const Save_Result result = Save_XML_Conf_Wired(meters, wired_request(mbus()), true);
    EXPECT_TRUE(result.written);
    EXPECT_FALSE(result.error.has_value());
    EXPECT_EQ(file_bytes(mbus()),
              QByteArray("<M-Bus_Network>" WIRED_NODE_A WIRED_NODE_B "</M-Bus_Network>"));

    const project::Node_List nodes = read_back(2);
    ASSERT_EQ(nodes.size(), 2u);
    EXPECT_TRUE(nodes[0].Enable);
    EXPECT_FALSE(nodes[1].Enable); // unchecked in the tree: comes back disabled
    EXPECT_EQ(nodes[0].Node_ID_Primary, 5);
    EXPECT_EQ(nodes[1].Node_ID_Primary, 7);
    EXPECT_EQ(nodes[0].Cut_After, 2); // three frames
    EXPECT_EQ(nodes[0].Send_SNK, 1);
    EXPECT_EQ(nodes[0].MBus_Type, project::MBus_Wired);
    ASSERT_EQ(nodes[0].Var_List.size(), 3u);
    EXPECT_FALSE(nodes[0].Var_List[1].Enable);
    EXPECT_TRUE(nodes[0].Var_List[1].BCDtoINT);
    EXPECT_EQ(nodes[0].Var_List[2].VIF_ASCII, QStringLiteral("m3/h"));
    EXPECT_EQ(nodes[0].Var_List[2].Length, 4);
    EXPECT_EQ(nodes[1].Var_List[1].Length, 6);
    expect_compiles(2);
}

TEST_F(ScanResultsFile, TheBcdOptionOffWritesNoConversion) {
    const std::vector<TSlave_MBus> meters = wired_meters();
    ASSERT_TRUE(Save_XML_Conf_Wired(meters, wired_request(mbus()), false).written);
    const project::Node_List nodes = read_back(2);
    ASSERT_EQ(nodes.size(), 2u);
    ASSERT_EQ(nodes[0].Var_List.size(), 3u);
    EXPECT_FALSE(nodes[0].Var_List[1].BCDtoINT);
}

// The legacy ID attribute is written only by the device code that reads it, and only for
// a scan by primary address; the editor then takes the secondary address of a node
// found by it.
TEST_F(ScanResultsFile, TheLegacyAddressFollowsDeviceCodeAndScanKind) {
    struct Case {
        const char* name;
        int code;
        int id_type;
        int type; // the converter type whose reader reads the file back
        const char* node;
    };
    // clang-format off
    const Case cases[] = {
        {"code 10 primary",   10, 0, 2, R"x(<Nodo Enable_Node="1" ID="9" ID_Primary="9" ID_Secondary="44" Node_ID_Type="0" Descrizione="QQQ" Send_SND_NKE="0" Reset_App="0" Cut_After="0"/>)x"},
        {"code 10 secondary", 10, 1, 2, R"x(<Nodo Enable_Node="1" ID_Primary="9" ID_Secondary="44" Node_ID_Type="1" Descrizione="QQQ" Send_SND_NKE="0" Reset_App="0" Cut_After="0"/>)x"},
        {"code 3 primary",     3, 0, 3, R"x(<Nodo Enable_Node="1" ID_Primary="9" ID_Secondary="44" Node_ID_Type="0" Descrizione="QQQ" Send_SND_NKE="0" Reset_App="0" Cut_After="0"/>)x"},
        {"code 19 secondary", 19, 1, 6, R"x(<Nodo Enable_Node="1" ID_Primary="9" ID_Secondary="44" Node_ID_Type="1" Descrizione="QQQ" Send_SND_NKE="0" Reset_App="0" Cut_After="0"/>)x"},
    };
    // clang-format on
    TSlave_MBus meter;
    meter.Primary_Addresss = 9;
    meter.Secondary_Addresss = QStringLiteral("44");
    meter.descManufacture = QStringLiteral("QQQ");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TSaveConfXML in;
        in.XML_Code_Dev = c.code;
        in.Node_ID_Type = c.id_type;
        in.Cut_After = 1;
        in.File_Name = mbus();
        ASSERT_TRUE(Save_XML_Conf_Wired({meter}, in, false).written);
        EXPECT_EQ(file_bytes(mbus()),
                  QByteArray("<M-Bus_Network>") + c.node + QByteArray("</M-Bus_Network>"));
        const project::Node_List nodes = read_back(c.type);
        ASSERT_EQ(nodes.size(), 1u);
        EXPECT_EQ(nodes[0].Node_ID_Type, c.id_type);
        EXPECT_EQ(nodes[0].Node_ID_Primary, 9);
        // Where the legacy ID is written the reader takes it as the only address.
        const bool legacy = c.code == 10 && c.id_type == 0;
        EXPECT_EQ(nodes[0].Node_ID_Secondary, legacy ? 1 : 44);
    }
}

TEST_F(ScanResultsFile, RegisterCounterRunsOnOrRestartsAtEachNode) {
    struct Case {
        const char* name;
        int start;
        int per_node;
        std::vector<std::int32_t> starts;
        std::vector<int> expected;
    };
    // Registers of A: 2, 2 (disabled), 2; of B: 2, 4, 1; of the copy of A as for A.
    // clang-format off
    const Case cases[] = {
        {"running from 1",        1, 0, {},         {1, 3, 5,   7, 9, 13,   14, 16, 18}},
        {"running from 40001", 40001, 0, {},        {40001, 40003, 40005,   40007, 40009, 40013,   40014, 40016, 40018}},
        {"per node 100 and 200",  1, 1, {100, 200}, {100, 102, 102,   200, 202, 206,   1, 3, 3}},
    };
    // clang-format on
    std::vector<TSlave_MBus> meters = wired_meters();
    meters.push_back(meters[0]);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TSaveConfXML in = wired_request(mbus());
        in.Mod_Start = c.start;
        in.StartModnode = c.per_node;
        in.SMN_Array = c.starts;
        ASSERT_TRUE(Save_XML_Conf_Wired(meters, in, true).written);
        EXPECT_EQ(registers_of(mbus()), c.expected);
        EXPECT_EQ(read_back(2).size(), 3u);
    }
}

TEST(ScanRegisterUse, DimensionGivesListIndexAndRegisters) {
    struct Case {
        int dimension;
        int nbyte;
        int dim;
        int registers;
    };
    // clang-format off
    const Case cases[] = {
        {1, 0, 0, 1},   {2, 0, 1, 1},   {3, 0, 4, 2},   {4, 0, 2, 2},   {5, 0, 6, 2},
        {6, 0, 5, 3},   {7, 0, 3, 4},   {9, 0, 0, 1},   {10, 0, 1, 1},  {11, 0, 4, 2},
        {12, 0, 2, 2},  {14, 0, 5, 3},  {0, 0, 255, 0}, {8, 0, 255, 0}, {15, 0, 255, 0},
        {13, 0, 7, 0},  {13, 1, 7, 1},  {13, 2, 7, 2},  {13, 3, 7, 2},  {13, 4, 7, 2},
        {13, 5, 7, 3},  {13, 6, 7, 4},  {13, 8, 7, 4},  {13, 10, 7, 6}, {13, 255, 7, 128},
        {13, -5, 7, 0},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "dimension " << c.dimension << " nbyte " << c.nbyte);
        const Register_Use use = register_use(static_cast<std::uint8_t>(c.dimension), c.nbyte);
        EXPECT_EQ(use.Dim, c.dim);
        EXPECT_EQ(use.registers, c.registers);
    }
}

// An editor's file with one node, its comment after the root.
constexpr char editor_file[] =
    R"x(<M-Bus_Network><Nodo Enable_Node="1" ID_Primary="3" ID_Secondary="1" Descrizione="OLD" )x"
    R"x(Send_SND_NKE="0" Reset_App="0" Node_State="0" Ident_Num="0" BCDtoINT_IN="0" Swap_IN="0" )x"
    R"x(Node_ID_Type="0" Var_List_Type="0" Cut_After="0"/></M-Bus_Network>)x"
    R"x(<!--SW_VERSION = 1.0-->)x";

TEST_F(ScanResultsFile, AppendKeepsTheFileAndAddsTheSameScanTwice) {
    ASSERT_TRUE(write_bytes(mbus(), editor_file));
    const std::vector<TSlave_MBus> meters = wired_meters();
    TSaveConfXML in = wired_request(mbus());
    in.Append = 1;
    ASSERT_TRUE(Save_XML_Conf_Wired(meters, in, true).written);
    ASSERT_TRUE(Save_XML_Conf_Wired(meters, in, true).written);
    const QByteArray old_node =
        R"x(<Nodo Enable_Node="1" ID_Primary="3" ID_Secondary="1" Descrizione="OLD" )x"
        R"x(Send_SND_NKE="0" Reset_App="0" Node_State="0" Ident_Num="0" BCDtoINT_IN="0" )x"
        R"x(Swap_IN="0" Node_ID_Type="0" Var_List_Type="0" Cut_After="0"/>)x";
    EXPECT_EQ(file_bytes(mbus()), "<M-Bus_Network>" + old_node +
                                      WIRED_NODE_A WIRED_NODE_B WIRED_NODE_A WIRED_NODE_B
                                      "</M-Bus_Network><!--SW_VERSION = 1.0-->");
    const project::Node_List nodes = read_back(2);
    ASSERT_EQ(nodes.size(), 5u);
    EXPECT_EQ(nodes[0].Description, QStringLiteral("OLD"));
    EXPECT_EQ(nodes[1], nodes[3]);
    EXPECT_EQ(nodes[2], nodes[4]);
    expect_compiles(2);
}

TEST_F(ScanResultsFile, AFailedSaveWritesNothingAndNamesTheFile) {
    struct Case {
        const char* name;
        const char* existing; // nullptr: no file
        int append;
        const char* file; // under the project folder
    };
    // clang-format off
    const Case cases[] = {
        {"append to a missing file",      nullptr,                  1, "M_Bus.xml"},
        {"append to a file that is not XML", "<M-Bus_Network><Nodo", 1, "M_Bus.xml"},
        {"append to an empty file",       "",                       1, "M_Bus.xml"},
        {"a folder that does not exist",  nullptr,                  0, "no/such/M_Bus.xml"},
    };
    // clang-format on
    const std::vector<TSlave_MBus> meters = wired_meters();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir_.filePath(QString::fromLatin1(c.file));
        QFile::remove(path);
        if (c.existing) {
            ASSERT_TRUE(write_bytes(path, c.existing));
        }
        TSaveConfXML in = wired_request(path);
        in.Append = c.append;
        const Save_Result result = Save_XML_Conf_Wired(meters, in, false);
        EXPECT_FALSE(result.written);
        ASSERT_TRUE(result.error.has_value());
        EXPECT_TRUE(result.error->english_text().contains(path))
            << result.error->english_text().toStdString();
        if (c.existing)
            EXPECT_EQ(file_bytes(path), QByteArray(c.existing));
        else
            EXPECT_FALSE(QFile::exists(path));
    }
}

// Replacing or extending, whoever saves (root included, whom the system would let).
TEST_F(ScanResultsFile, ReadOnlyNetworkIsNotReplaced) {
    for (const int append : {0, 1}) {
        SCOPED_TRACE(append);
        ASSERT_TRUE(write_bytes(mbus(), editor_file));
        ASSERT_TRUE(QFile::setPermissions(mbus(), QFileDevice::ReadOwner | QFileDevice::ReadGroup |
                                                      QFileDevice::ReadOther));
        TSaveConfXML in = wired_request(mbus());
        in.Append = append;
        const Save_Result result = Save_XML_Conf_Wired(wired_meters(), in, true);
        EXPECT_FALSE(result.written);
        ASSERT_TRUE(result.error.has_value());
        EXPECT_EQ(result.error->english_text(), "File " + mbus() + ": Permission denied");
        EXPECT_EQ(result.failed_at, Save_Result::Step::Writing);
        EXPECT_EQ(file_bytes(mbus()), editor_file);
        ASSERT_TRUE(QFile::remove(mbus()));
    }
}

// A project copied from a file system that ignores letter case.
TEST_F(ScanResultsFile, AppendsToTheNetworkUnderAnotherCaseAndLeavesOneFile) {
    ASSERT_TRUE(write_bytes(dir_.filePath("M_BUS.XML"), editor_file));
    TSaveConfXML in = wired_request(mbus());
    in.Append = 1;
    ASSERT_TRUE(Save_XML_Conf_Wired(wired_meters(), in, true).written);
    EXPECT_EQ(QDir(project()).entryList(QDir::Files | QDir::Hidden), QStringList{"M_Bus.xml"});
    const project::Node_List nodes = read_back(2);
    ASSERT_EQ(nodes.size(), 3u);
    EXPECT_EQ(nodes[0].Description, QStringLiteral("OLD"));
}

TEST_F(ScanResultsFile, AnEmptyListWritesNoFile) {
    for (const int append : {0, 1}) {
        TSaveConfXML in = wired_request(mbus());
        in.Append = append;
        const Save_Result wired = Save_XML_Conf_Wired({}, in, true);
        const Save_Result wireless = Save_XML_Conf_Wireless({}, in, true);
        EXPECT_FALSE(wired.written);
        EXPECT_FALSE(wired.error.has_value());
        EXPECT_FALSE(wireless.written);
        EXPECT_FALSE(wireless.error.has_value());
        EXPECT_FALSE(QFile::exists(mbus()));
    }
}

// W1: encrypted, with its key, two real records around an idle filler; W2: disabled,
// clear, an address with the top bit set.
std::vector<TSlave_wMBus> wireless_meters() {
    TSlave_wMBus w1;
    w1.ALA_Manu_str = QStringLiteral("KAM");
    w1.ALA_Manufacturer = 0x2C2D;
    w1.ALA_Address = 0x12345678;
    w1.ALA_Version = 1;
    w1.ALA_DeviceType = 7;
    w1.Cripted = true;
    w1.Enable_Key = true;
    w1.Key = {0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77,
              0x88, 0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF};
    TVariable_MBus filler = record("", 0, 0, 0, 0, 0, 0);
    filler.Real_Wireless_Var = false;
    TVariable_MBus volume = record("Volume", 1, 4, 0, 0, 0, 0);
    volume.Enable = false;
    w1.List_Var = {record("Energy", 0, 4, 0, 0, 0, 0), filler, filler, volume};

    TSlave_wMBus w2;
    w2.ALA_Manu_str = QStringLiteral("ZZZ");
    w2.ALA_Manufacturer = 0x6B5A;
    w2.ALA_Address = static_cast<std::int32_t>(0x87654321u);
    w2.ALA_Version = 255;
    w2.ALA_DeviceType = 3;
    w2.Enable = false;
    w2.List_Var = {record("Energy", 0, 2, 1, 0, 0, 0)};
    return {w1, w2};
}

// clang-format off
#define WIRELESS_NODE_1                                                                            \
    R"x(<Nodo Enable_Node="1" ID_Primary="1" ID_Secondary="1" Node_ID_Type="0" Descrizione="KAM" )x" \
    R"x(Send_SND_NKE="0" Reset_App="0" Cut_After="2" MBus_Type="0" wMBus_ManID="11309" )x"           \
    R"x(wMBus_Add="305419896" wMBus_Ver="1" wMBus_DevType="7" wMBus_En_Key="1" wMBus_Key_1="0" )x"   \
    R"x(wMBus_Key_2="17" wMBus_Key_3="34" wMBus_Key_4="51" wMBus_Key_5="68" wMBus_Key_6="85" )x"     \
    R"x(wMBus_Key_7="102" wMBus_Key_8="119" wMBus_Key_9="136" wMBus_Key_10="153" )x"                 \
    R"x(wMBus_Key_11="170" wMBus_Key_12="187" wMBus_Key_13="204" wMBus_Key_14="221" )x"              \
    R"x(wMBus_Key_15="238" wMBus_Key_16="255">)x"                                                    \
    R"x(<Variabile Enable="1" Position="1" Desc="Energy (U0S0T0)" Type="0" VIF_ASCII="" )x"          \
    R"x(Fun_Field="0" Length="0" ModReg="1" Dim="2" Unit="0" StoNumber="0" Tariff="0" VIFE="0" )x"   \
    R"x(ModScale="0" BCDtoINT="0" SWAP="0"/>)x"                                                      \
    R"x(<Variabile Enable="0" Position="4" Desc="Volume (U0S0T0)" Type="1" VIF_ASCII="" )x"          \
    R"x(Fun_Field="0" Length="0" ModReg="3" Dim="2" Unit="0" StoNumber="0" Tariff="0" VIFE="0" )x"   \
    R"x(ModScale="0" BCDtoINT="0" SWAP="0"/>)x"                                                      \
    R"x(</Nodo>)x"
#define WIRELESS_NODE_2                                                                            \
    R"x(<Nodo Enable_Node="0" ID_Primary="1" ID_Secondary="1" Node_ID_Type="0" Descrizione="ZZZ" )x" \
    R"x(Send_SND_NKE="0" Reset_App="0" Cut_After="2" MBus_Type="0" wMBus_ManID="27482" )x"           \
    R"x(wMBus_Add="-2023406815" wMBus_Ver="255" wMBus_DevType="3" wMBus_En_Key="0" )x"               \
    R"x(wMBus_Key_1="0" wMBus_Key_2="0" wMBus_Key_3="0" wMBus_Key_4="0" wMBus_Key_5="0" )x"          \
    R"x(wMBus_Key_6="0" wMBus_Key_7="0" wMBus_Key_8="0" wMBus_Key_9="0" wMBus_Key_10="0" )x"         \
    R"x(wMBus_Key_11="0" wMBus_Key_12="0" wMBus_Key_13="0" wMBus_Key_14="0" wMBus_Key_15="0" )x"     \
    R"x(wMBus_Key_16="0">)x"                                                                         \
    R"x(<Variabile Enable="1" Position="1" Desc="Energy (U0S0T0)" Type="0" VIF_ASCII="" )x"          \
    R"x(Fun_Field="2" Length="0" ModReg="5" Dim="1" Unit="0" StoNumber="0" Tariff="0" VIFE="0" )x"   \
    R"x(ModScale="0" BCDtoINT="0" SWAP="0"/>)x"                                                      \
    R"x(</Nodo>)x"
// clang-format on

TEST_F(ScanResultsFile, WirelessScanWritesWirelessNodesWithKeysAndGapsInPosition) {
    for (const int type : {4, 5}) {
        SCOPED_TRACE(type);
        TSaveConfXML in;
        in.XML_Code_Dev = type == 4 ? 16 : 17;
        in.File_Name = mbus();
        ASSERT_TRUE(Save_XML_Conf_Wireless(wireless_meters(), in, true).written);
        EXPECT_EQ(file_bytes(mbus()),
                  QByteArray("<M-Bus_Network>" WIRELESS_NODE_1 WIRELESS_NODE_2 "</M-Bus_Network>"));
        const project::Node_List nodes = read_back(type);
        ASSERT_EQ(nodes.size(), 2u);
        EXPECT_EQ(nodes[0].MBus_Type, project::MBus_Wireless);
        EXPECT_EQ(nodes[0].wMBus_En_Key, 1);
        EXPECT_EQ(nodes[0].wMBus_Key[15], QStringLiteral("255"));
        EXPECT_FALSE(nodes[1].Enable);
        ASSERT_EQ(nodes[0].Var_List.size(), 2u);
        EXPECT_EQ(nodes[0].Var_List[1].Position, 4);
        expect_compiles(type);
    }
}

// The scan list shows a wireless meter's address as eight hexadecimal digits, as the meter
// has it printed (87654321). Typed so into the network editor, it compiles to the image of
// the meter the scan saved: the node record's ID, most significant byte first, and the key
// table's address, little-endian.
TEST_F(ScanResultsFile, WirelessAddressTypedAsTheScanShowsItCompilesToTheScansImage) {
    TSlave_wMBus meter = wireless_meters()[1]; // ZZZ 87654321, version 255, device type 3
    meter.Enable = true;
    const QByteArray node_id = QByteArray::fromHex("0087654321"); // ID_Type 0, then the ID
    const QByteArray key_address = QByteArray::fromHex("21436587");
    // Image_A in bank2: marker, header (wired table at 13, trailer, wireless table), then the
    // 26-byte records of the wireless table at 13, no wired node before them. Image_C in
    // bank1: the 2048-byte application block, then the key table, whose first entry holds
    // the manufacturer in 2 bytes and the address in the next 4.
    const auto expect_meter_image = [&](int type) {
        const compiler::Images images = compiler_test::compiled(type, project());
        ASSERT_TRUE(images.bank2 && images.bank1);
        EXPECT_EQ(images.bank2->mid(9, 4), QByteArray::fromHex("0d000000"));
        EXPECT_EQ(images.bank2->mid(13, 5).toHex(), node_id.toHex());
        EXPECT_EQ(images.bank1->mid(2048 + 2, 4).toHex(), key_address.toHex());
    };
    for (const int type : {4, 5}) {
        SCOPED_TRACE(type);
        TSaveConfXML in;
        in.XML_Code_Dev = type == 4 ? 16 : 17;
        in.File_Name = mbus();
        ASSERT_TRUE(Save_XML_Conf_Wireless({meter}, in, true).written);
        ASSERT_TRUE(write_bytes(dir_.filePath(QStringLiteral("ParGen.xml")),
                                compiler_test::pargen_xml(compiler_test::Required_Items)));
        expect_meter_image(type);
        const project::Node_List scanned = read_back(type);
        ASSERT_EQ(scanned.size(), 1u);

        // The editor shows the scanned node's address as the scan list does.
        project::Node_Form shown;
        project::load_node_form(shown, scanned[0], type);
        EXPECT_EQ(shown.wMBus_Add, QStringLiteral("87654321"));
        EXPECT_EQ(project::node_caption(scanned[0], type),
                  QStringLiteral("wM-Bus Node - Address 87654321 - ZZZ"));

        // A new node typed from the meter's label, with the scanned node's variables.
        project::Node_Form typed;
        typed.New_Node_Desc = QStringLiteral("typed");
        typed.MBus_Type = project::MBus_Wireless;
        typed.wMBus_ManID = QStringLiteral("0x6B5A");
        typed.wMBus_Add = QStringLiteral("87654321");
        typed.wMBus_Ver = QStringLiteral("255");
        typed.wMBus_DevType = QStringLiteral("3");
        EXPECT_FALSE(project::Controllo_Dati_New_Nodo(typed, {}, {}, type).has_value());
        project::TNodo node = project::node_from_form(typed, type);
        EXPECT_EQ(node.wMBus_Add, QStringLiteral("-2023406815")); // the scan's text
        EXPECT_EQ(project::node_caption_from_form(typed, type),
                  QStringLiteral("wM-Bus Node - Address 87654321 - typed"));
        node.Var_List = scanned[0].Var_List;
        ASSERT_FALSE(project::write_network(mbus(), {node}, type).has_value());
        expect_meter_image(type);
    }
}

TEST_F(ScanResultsFile, WirelessScanAppendsAfterWiredNodes) {
    ASSERT_TRUE(Save_XML_Conf_Wired(wired_meters(), wired_request(mbus()), true).written);
    TSaveConfXML in;
    in.Append = 1;
    in.XML_Code_Dev = 16;
    in.File_Name = mbus();
    ASSERT_TRUE(Save_XML_Conf_Wireless(wireless_meters(), in, true).written);
    EXPECT_EQ(file_bytes(mbus()),
              QByteArray("<M-Bus_Network>" WIRED_NODE_A WIRED_NODE_B WIRELESS_NODE_1 WIRELESS_NODE_2
                         "</M-Bus_Network>"));
    const project::Node_List nodes = read_back(4);
    ASSERT_EQ(nodes.size(), 4u);
    EXPECT_EQ(nodes[1].MBus_Type, project::MBus_Wired);
    EXPECT_EQ(nodes[2].MBus_Type, project::MBus_Wireless);
    expect_compiles(4);
}

// A file of `nodes` wired nodes at primary addresses 0, 1, ..., the first with
// `variables` variables, as the editor writes it.
QByteArray network_file(int nodes, int variables) {
    project::Node_List list(static_cast<std::size_t>(nodes));
    for (std::size_t i = 0; i < list.size(); ++i) {
        list[i].Enable = true;
        list[i].Description = QStringLiteral("held");
        list[i].Node_ID_Primary = static_cast<std::int32_t>(i % 251);
        list[i].MBus_Type = project::MBus_Wired;
    }
    if (!list.empty())
        list[0].Var_List.resize(static_cast<std::size_t>(variables));
    return project::network_bytes(list, 2);
}

// `meters` meters of `records` records each, at primary addresses 1, 2, ...
std::vector<TSlave_MBus> scanned(int meters, int records) {
    std::vector<TSlave_MBus> out(static_cast<std::size_t>(meters));
    for (std::size_t i = 0; i < out.size(); ++i) {
        out[i].Primary_Addresss = static_cast<std::uint16_t>(i % 250 + 1);
        out[i].Secondary_Addresss = QStringLiteral("%1").arg(i, 8, 10, QChar(u'0'));
        out[i].descManufacture = QStringLiteral("ABC");
        out[i].List_Var.assign(static_cast<std::size_t>(records),
                               record("Energy", 0, 4, 0, 0, 0, 0));
    }
    return out;
}

// The reader takes at most 1000 nodes and 20000 variables; a save that would pass either
// is refused whole, with the counts and the room the network still has, and the file stays.
// A meter or record that is not ticked is saved too, disabled, so it takes room all the same.
TEST_F(ScanResultsFile, ASaveStaysWithinTheNetworksLimits) {
    struct Case {
        const char* name;
        int held_nodes; // 0: a new file
        int held_variables;
        int meters;
        int records;
        const char* refusal; // nullptr: saved
    };
    // clang-format off
    const Case cases[] = {
        {"nodes_up_to_the_limit",     990, 0,  10,  1,  nullptr},
        {"nodes_past_the_limit",      990, 0,  20,  1,
         "the network would hold 1010 nodes (990 already there and 20 meters to save), more than "
         "the 1000 a network may hold, so nothing was saved. The network has room for 10 more "
         "nodes; meters that are not ticked count too, since they are saved disabled."},
        {"one_node_of_room",          999, 0,  2,   1,
         "the network would hold 1001 nodes (999 already there and 2 meters to save), more than "
         "the 1000 a network may hold, so nothing was saved. The network has room for 1 more "
         "node; meters that are not ticked count too, since they are saved disabled."},
        {"full_network",              1000, 0, 1,   0,
         "the network would hold 1001 nodes (1000 already there and 1 meter to save), more than "
         "the 1000 a network may hold, so nothing was saved. The network has no room for another "
         "node."},
        {"variables_up_to_the_limit", 1,   80, 249, 80, nullptr},
        {"variables_past_the_limit",  1,   60, 250, 80,
         "the network would hold 20060 variables (60 already there and 20000 in the meters to "
         "save), more than the 20000 a network may hold, so nothing was saved. The network has "
         "room for 19940 more variables; records that are not ticked count too, since they are "
         "saved disabled."},
        {"one_variable_of_room",      1,   19999, 1, 2,
         "the network would hold 20001 variables (19999 already there and 2 in the meters to "
         "save), more than the 20000 a network may hold, so nothing was saved. The network has "
         "room for 1 more variable; records that are not ticked count too, since they are saved "
         "disabled."},
        {"variables_full",            1,   20000, 1, 1,
         "the network would hold 20001 variables (20000 already there and 1 in the meters to "
         "save), more than the 20000 a network may hold, so nothing was saved. The network has no "
         "room for another variable."},
        {"new_file_past_the_limit",   0,   0,  1001, 0,
         "the network would hold 1001 nodes (0 already there and 1001 meters to save), more than "
         "the 1000 a network may hold, so nothing was saved. The network has room for 1000 more "
         "nodes; meters that are not ticked count too, since they are saved disabled."},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(mbus());
        TSaveConfXML in = wired_request(mbus());
        QByteArray before;
        if (c.held_nodes > 0) {
            before = network_file(c.held_nodes, c.held_variables);
            ASSERT_TRUE(write_bytes(mbus(), before));
            in.Append = 1;
        }
        const Save_Result result = Save_XML_Conf_Wired(scanned(c.meters, c.records), in, false);
        if (!c.refusal) {
            EXPECT_TRUE(result.written);
            EXPECT_FALSE(result.error.has_value());
            const project::Node_List nodes = read_back(2);
            EXPECT_EQ(nodes.size(), static_cast<std::size_t>(c.held_nodes + c.meters));
            continue;
        }
        EXPECT_FALSE(result.written);
        ASSERT_TRUE(result.error.has_value());
        EXPECT_EQ(result.error->file, mbus());
        EXPECT_EQ(result.error->message.english(), QString::fromLatin1(c.refusal));
        if (c.held_nodes > 0)
            EXPECT_EQ(file_bytes(mbus()), before);
        else
            EXPECT_FALSE(QFile::exists(mbus()));
    }
}

// Appending to a file that the editor refuses would only make a larger one it refuses.
TEST_F(ScanResultsFile, AppendingToANetworkTheEditorRefusesIsRefused) {
    const QByteArray before = "<M-Bus_Network>\n<Nodo Descrizione=\"A\" ID_Primary=\"abc\"/>\n"
                              "</M-Bus_Network>";
    ASSERT_TRUE(write_bytes(mbus(), before));
    TSaveConfXML in = wired_request(mbus());
    in.Append = 1;
    const Save_Result result = Save_XML_Conf_Wired(wired_meters(), in, false);
    EXPECT_FALSE(result.written);
    ASSERT_TRUE(result.error.has_value());
    EXPECT_EQ(result.error->file, mbus());
    EXPECT_EQ(result.error->line, 2);
    EXPECT_EQ(result.error->element.english(), QStringLiteral("Nodo 1"));
    EXPECT_EQ(result.error->attribute, QStringLiteral("ID_Primary"));
    EXPECT_EQ(file_bytes(mbus()), before);
}

TSlave_MBus meter_at(std::uint16_t primary, const char* id, const char* manufacturer) {
    TSlave_MBus m;
    m.Primary_Addresss = primary;
    m.Secondary_Addresss = QString::fromLatin1(id);
    m.descManufacture = QString::fromLatin1(manufacturer);
    m.List_Var = {record("Energy", 0, 2, 0, 0, 0, 0)};
    return m;
}

// The variable every meter of meter_at carries, with its register.
#define ENERGY_AT(REG)                                                                             \
    R"x(<Variabile Enable="1" Position="1" Desc="Energy (U0S0T0)" Type="0" VIF_ASCII="" )x"        \
    R"x(Fun_Field="0" Length="0" ModReg=")x" REG R"x(" Dim="1" Unit="0" StoNumber="0" )x"          \
    R"x(Tariff="0" VIFE="0" ModScale="0" BCDtoINT="0" SWAP="0"/>)x"

// An identification number with the digits A to F is no secondary address (0 to
// 99999999): such a meter is saved by its primary address or left out, never with an
// ID_Secondary the editor and the compile refuse, and the user is told which and why.
TEST_F(ScanResultsFile, AnIdentificationNumberThatIsNotDecimalIsNoSecondaryAddress) {
    const QString why = QStringLiteral("its identification number is not decimal, so it is no "
                                       "secondary address");
    // Scanned by primary address: the node keeps it and goes without a secondary address.
    {
        TSaveConfXML in = wired_request(mbus());
        in.XML_Code_Dev = 3;
        in.SND_NKE = 0;
        const Save_Result result = Save_XML_Conf_Wired(
            {meter_at(5, "1A2B3C4D", "ABC"), meter_at(6, "00000042", "DEF")}, in, false);
        EXPECT_TRUE(result.written);
        EXPECT_EQ(test_support::english(result.notes),
                  QStringList{"Meter 1 (ABC, identification number \"1A2B3C4D\"): saved by its "
                              "primary address 5 without a secondary address; " +
                              why + "."});
        // clang-format off
        EXPECT_EQ(file_bytes(mbus()), QByteArray(
            R"x(<M-Bus_Network>)x"
            R"x(<Nodo Enable_Node="1" ID_Primary="5" Node_ID_Type="0" Descrizione="ABC" )x"
            R"x(Send_SND_NKE="0" Reset_App="0" Cut_After="2">)x" ENERGY_AT("1") R"x(</Nodo>)x"
            R"x(<Nodo Enable_Node="1" ID_Primary="6" ID_Secondary="00000042" Node_ID_Type="0" )x"
            R"x(Descrizione="DEF" Send_SND_NKE="0" Reset_App="0" Cut_After="2">)x" ENERGY_AT("2")
            R"x(</Nodo></M-Bus_Network>)x"));
        // clang-format on
        const project::Node_List nodes = read_back(3);
        ASSERT_EQ(nodes.size(), 2u);
        EXPECT_EQ(nodes[0].Node_ID_Type, project::Node_ID_Kind_Primary);
        EXPECT_EQ(nodes[0].Node_ID_Primary, 5);
        EXPECT_EQ(nodes[0].Node_ID_Secondary, 1); // the reader's value for none
        expect_compiles(3);
    }
    // Scanned by secondary address and appended to a network whose node at primary address
    // 3 holds it: a meter takes its primary address when no other node holds it.
    ASSERT_TRUE(write_bytes(mbus(), editor_file));
    TSaveConfXML in = wired_request(mbus());
    in.Append = 1;
    in.Node_ID_Type = 1;
    in.SND_NKE = 0;
    const std::vector<TSlave_MBus> meters = {
        meter_at(1, "12345678", "AAA"),   // a secondary address: as scanned
        meter_at(7, "1A2B3C4D", "BBB"),   // primary address 7 is free
        meter_at(7, "FFFFFFFF", "CCC"),   // 7 is now held by BBB
        meter_at(3, "0000000A", "DDD"),   // 3 is held by the file's node
        meter_at(253, "ABCDEF01", "EEE"), // the address of the selection by secondary address
        meter_at(0, "", "FFF"),           // no identification number at all
    };
    const Save_Result result = Save_XML_Conf_Wired(meters, in, false);
    EXPECT_TRUE(result.written);
    EXPECT_FALSE(result.error.has_value());
    const QStringList notes = {
        "Meter 2 (BBB, identification number \"1A2B3C4D\"): saved by its primary address 7; " +
            why + ".",
        "Meter 3 (CCC, identification number \"FFFFFFFF\"): not saved; " + why +
            ", and its primary address 7 is held by another node.",
        "Meter 4 (DDD, identification number \"0000000A\"): not saved; " + why +
            ", and its primary address 3 is held by another node.",
        "Meter 5 (EEE, identification number \"ABCDEF01\"): not saved; " + why +
            ", and its primary address 253 addresses no single meter.",
        "Meter 6 (FFF, identification number \"\"): saved by its primary address 0; " + why + ".",
    };
    EXPECT_EQ(test_support::english(result.notes), notes);
    const QByteArray old_node =
        R"x(<Nodo Enable_Node="1" ID_Primary="3" ID_Secondary="1" Descrizione="OLD" )x"
        R"x(Send_SND_NKE="0" Reset_App="0" Node_State="0" Ident_Num="0" BCDtoINT_IN="0" )x"
        R"x(Swap_IN="0" Node_ID_Type="0" Var_List_Type="0" Cut_After="0"/>)x";
    // clang-format off
    EXPECT_EQ(file_bytes(mbus()), "<M-Bus_Network>" + old_node + QByteArray(
        R"x(<Nodo Enable_Node="1" ID_Primary="1" ID_Secondary="12345678" Node_ID_Type="1" )x"
        R"x(Descrizione="AAA" Send_SND_NKE="0" Reset_App="0" Cut_After="2">)x" ENERGY_AT("1") R"x(</Nodo>)x"
        R"x(<Nodo Enable_Node="1" ID_Primary="7" Node_ID_Type="0" )x"
        R"x(Descrizione="BBB" Send_SND_NKE="0" Reset_App="0" Cut_After="2">)x" ENERGY_AT("2") R"x(</Nodo>)x"
        R"x(<Nodo Enable_Node="1" ID_Primary="0" Node_ID_Type="0" )x"
        R"x(Descrizione="FFF" Send_SND_NKE="0" Reset_App="0" Cut_After="2">)x" ENERGY_AT("3") R"x(</Nodo>)x"
        R"x(</M-Bus_Network><!--SW_VERSION = 1.0-->)x"));
    // clang-format on
    const project::Node_List nodes = read_back(2);
    ASSERT_EQ(nodes.size(), 4u);
    EXPECT_EQ(nodes[1].Node_ID_Type, project::Node_ID_Kind_Secondary);
    EXPECT_EQ(nodes[1].Node_ID_Secondary, 12345678);
    EXPECT_EQ(nodes[2].Node_ID_Type, project::Node_ID_Kind_Primary);
    EXPECT_EQ(nodes[2].Node_ID_Primary, 7);
    EXPECT_EQ(nodes[3].Node_ID_Primary, 0);
    expect_compiles(2);
}

// A meter left out writes nothing of itself; when every meter is left out the file is not
// touched.
TEST_F(ScanResultsFile, ASaveThatLeavesOutEveryMeterWritesNothing) {
    TSaveConfXML in = wired_request(mbus());
    in.Node_ID_Type = 1;
    const Save_Result result = Save_XML_Conf_Wired(
        {meter_at(254, "1A2B3C4D", "ABC"), meter_at(255, "A0000000", "DEF")}, in, false);
    EXPECT_FALSE(result.written);
    EXPECT_FALSE(result.error.has_value());
    EXPECT_EQ(result.notes.size(), 2);
    EXPECT_FALSE(QFile::exists(mbus()));
}

// In the wireless models a wired node may take the hidden wired address of a wireless
// node, as in the editor.
TEST_F(ScanResultsFile, AWirelessNodesHiddenAddressIsFreeForAWiredMeter) {
    TSaveConfXML in;
    in.XML_Code_Dev = 16;
    in.File_Name = mbus();
    ASSERT_TRUE(Save_XML_Conf_Wireless(wireless_meters(), in, false).written); // primary 1
    TSaveConfXML wired = wired_request(mbus());
    wired.XML_Code_Dev = 16;
    wired.Append = 1;
    wired.Node_ID_Type = 1;
    const Save_Result result = Save_XML_Conf_Wired({meter_at(1, "1A2B3C4D", "ABC")}, wired, false);
    EXPECT_TRUE(result.written);
    const project::Node_List nodes = read_back(4);
    ASSERT_EQ(nodes.size(), 3u);
    EXPECT_EQ(nodes[2].Node_ID_Type, project::Node_ID_Kind_Primary);
    EXPECT_EQ(nodes[2].Node_ID_Primary, 1);
    expect_compiles(4);
}

class Scan_Append_Malformed : public ScanResultsFile,
                              public ::testing::WithParamInterface<test_support::Malformed_Xml> {};

// Appending to a network file that is not XML 1.0 is refused with the place and cause of
// its fault, and the file stays as it was: the scan never rewrites what it could not read.
TEST_P(Scan_Append_Malformed, IsRefusedAndTheFileStays) {
    const test_support::Malformed_Xml& m = GetParam();
    const QByteArray bytes = test_support::malformed_bytes(m);
    ASSERT_TRUE(write_bytes(mbus(), bytes));
    TSaveConfXML in = wired_request(mbus());
    in.Append = 1;
    const Save_Result result = Save_XML_Conf_Wired(wired_meters(), in, false);
    EXPECT_FALSE(result.written);
    test_support::expect_refusal(m, result.error, mbus());
    EXPECT_EQ(file_bytes(mbus()), bytes);
}

INSTANTIATE_TEST_SUITE_P(Scan_Results_File, Scan_Append_Malformed,
                         ::testing::ValuesIn(test_support::reader_malformed_xml()),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
