#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <vector>

namespace project {

// The group boxes of the communication parameters editor.
enum class ParGen_Group {
    EtherNetIP,
    DNET_Slave,
    MBus,
    PROFIBUS_Slave,
    Select_Device,
    Sel_Dev_Wire_Present,
    wMBus,
    PROFINET,
    CANopen,
};
inline constexpr std::size_t ParGen_Group_Count = 9;

// One value per group, indexed by the group.
template <typename T> using Per_Group = std::array<T, ParGen_Group_Count>;

constexpr std::size_t group_index(ParGen_Group group) {
    return static_cast<std::size_t>(group);
}

// Fixed measures of the editor's stacking layout.
inline constexpr int Group_Left = 8;
inline constexpr int Group_Width = 296;
inline constexpr int First_Group_Top = 70;
inline constexpr int Group_Gap = 6;
inline constexpr int Collapsed_Group_Height = 26;
inline constexpr int Group_Bottom_Margin = 15; // below the group's lowest control
inline constexpr int Buttons_Below_Groups = 13;
inline constexpr int Client_Below_Groups = 54;
inline constexpr int ParGen_Client_Width = 312;

// The groups of a converter type from the top, as the two device lists make them:
// `Hardware_Type` is the index of the PROFIBUS model's device list (its Ethernet group
// only at index 2), `Sel_Dev_MBus_Present` the index of "M-Bus on Wire" (the wireless
// models' M-Bus group only when it is not 0). Empty for a type outside 1 to 6.
std::vector<ParGen_Group> shown_groups(int converter_type, int Hardware_Type,
                                       int Sel_Dev_MBus_Present);

// Whether a type shows the group with only its upper rows: the Ethernet group of the
// PROFIBUS and CANopen models (no port, byte count or working mode), the CANopen group
// (no SYNC).
bool shown_short(int converter_type, ParGen_Group group);

struct Group_Place {
    ParGen_Group group;
    int top;
    int height;

    friend bool operator==(const Group_Place&, const Group_Place&) = default;
};

struct Group_Stack {
    std::vector<Group_Place> groups; // the shown ones, from the top; every other is hidden
    int buttons_top;
    int client_height;

    friend bool operator==(const Group_Stack&, const Group_Stack&) = default;
};

// Stacks the shown groups from the top: the first at First_Group_Top, each further one
// Group_Gap below the one above; an expanded group as high as the bottom edge of its
// lowest control plus Group_Bottom_Margin, a collapsed one Collapsed_Group_Height. OK
// and Cancel and the client height follow the last group.
Group_Stack stack_groups(std::span<const ParGen_Group> shown, const Per_Group<bool>& expanded,
                         const Per_Group<int>& lowest_control_bottom);

} // namespace project
