#pragma once

#include <cstdint>
#include <vector>

namespace shell {

// The step buttons of the main window.
enum class Step_Button : std::uint8_t {
    New,
    Open,
    Prm_Gen,
    MBus,
    PROFIBUS_GSD,
    PROFINET_XML,
    SDO_Server_CANopen,
    SDO_Client_CANopen,
    PDO_CANopen,
    CANopen_EDS,
    CreateBin,
};

struct Rect {
    int x, y, width, height;
    friend bool operator==(const Rect&, const Rect&) = default;
};

struct Placed_Step {
    Step_Button button;
    int step; // 1-based row, the number of its label
    Rect geometry;
};

// Where the main window puts its steps for one converter type.
struct Main_Layout {
    int step_count;                 // labels L_Step_1 .. L_Step_<step_count> are shown
    std::vector<Placed_Step> steps; // shown step buttons; every other one is hidden
    std::vector<Rect> step_labels;  // L_Step_1 .. L_Step_<step_count>
    Rect korvex;                    // L_Korvex, on the row of the last step label
    Rect separator;                 // Shape1, under the update button
    int client_width, client_height;
    bool scan_shown; // Btn_ScanDecode
};

// Fixed places of the top of the window, the same for every type.
constexpr Rect Btn_Info_Rect{516, 8, 50, 50};
constexpr Rect Btn_Opz_Rect{574, 8, 50, 50};
constexpr Rect Btn_Close_Rect{632, 8, 50, 50};
constexpr Rect Btn_ScanDecode_Rect{516, 70, 166, 36};

// The layout of a converter type, 1 to 6; throws std::out_of_range for any other.
Main_Layout main_layout(int converter_type);

} // namespace shell
