/*
 * Checks which groups a converter type shows and where they are stacked. shown_groups turns the
 * type and two list indexes into an ordered list of groups, and stack_groups turns such a list,
 * the expanded flags and the lowest control bottoms into tops, heights and the size of the form.
 * The flags and bottoms are arrays indexed through group_index.
 */
#include "project/pargen_layout.h"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

namespace project {

void PrintTo(ParGen_Group group, std::ostream* os) {
    // The names have to stand in the order of group_index, which picks one by position. The
    // function is in namespace project, where GoogleTest looks for printers of that namespace's
    // types.
    constexpr const char* names[] = {"EtherNetIP",     "DNET_Slave",    "MBus",
                                     "PROFIBUS_Slave", "Select_Device", "Sel_Dev_Wire_Present",
                                     "wMBus",          "PROFINET",      "CANopen"};
    *os << names[group_index(group)];
}

void PrintTo(const Group_Place& place, std::ostream* os) {
    PrintTo(place.group, os);
    *os << " at " << place.top << ", " << place.height << " high";
}

} // namespace project

namespace {

using project::Group_Place;
using project::Group_Stack;
using project::ParGen_Group;
using project::Per_Group;
using project::shown_groups;
using project::stack_groups;
using G = ParGen_Group;

struct Shown_Case {
    int type;
    int Hardware_Type;
    int Sel_Dev_MBus_Present;
    std::vector<ParGen_Group> groups;
};

void PrintTo(const Shown_Case& c, std::ostream* os) {
    *os << "type " << c.type << ", device " << c.Hardware_Type << ", wire "
        << c.Sel_Dev_MBus_Present;
}

// clang-format off
const Shown_Case shown_cases[] = {
    {1, 0, 0, {G::DNET_Slave, G::MBus}},
    {1, 2, 1, {G::DNET_Slave, G::MBus}},
    {2, 0, 0, {G::EtherNetIP, G::MBus}},
    {3, 0, 0, {G::Select_Device, G::PROFIBUS_Slave, G::MBus}},
    {3, 1, 1, {G::Select_Device, G::PROFIBUS_Slave, G::MBus}},
    {3, 2, 0, {G::Select_Device, G::PROFIBUS_Slave, G::MBus, G::EtherNetIP}},
    {4, 2, 0, {G::Sel_Dev_Wire_Present, G::EtherNetIP, G::wMBus}},
    {4, 0, 1, {G::Sel_Dev_Wire_Present, G::EtherNetIP, G::wMBus, G::MBus}},
    {5, 2, 0, {G::Sel_Dev_Wire_Present, G::wMBus, G::PROFINET}},
    {5, 0, 1, {G::Sel_Dev_Wire_Present, G::wMBus, G::MBus, G::PROFINET}},
    {6, 2, 1, {G::MBus, G::CANopen, G::EtherNetIP}},
    {0, 2, 1, {}},
    {7, 2, 1, {}},
};
// clang-format on

class Shown_Groups : public ::testing::TestWithParam<Shown_Case> {};

// The vectors are compared in order, so a row fixes the sequence from top to bottom as well as the
// choice. Types 0 and 7 give an empty list, not an exception.
TEST_P(Shown_Groups, FollowTheTypeAndItsDeviceLists) {
    const Shown_Case& c = GetParam();
    EXPECT_EQ(shown_groups(c.type, c.Hardware_Type, c.Sel_Dev_MBus_Present), c.groups);
}

INSTANTIATE_TEST_SUITE_P(ParGen_Layout, Shown_Groups, ::testing::ValuesIn(shown_cases));

TEST(ParGen_Layout, OnlyTheEthernetGroupOfTypes3And6AndTheCanopenGroupAreShort) {
    for (int type = 1; type <= 6; ++type) {
        for (std::size_t g = 0; g < project::ParGen_Group_Count; ++g) {
            const auto group = static_cast<ParGen_Group>(g);
            const bool expected = (group == G::EtherNetIP && (type == 3 || type == 6)) ||
                                  (group == G::CANopen && type == 6);
            EXPECT_EQ(project::shown_short(type, group), expected)
                << "type " << type << " group " << g;
        }
    }
}

// Lowest control bottoms of a made-up form: each group's expanded height is 15 more.
Per_Group<int> bottoms() {
    // The braces set the groups not named here to 0.
    Per_Group<int> b{};
    b[project::group_index(G::EtherNetIP)] = 100;
    b[project::group_index(G::MBus)] = 40;
    b[project::group_index(G::CANopen)] = 205;
    return b;
}

TEST(ParGen_Layout, ExpandedGroupsStackFromTheTopWithTheirOwnHeights) {
    const std::vector<ParGen_Group> shown = {G::MBus, G::CANopen, G::EtherNetIP};
    Per_Group<bool> expanded{};
    expanded.fill(true);
    const Group_Stack stack = stack_groups(shown, expanded, bottoms());
    // 70 + 55 = 125; 131 + 220 = 351; 357 + 115 = 472.
    const std::vector<Group_Place> places = {
        {G::MBus, 70, 55}, {G::CANopen, 131, 220}, {G::EtherNetIP, 357, 115}};
    EXPECT_EQ(stack.groups, places);
    // Groups are 6 apart, as in 125 to 131. The buttons start 13 below the last group, 472 + 13 =
    // 485, and the form ends 41 below that, at 526.
    EXPECT_EQ(stack.buttons_top, 485);
    EXPECT_EQ(stack.client_height, 526);
}

TEST(ParGen_Layout, ACollapsedGroupIs26HighAndTheGroupsBelowMoveUp) {
    const std::vector<ParGen_Group> shown = {G::MBus, G::CANopen, G::EtherNetIP};
    Per_Group<bool> expanded{};
    expanded.fill(true);
    expanded[project::group_index(G::CANopen)] = false;
    const Group_Stack stack = stack_groups(shown, expanded, bottoms());
    const std::vector<Group_Place> places = {
        {G::MBus, 70, 55}, {G::CANopen, 131, 26}, {G::EtherNetIP, 163, 115}};
    EXPECT_EQ(stack.groups, places);
    // CANopen ends at 131 + 26 = 157, so EtherNetIP starts at 163 and ends at 278, which puts the
    // buttons at 291: 194 higher than before, the 220 - 26 that the group lost.
    EXPECT_EQ(stack.buttons_top, 291);
    EXPECT_EQ(stack.client_height, 332);

    expanded.fill(false);
    const Group_Stack all = stack_groups(shown, expanded, bottoms());
    const std::vector<Group_Place> collapsed = {
        {G::MBus, 70, 26}, {G::CANopen, 102, 26}, {G::EtherNetIP, 134, 26}};
    EXPECT_EQ(all.groups, collapsed);
    EXPECT_EQ(all.buttons_top, 173);
    EXPECT_EQ(all.client_height, 214);
}

} // namespace
