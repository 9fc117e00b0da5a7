// Projects saved by the communication parameters window with the fields that an option
// switches off left blank or holding odd text, as a file written by an earlier version or
// by hand may hold them: the window's OK takes them, and the compile, the update path and
// the network editor's byte budget read them, each taking its default for such a field:
// what it takes for a missing element, or for one the compile cannot do without, the
// value the window shows for a missing element.

#include "compile_helpers.h"
#include "compiler/update_path.h"
#include "project/network_file.h"
#include "project/pargen_check.h"
#include "project/pargen_file.h"
#include "support/project_xml.h"

#include <QFile>
#include <QRegularExpression>
#include <QString>
#include <algorithm>
#include <gtest/gtest.h>
#include <vector>

namespace {

using namespace compiler_test;
using compiler_test::operator<<;
using V = project::ParGen_Values;

struct Off_Case {
    const char* name;
    int type;
    void (*switch_off)(V&);
    std::vector<QString V::*> fields; // the fields the options above switch off
    std::vector<QString V::*> needed; // of them, those the compile cannot do without
};

const char* element_name(QString V::*field, int type) {
    for (const project::ParGen_Element e : project::written_order(type))
        if (project::element_info(e).edit == field)
            return project::element_info(e).name;
    ADD_FAILURE() << "no element of type " << type << " holds the field";
    return "";
}

// The file the window saves for `values`, without the elements of `fields`.
QByteArray without(const V& values, int type, const std::vector<QString V::*>& fields) {
    Project_Folder folder;
    const QString path = folder.path() + "/ParGen.xml";
    EXPECT_FALSE(project::write_pargen(path, values, type));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    QString text = QString::fromUtf8(file.readAll());
    for (QString V::*field : fields) {
        const QString name = QString::fromLatin1(element_name(field, type));
        text.remove(QRegularExpression(QStringLiteral("<%1>[^<]*</%1>|<%1/>").arg(name)));
    }
    return text.toUtf8();
}

// clang-format off
const Off_Case off_cases[] = {
    {"ethernet_ip_gateway_off", 2, [](V& v) { v.Eth_EN_GAT = false; },
     {&V::Eth_GAT1, &V::Eth_GAT2, &V::Eth_GAT3, &V::Eth_GAT4}},
    // The device without an Ethernet port hides the whole Ethernet group.
    {"profibus_without_ethernet", 3, [](V& v) { v.Hardware_Type = 1; v.Eth_EN_GAT = true; v.Enable_TX = false; },
     {&V::Eth_IP1, &V::Eth_IP2, &V::Eth_IP3, &V::Eth_IP4, &V::Eth_SM1, &V::Eth_SM2, &V::Eth_SM3, &V::Eth_SM4,
      &V::Eth_GAT1, &V::Eth_GAT2, &V::Eth_GAT3, &V::Eth_GAT4, &V::PROFI_NB_OUT}},
    {"profibus_first_model", 3, [](V& v) { v.Hardware_Type = 0; },
     {&V::Eth_IP1, &V::Eth_IP4, &V::Eth_SM2, &V::Eth_GAT3}},
    {"profibus_gateway_off", 3, [](V& v) { v.Hardware_Type = 2; v.Eth_EN_GAT = false; },
     {&V::Eth_GAT1, &V::Eth_GAT2, &V::Eth_GAT3, &V::Eth_GAT4}},
    {"wireless_no_wire", 4, [](V& v) { v.Sel_Dev_MBus_Present = 0; v.Eth_EN_GAT = false; },
     {&V::Meter_Req_Delay, &V::Meter_NS_Error_Code, &V::Eth_GAT1, &V::Eth_GAT2, &V::Eth_GAT3, &V::Eth_GAT4},
     {&V::Meter_Req_Delay}},
    {"profinet_no_wire", 5, [](V& v) { v.Sel_Dev_MBus_Present = 0; v.PROFINET_EN_GAT = false; },
     {&V::Meter_Req_Delay, &V::Meter_NS_Error_Code, &V::PROFINET_GAT1, &V::PROFINET_GAT2, &V::PROFINET_GAT3, &V::PROFINET_GAT4},
     {&V::Meter_Req_Delay}},
    {"canopen_options_off", 6, [](V& v) { v.Eth_EN_GAT = false; v.CAN_NET_OPE = false; v.CANopen_Enable_Sync = false; },
     {&V::Eth_GAT1, &V::Eth_GAT2, &V::Eth_GAT3, &V::Eth_GAT4, &V::CAN_DELAY, &V::CANopen_Sync_Time},
     {&V::Eth_GAT1, &V::Eth_GAT2, &V::Eth_GAT3, &V::Eth_GAT4}},
};
// clang-format on

// Blank as the window leaves a field it hid, and what a hand or an earlier version may
// have left in one: words, numbers beyond the field or beyond 64 bits, a prefix alone.
const char* const odd_texts[] = {"",   "  ",      "abc", "-1", "70000", "99999999999999999999",
                                 "0x", "12 bytes"};

class Switched_Off : public ::testing::TestWithParam<Off_Case> {};

TEST_P(Switched_Off, SavedByTheWindowIsReadWithTheDefaults) {
    const Off_Case& c = GetParam();
    // The same project without the fields, but those the compile needs, which hold what
    // the window shows for a missing element.
    V defaults;
    c.switch_off(defaults);
    std::vector<QString V::*> left_out;
    for (QString V::*field : c.fields)
        if (std::find(c.needed.begin(), c.needed.end(), field) == c.needed.end())
            left_out.push_back(field);
    Project_Folder reference;
    ASSERT_TRUE(reference.write_pargen(without(defaults, c.type, left_out)));
    ASSERT_TRUE(reference.write_mbus(mbus_xml({node({}, {variable()})})));
    const compiler::Images expected = compiled(c.type, reference.path());

    for (const char* text : odd_texts) {
        SCOPED_TRACE(std::string("text \"") + text + "\"");
        V values = defaults;
        for (QString V::*field : c.fields)
            values.*field = QString::fromLatin1(text);
        EXPECT_EQ(project::Controllo_Dati(values, c.type), std::nullopt);

        Project_Folder project;
        const QString pargen = project.path() + "/ParGen.xml";
        ASSERT_FALSE(project::write_pargen(pargen, values, c.type));
        ASSERT_TRUE(project.write_mbus(mbus_xml({node({}, {variable()})})));
        const compiler::Images images = compiled(c.type, project.path());
        EXPECT_EQ(images.bank, expected.bank);
        EXPECT_EQ(images.bank1, expected.bank1);
        EXPECT_EQ(images.bank2, expected.bank2);

        shell::Program_State state(c.type);
        state.File_ParGen = pargen;
        const compiler::Update_Path path = compiler::Choose_Update_Path(state);
        EXPECT_FALSE(path.error.has_value()) << path.error->english_text().toStdString();
        const bool serial = c.type == 1 || (c.type == 3 && values.Hardware_Type != 2);
        EXPECT_EQ(path.Form_Type,
                  serial ? compiler::Boot_Form_Serial : compiler::Boot_Form_Ethernet);

        const project::Budget_Read budget = project::read_byte_budget(pargen, c.type);
        EXPECT_FALSE(budget.error.has_value()) << budget.error->english_text().toStdString();
        EXPECT_EQ(budget.budget,
                  project::read_byte_budget(reference.path() + "/ParGen.xml", c.type).budget);
    }
}

INSTANTIATE_TEST_SUITE_P(Saved, Switched_Off, ::testing::ValuesIn(off_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// The same field switched on is refused at OK and by the compile, in the same words.
TEST(Switched_On, OddTextIsRefusedByTheWindowAndTheCompile) {
    V values;
    values.Hardware_Type = 2;
    values.Eth_EN_GAT = true;
    values.Eth_GAT1 = QStringLiteral("abc");
    EXPECT_EQ(project::Controllo_Dati(values, 3),
              (project::ParGen_Check_Failure{498, project::ParGen_Element::Eth_GAT1}));
    Project_Folder project;
    ASSERT_FALSE(project::write_pargen(project.path() + "/ParGen.xml", values, 3));
    ASSERT_TRUE(project.write_mbus(mbus_xml({})));
    const platform::File_Error error = compile_error(3, project.path());
    EXPECT_EQ(error.element.english(), QStringLiteral("Eth_GAT1"));
    EXPECT_GT(error.line, 0);
    EXPECT_EQ(
        error.message.english(),
        QStringLiteral("\"abc\" is not a number; the field Ethernet Gateway IP 1 takes 0 to 255"));
}

} // namespace
