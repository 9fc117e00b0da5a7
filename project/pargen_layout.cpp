/*
 * Works out which parameter groups a converter type shows and where they sit in the window. The
 * order from shown_groups is the top-to-bottom order that stack_groups lays out, so reordering a
 * list there moves groups on screen.
 */
#include "pargen_layout.h"

namespace project {

using G = ParGen_Group;

// Hardware_Type matters for type 3 alone, and Sel_Dev_MBus_Present for types 4 and 5, where any
// nonzero value counts as present. An unknown type gives an empty list instead of throwing.
std::vector<ParGen_Group> shown_groups(int converter_type, int Hardware_Type,
                                       int Sel_Dev_MBus_Present) {
    constexpr int device_with_ethernet_port = 2;
    const bool ethernet_port = Hardware_Type == device_with_ethernet_port;
    const bool mbus_on_wire = Sel_Dev_MBus_Present != 0;
    std::vector<G> groups;
    switch (converter_type) {
    case 1:
        return {G::DNET_Slave, G::MBus};
    case 2:
        return {G::EtherNetIP, G::MBus};
    case 3:
        groups = {G::Select_Device, G::PROFIBUS_Slave, G::MBus};
        if (ethernet_port)
            groups.push_back(G::EtherNetIP);
        return groups;
    case 4:
        groups = {G::Sel_Dev_Wire_Present, G::EtherNetIP, G::wMBus};
        if (mbus_on_wire)
            groups.push_back(G::MBus);
        return groups;
    case 5:
        groups = {G::Sel_Dev_Wire_Present, G::wMBus};
        if (mbus_on_wire)
            groups.push_back(G::MBus);
        groups.push_back(G::PROFINET);
        return groups;
    case 6:
        return {G::MBus, G::CANopen, G::EtherNetIP};
    default:
        return {};
    }
}

bool shown_short(int converter_type, ParGen_Group group) {
    const bool short_ethernet = converter_type == 3 || converter_type == 6;
    return (group == G::EtherNetIP && short_ethernet) ||
           (group == G::CANopen && converter_type == 6);
}

// Bottoms are measured from each group's own top. An expanded group with lowest bottom 200 is 200
// + Group_Bottom_Margin high, and the next starts Group_Gap below it.
Group_Stack stack_groups(std::span<const ParGen_Group> shown, const Per_Group<bool>& expanded,
                         const Per_Group<int>& lowest_control_bottom) {
    Group_Stack stack;
    int top = First_Group_Top;
    int bottom = First_Group_Top;
    for (const ParGen_Group group : shown) {
        const std::size_t g = group_index(group);
        const int height =
            expanded[g] ? lowest_control_bottom[g] + Group_Bottom_Margin : Collapsed_Group_Height;
        stack.groups.push_back({group, top, height});
        bottom = top + height;
        top = bottom + Group_Gap;
    }
    // Measured from bottom, not top, so no gap is counted after the last group; an empty list
    // leaves bottom at First_Group_Top.
    stack.buttons_top = bottom + Buttons_Below_Groups;
    stack.client_height = bottom + Client_Below_Groups;
    return stack;
}

} // namespace project
