#include "main_layout.h"

#include <array>
#include <stdexcept>

namespace shell {
namespace {

constexpr int first_row_top = 112;
constexpr int row_pitch = 44;
constexpr int first_label_top = 128;
constexpr int step_x = 80;
constexpr int open_x = 258;
constexpr int step_width = 170;
constexpr int step_height = 36;
constexpr int label_x = 16;
constexpr int label_width = 60;
constexpr int label_height = 20;
constexpr int korvex_x = 565;
constexpr int korvex_width = 120;
constexpr int separator_below_update = 51;
constexpr int height_below_update = 152;
constexpr int client_width = 694;

// The steps of a type between the M-Bus step and the update step.
struct Type_Steps {
    std::array<Step_Button, 4> middle;
    int middle_count;
    bool scan_shown;
};

using B = Step_Button;
// clang-format off
constexpr std::array<Type_Steps, 6> type_steps = {{
    /* 1 DeviceNet      */ {{},                                                      0, false},
    /* 2 EtherNet/IP    */ {{},                                                      0, true},
    /* 3 PROFIBUS       */ {{B::PROFIBUS_GSD},                                       1, true},
    /* 4 wM-Bus EIP     */ {{},                                                      0, true},
    /* 5 wM-Bus PROFINET*/ {{B::PROFINET_XML},                                       1, true},
    /* 6 CANopen        */ {{B::SDO_Server_CANopen, B::SDO_Client_CANopen,
                             B::PDO_CANopen, B::CANopen_EDS},                        4, true},
}};
// clang-format on

constexpr int row_top(int step) {
    return first_row_top + row_pitch * (step - 1);
}

Rect step_rect(int step, int x = step_x) {
    return {x, row_top(step), step_width, step_height};
}

} // namespace

Main_Layout main_layout(int converter_type) {
    if (converter_type < 1 || converter_type > 6)
        throw std::out_of_range("converter type must be 1 to 6");
    const Type_Steps& type = type_steps[static_cast<std::size_t>(converter_type - 1)];

    Main_Layout layout{};
    layout.steps = {{B::New, 1, step_rect(1)},
                    {B::Open, 1, step_rect(1, open_x)},
                    {B::Prm_Gen, 2, step_rect(2)},
                    {B::MBus, 3, step_rect(3)}};
    int step = 3;
    for (int i = 0; i < type.middle_count; ++i) {
        ++step;
        layout.steps.push_back({type.middle[static_cast<std::size_t>(i)], step, step_rect(step)});
    }
    ++step;
    layout.steps.push_back({B::CreateBin, step, step_rect(step)});
    layout.step_count = step;

    for (int s = 1; s <= step; ++s)
        layout.step_labels.push_back(
            {label_x, first_label_top + row_pitch * (s - 1), label_width, label_height});
    const int update_top = row_top(step);
    layout.korvex = {korvex_x, layout.step_labels.back().y, korvex_width, label_height};
    layout.separator = {10, update_top + separator_below_update, 674, 1};
    layout.client_width = client_width;
    layout.client_height = update_top + height_below_update;
    layout.scan_shown = type.scan_shown;
    return layout;
}

} // namespace shell
