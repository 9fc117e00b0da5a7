#include "shell/main_layout.h"

#include <gtest/gtest.h>

#include <ostream>
#include <stdexcept>
#include <vector>

namespace {

using shell::Step_Button;
using B = shell::Step_Button;

struct Layout_Case {
    int type;
    std::vector<Step_Button> rows_4_on; // steps after the M-Bus step, the update step last
    int update_top;
    int separator_top;
    int client_height;
    bool scan_shown;
};

std::ostream& operator<<(std::ostream& out, const Layout_Case& c) {
    return out << "type " << c.type;
}

// Written from the table of steps per converter type: rows 44 pixels apart from y 112,
// separator 51 below the update button, client 152 below it.
// clang-format off
const Layout_Case layout_cases[] = {
    {1, {B::CreateBin},                                                     244, 295, 396, false},
    {2, {B::CreateBin},                                                     244, 295, 396, true},
    {3, {B::PROFIBUS_GSD, B::CreateBin},                                    288, 339, 440, true},
    {4, {B::CreateBin},                                                     244, 295, 396, true},
    {5, {B::PROFINET_XML, B::CreateBin},                                    288, 339, 440, true},
    {6, {B::SDO_Server_CANopen, B::SDO_Client_CANopen, B::PDO_CANopen,
         B::CANopen_EDS, B::CreateBin},                                     420, 471, 572, true},
};
// clang-format on

class Main_Layout_Of_Type : public ::testing::TestWithParam<Layout_Case> {};

TEST_P(Main_Layout_Of_Type, PlacesTheStepsOfItsTable) {
    const Layout_Case& c = GetParam();
    const shell::Main_Layout layout = shell::main_layout(c.type);

    std::vector<shell::Placed_Step> expected = {
        {B::New, 1, {80, 112, 170, 36}},
        {B::Open, 1, {258, 112, 170, 36}},
        {B::Prm_Gen, 2, {80, 156, 170, 36}},
        {B::MBus, 3, {80, 200, 170, 36}},
    };
    int step = 4;
    for (Step_Button b : c.rows_4_on) {
        expected.push_back({b, step, {80, 112 + 44 * (step - 1), 170, 36}});
        ++step;
    }
    ASSERT_EQ(layout.steps.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(layout.steps[i].button, expected[i].button) << i;
        EXPECT_EQ(layout.steps[i].step, expected[i].step) << i;
        EXPECT_EQ(layout.steps[i].geometry, expected[i].geometry) << i;
    }
    EXPECT_EQ(layout.steps.back().geometry.y, c.update_top);
    EXPECT_EQ(layout.step_count, step - 1);
    ASSERT_EQ(static_cast<int>(layout.step_labels.size()), layout.step_count);
    for (int s = 1; s <= layout.step_count; ++s) {
        EXPECT_EQ(layout.step_labels[static_cast<std::size_t>(s - 1)].x, 16);
        EXPECT_EQ(layout.step_labels[static_cast<std::size_t>(s - 1)].y, 128 + 44 * (s - 1));
    }
    EXPECT_EQ(layout.korvex.x, 565);
    EXPECT_EQ(layout.korvex.y, layout.step_labels.back().y);
    EXPECT_EQ(layout.separator, (shell::Rect{10, c.separator_top, 674, 1}));
    EXPECT_EQ(layout.client_width, 694);
    EXPECT_EQ(layout.client_height, c.client_height);
    EXPECT_EQ(layout.scan_shown, c.scan_shown);
}

INSTANTIATE_TEST_SUITE_P(Main_Layout, Main_Layout_Of_Type, ::testing::ValuesIn(layout_cases));

TEST(Main_Layout, TypeOutsideTheTableIsRefused) {
    EXPECT_THROW(shell::main_layout(0), std::out_of_range);
    EXPECT_THROW(shell::main_layout(7), std::out_of_range);
}

} // namespace
