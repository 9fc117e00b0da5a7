// What "Set Communication" saves, the compile takes: for each converter type, every field
// that an option switches off, saved empty and blank through the real window with that
// option off, compiles, and the images hold the default that the image tables give for it.
#include "project/pargen_window.h"

#include "compile_helpers.h"
#include "image_views.h"
#include "shell/lang_table.h"
#include "shell/start_up.h"
#include "support/scripted_message_boxes.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>

namespace {

using namespace compiler_test;
using project::TFParGen;
using Octets = std::array<std::uint8_t, 4>;

const Octets Broadcast = {255, 255, 255, 255};

struct Switched_Off_Case {
    const char* name;
    int type;
    // Leaves the options off and puts `text` into every field they switch off.
    std::function<void(TFParGen&, const QString& text)> edit;
    // Checks the images.
    std::function<void(const compiler::Images&)> expect;
};

void PrintTo(const Switched_Off_Case& c, std::ostream* os) {
    *os << c.name;
}

void set_all(const std::array<QLineEdit*, 4>& fields, const QString& text) {
    for (QLineEdit* field : fields)
        field->setText(text);
}

void expect_trailer_gateway(const bank_reader::Table& t, const Octets& gateway) {
    EXPECT_EQ(t.trailer.at("GAT1"), gateway[0]);
    EXPECT_EQ(t.trailer.at("GAT2"), gateway[1]);
    EXPECT_EQ(t.trailer.at("GAT3"), gateway[2]);
    EXPECT_EQ(t.trailer.at("GAT4"), gateway[3]);
}

// The wireless models without the M-Bus on wire: the gateway's octets and the line's
// delay and node-state value.
std::function<void(TFParGen&, const QString&)>
wireless_edit(std::array<QLineEdit*, 4> TFParGen::*gateway) {
    return [gateway](TFParGen& w, const QString& text) {
        set_all(w.*gateway, text);
        w.E_MBus_Delay->setText(text);
        w.E_MBus_NodeState->setText(text);
    };
}

std::function<void(const compiler::Images&)> wireless_expect(const Image_View& view) {
    return [&view](const compiler::Images& images) {
        const bank_reader::Table t = read_view(images, view);
        expect_trailer_gateway(t, {192, 168, 0, 1});
        EXPECT_EQ(t.trailer.at("Meter_Req_Delay"), 100u);
        EXPECT_EQ(t.trailer.at("NS_Error_Code"), 0u);
        EXPECT_EQ(block_of(images, Bank::Bank1, 0).octets(48), Broadcast);
    };
}

// The trailers' defaults for a gateway octet (192.168.0.1), address (192.168.0.5) and mask
// (255.255.255.0); the line's delay, which the compile requires, is the window's value for a
// missing element, 100 s. The DeviceNet model has no field an option switches off.
// clang-format off
const Switched_Off_Case switched_off_cases[] = {
    {"ethernet_ip_gateway", 2,
     [](TFParGen& w, const QString& text) { set_all(w.E_EtherNetIP_GAT, text); },
     [](const compiler::Images& images) {
         expect_trailer_gateway(read_view(images, EtherNetIP_First), {192, 168, 0, 1});
         EXPECT_EQ(block_of(images, Bank::Bank1, 0).octets(48), Broadcast);
         EXPECT_EQ(block_of(images, Bank::Bank, 0).octets(48), Broadcast);
     }},
    {"profibus_without_ethernet_port", 3,
     [](TFParGen& w, const QString& text) {
         w.CB_Select_Device->setCurrentIndex(0);
         set_all(w.E_EtherNetIP_IP, text);
         set_all(w.E_EtherNetIP_SM, text);
         set_all(w.E_EtherNetIP_GAT, text);
         w.E_PROFIBUS_Slave_Byte_OUT->setText(text); // transmission towards the M-Bus is off
     },
     [](const compiler::Images& images) {
         const bank_reader::Table first = read_view(images, PROFIBUS_First);
         EXPECT_EQ(first.trailer.at("IP1"), 192u);
         EXPECT_EQ(first.trailer.at("IP4"), 5u);
         EXPECT_EQ(first.trailer.at("SM3"), 255u);
         EXPECT_EQ(first.trailer.at("SM4"), 0u);
         expect_trailer_gateway(first, {192, 168, 0, 1});
         const bank_reader::Block app = block_of(images, Bank::Bank1, 0);
         EXPECT_EQ(app.octets(40), (Octets{192, 168, 0, 5}));
         EXPECT_EQ(app.octets(44), (Octets{255, 255, 255, 0}));
         EXPECT_EQ(app.octets(48), Broadcast);
         EXPECT_EQ(app.u32(364), 244u); // the output count's default in the block
         EXPECT_EQ(read_view(images, PROFIBUS_Own).trailer.at("PROFI_NB_OUT"), 0u); // and in the trailer
     }},
    {"wireless_ethernet_ip_without_wired_line", 4, wireless_edit(&TFParGen::E_EtherNetIP_GAT),
     wireless_expect(Wireless_EtherNetIP)},
    {"wireless_profinet_without_wired_line", 5, wireless_edit(&TFParGen::E_GAT),
     wireless_expect(Wireless_PROFINET)},
    {"canopen_gateway_and_network_start", 6,
     [](TFParGen& w, const QString& text) {
         set_all(w.E_EtherNetIP_GAT, text);
         w.E_NO_Delay_CANopen->setText(text);
         w.E_CANopen_Sync_Time->setText(text);
     },
     [](const compiler::Images& images) {
         const bank_reader::Block app = block_of(images, Bank::Bank1, 0);
         EXPECT_EQ(app.octets(48), Broadcast);
         EXPECT_EQ(app.u32(408), 0u);     // neither start-up flag
         EXPECT_EQ(app.u32(412), 10000u); // the delay's default, 10 s, in milliseconds
     }},
};
// clang-format on

class Switched_Off : public ::testing::TestWithParam<Switched_Off_Case> {
protected:
    void SetUp() override {
        const Switched_Off_Case& c = GetParam();
        state = std::make_unique<shell::Program_State>(c.type);
        shell::Set_Default_Lang(state->Lang);
        shell::Set_Program_Folders(*state, program.path());
        shell::Set_Type_Texts(*state);
        window = std::make_unique<TFParGen>(*state, boxes);
    }
    void TearDown() override { window.reset(); }

    QTemporaryDir program;
    QTemporaryDir project;
    test_support::Scripted_Message_Boxes boxes;
    std::unique_ptr<shell::Program_State> state;
    std::unique_ptr<TFParGen> window;
};

TEST_P(Switched_Off, EmptyAndBlankFieldsAreSavedAndCompileToTheirDefaults) {
    const Switched_Off_Case& c = GetParam();
    for (const QString& text : {QString(), QStringLiteral("  "), QStringLiteral("\t")}) {
        SCOPED_TRACE("\"" + text.toStdString() + "\"");
        // No ParGen.xml yet: the window shows every field's default, the options off.
        QFile::remove(project.filePath("ParGen.xml"));
        window->Show_ParGen(project.filePath("ParGen.xml"), project.filePath("M_Bus.xml"));
        c.edit(*window, text);
        window->Btn_OK->click();
        ASSERT_TRUE(boxes.shown().empty()) << boxes.shown().front().text.toStdString();
        ASSERT_FALSE(window->isVisible());
        c.expect(compiled(c.type, project.path()));
    }
}

INSTANTIATE_TEST_SUITE_P(Every_Type, Switched_Off, ::testing::ValuesIn(switched_off_cases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
