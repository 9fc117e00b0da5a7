#include "format_checks.h"

#include "project_files.h"
#include "support/qt_printers.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

namespace {

using descfiles_test::fixture;

using Checker = QStringList (*)(const QByteArray&);

struct Fault_Case {
    const char* name;
    const char* file;
    Checker check;
    const char* from; // replaced once in the golden file
    const char* to;
};

void PrintTo(const Fault_Case& c, std::ostream* os) {
    *os << c.name;
}

using descfiles_test::check_eds;
using descfiles_test::check_gsd;
using descfiles_test::check_gsdml;

// clang-format off
const Fault_Case fault_cases[] = {
    {"GsdInputLength",     "block_244.gsd",     check_gsd,   "Max_Input_Len=244",    "Max_Input_Len=243"},
    {"GsdDataLength",      "block_244.gsd",     check_gsd,   "Max_Data_Len=244",     "Max_Data_Len=245"},
    {"GsdIdentifierByte",  "per_variable.gsd",  check_gsd,   "0x14\r\n",             "0x15\r\n"},
    {"GsdOutputBlock",     "per_variable.gsd",  check_gsd,   "0x82,0x23",            "0x82,0x24"},
    {"GsdModuleCount",     "per_variable.gsd",  check_gsd,   "Max_Module=5",         "Max_Module=4"},
    {"GsdSlotMissing",     "block_244.gsd",     check_gsd,   "Slot(4) = \"Slot 4\" 4 4\r\n", ""},
    {"GsdModuleNumber",    "block_244.gsd",     check_gsd,   "0x00,0x02\r\n2\r\n",   "0x00,0x02\r\n3\r\n"},
    {"GsdFrameWidth",      "block_244.gsd",     check_gsd,   "Korvex ",              "Korvex"},
    {"GsdLineEnd",         "block_244.gsd",     check_gsd,   "GSD_Revision = 5\r\n", "GSD_Revision = 5\n"},
    {"GsdmlModuleRef",     "station_gsdml.xml", check_gsdml, "ModuleItemTarget=\"IDM_1\"", "ModuleItemTarget=\"IDM_2\""},
    {"GsdmlMenuRef",       "station_gsdml.xml", check_gsdml, "MenuTarget=\"IDT_NAME_M1_Base_Parameters\"", "MenuTarget=\"IDT_Base\""},
    {"GsdmlTextMissing",   "station_gsdml.xml", check_gsdml, "<Text TextId=\"IDT_NAME_IS\" Value=\"I\"/>", ""},
    {"GsdmlNotWellFormed", "station_gsdml.xml", check_gsdml, "</ModuleInfo>",        ""},
    {"GsdmlDeclaration",   "station_gsdml.xml", check_gsdml, "iso-8859-1",           "utf-8"},
    {"GsdmlInputLength",   "station_gsdml.xml", check_gsdml, "Length=\"120\"",       "Length=\"1441\""},
    {"GsdmlDuplicateId",   "station_gsdml.xml", check_gsdml, "ID=\"IDC_DO\"",        "ID=\"IDC_DI\""},
    {"GsdmlInputLengthZero", "station_gsdml.xml", check_gsdml, "Length=\"120\"",     "Length=\"0\""},
    {"GsdmlOutputLengthZero", "station_gsdml.xml", check_gsdml, "Length=\"4\"",      "Length=\"0\""},
    {"GsdmlDnsUnderscore", "station_gsdml.xml", check_gsdml, "DNS_CompatibleName=\"plant-gw1\"", "DNS_CompatibleName=\"plant_gw1\""},
    {"GsdmlDnsBlank",      "station_gsdml.xml", check_gsdml, "DNS_CompatibleName=\"plant-gw1\"", "DNS_CompatibleName=\"plant gw1\""},
    {"GsdmlDnsLastDot",    "station_gsdml.xml", check_gsdml, "DNS_CompatibleName=\"plant-gw1\"", "DNS_CompatibleName=\"plant-gw1.\""},
    {"GsdmlDnsTwoDots",    "station_gsdml.xml", check_gsdml, "DNS_CompatibleName=\"plant-gw1\"", "DNS_CompatibleName=\"plant..gw1\""},
    {"GsdmlDnsHyphenEnd",  "station_gsdml.xml", check_gsdml, "DNS_CompatibleName=\"plant-gw1\"", "DNS_CompatibleName=\"plant-\""},
    {"GsdmlDnsEmpty",      "station_gsdml.xml", check_gsdml, "DNS_CompatibleName=\"plant-gw1\"", "DNS_CompatibleName=\"\""},
    {"GsdmlDnsAccent",     "station_gsdml.xml", check_gsdml, "DNS_CompatibleName=\"plant-gw1\"", "DNS_CompatibleName=\"caf\xE9\""},
    {"GsdmlDnsLongLabel",  "station_gsdml.xml", check_gsdml, "DNS_CompatibleName=\"plant-gw1\"", "DNS_CompatibleName=\"a234567890123456789012345678901234567890123456789012345678901234\""},
    {"GsdmlDnsMissing",    "station_gsdml.xml", check_gsdml, "DNS_CompatibleName=\"plant-gw1\" ", ""},
    {"EdsSubSectionGone",  "pdo_sdo.eds",       check_eds,   "[2100subA]",           "[2100subB]\r\n[2100subC]"},
    {"EdsSubNumber",       "pdo_sdo.eds",       check_eds,   "SubNumber=5",          "SubNumber=4"},
    {"EdsMappingTarget",   "pdo_sdo.eds",       check_eds,   "0x70000208",           "0x70000308"},
    {"EdsMappingLength",   "pdo_sdo.eds",       check_eds,   "0x70500308",           "0x70500310"},
    {"EdsListCount",       "pdo_sdo.eds",       check_eds,   "SupportedObjects=17",  "SupportedObjects=16"},
    {"EdsUnlistedObject",  "pdo_sdo.eds",       check_eds,   "2=0x2100",             "2=0x2200"},
    {"EdsEntriesCount",    "pdo_sdo.eds",       check_eds,   "DefaultValue=0x03\r\nPDOMapping=0\r\n\r\n[2000sub1]", "DefaultValue=0x02\r\nPDOMapping=0\r\n\r\n[2000sub1]"},
    {"EdsDuplicateSection","pdo_sdo.eds",       check_eds,   "[1401]",               "[1400]"},
    {"EdsPdoCount",        "pdo_sdo.eds",       check_eds,   "NrOfRXPDO=2",          "NrOfRXPDO=3"},
    {"EdsNotMappable",     "pdo_sdo.eds",       check_eds,   "AccessType=rwr\r\nDefaultValue=0x00\r\nPDOMapping=1", "AccessType=rwr\r\nDefaultValue=0x00\r\nPDOMapping=0"},
};
// clang-format on

class Format_Checks : public ::testing::TestWithParam<Fault_Case> {};

TEST_P(Format_Checks, FindTheFault) {
    const Fault_Case& c = GetParam();
    const QByteArray golden = fixture(c.file);
    EXPECT_EQ(c.check(golden), QStringList());
    const qsizetype at = golden.indexOf(c.from);
    ASSERT_GE(at, 0) << c.from;
    QByteArray broken = golden;
    broken.replace(at, qsizetype(qstrlen(c.from)), c.to);
    EXPECT_FALSE(c.check(broken).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Cases, Format_Checks, ::testing::ValuesIn(fault_cases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
