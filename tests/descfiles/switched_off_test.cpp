// The GSD and GSDML steps on projects saved by the communication parameters window with
// the fields that an option switches off left blank or holding odd text: neither refuses
// them, and each takes its default for such a field.

#include "descfiles/gsd_file.h"
#include "descfiles/gsdml_file.h"
#include "project/pargen_file.h"
#include "project_files.h"

#include <QString>
#include <gtest/gtest.h>

namespace {

using descfiles_test::Project_Folder;
using V = project::ParGen_Values;

const char* const odd_texts[] = {"", " ", "abc", "-1", "300", "99999999999999999999", "$"};

// Saved by the window, with an empty network in block mode.
QString saved(const Project_Folder& project, const V& values, int type) {
    const QString path = project.file(QStringLiteral("ParGen.xml"));
    EXPECT_FALSE(project::write_pargen(path, values, type));
    return path;
}

// The device without an Ethernet port hides the Ethernet group; the output byte count is
// off with its box unticked.
TEST(Switched_Off, GSDStepTakesTheProfibusModelWithoutEthernet) {
    for (const char* text : odd_texts) {
        SCOPED_TRACE(std::string("text \"") + text + "\"");
        V values;
        values.Hardware_Type = 1;
        values.Enable_TX = false;
        for (QString V::*field : {&V::Eth_IP1, &V::Eth_IP2, &V::Eth_IP3, &V::Eth_IP4, &V::Eth_SM1,
                                  &V::Eth_SM2, &V::Eth_SM3, &V::Eth_SM4, &V::Eth_GAT1, &V::Eth_GAT2,
                                  &V::Eth_GAT3, &V::Eth_GAT4, &V::PROFI_NB_OUT})
            values.*field = QString::fromLatin1(text);
        values.PROFI_NB_IN = QStringLiteral("100");
        Project_Folder project;
        saved(project, values, 3);
        const descfiles::GSD_Calc calc = descfiles::Calc_GSD_Modules(project.path());
        ASSERT_FALSE(calc.error.has_value()) << calc.error->english_text().toStdString();
        ASSERT_TRUE(calc.pargen_found);
        EXPECT_EQ(calc.plan.GSD_Input_Len, 100);
        EXPECT_EQ(calc.plan.GSD_Input_Modules, 2);
        EXPECT_EQ(calc.plan.GSD_Output_Len, 0);
        EXPECT_EQ(calc.plan.GSD_Output_Modules, 0);

        // Single Slave enables the output with the box unticked: the count, switched off,
        // is then taken as missing, 0 bytes.
        values.Working_mode = 1;
        Project_Folder single;
        saved(single, values, 3);
        const descfiles::GSD_Calc single_calc = descfiles::Calc_GSD_Modules(single.path());
        ASSERT_FALSE(single_calc.error.has_value())
            << single_calc.error->english_text().toStdString();
        EXPECT_EQ(single_calc.plan.GSD_Output_Len, 0);
        EXPECT_EQ(single_calc.plan.GSD_Output_Modules, 0);
    }
}

TEST(Switched_Off, GSDMLStepTakesTheProfinetModelWithoutWiresOrGateway) {
    V defaults;
    defaults.Sel_Dev_MBus_Present = 0;
    defaults.PROFINET_EN_GAT = false;
    defaults.PROFINET_NB_OUT = QStringLiteral("32");
    Project_Folder reference;
    saved(reference, defaults, 5);
    const descfiles::Desc_Text expected = descfiles::PROFINET_XML_Text(reference.path());
    ASSERT_FALSE(expected.error.has_value());
    for (const char* text : odd_texts) {
        SCOPED_TRACE(std::string("text \"") + text + "\"");
        V values = defaults;
        for (QString V::*field : {&V::Meter_Req_Delay, &V::Meter_NS_Error_Code, &V::PROFINET_GAT1,
                                  &V::PROFINET_GAT2, &V::PROFINET_GAT3, &V::PROFINET_GAT4})
            values.*field = QString::fromLatin1(text);
        Project_Folder project;
        saved(project, values, 5);
        const descfiles::Desc_Text written = descfiles::PROFINET_XML_Text(project.path());
        ASSERT_FALSE(written.error.has_value()) << written.error->english_text().toStdString();
        EXPECT_EQ(written.bytes, expected.bytes);
    }
}

} // namespace
