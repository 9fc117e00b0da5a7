#pragma once

#include "compiler/project_files.h"
#include "compiler/table_image.h"
#include "project/network_model.h"

#include <array>
#include <cstdint>
#include <vector>

namespace compiler {

// Each pass takes the network by its own rules.
enum class Network_Rules {
    Ethernet, // the wired image of types 1 to 3, and the CANopen model's
    PROFIBUS, // the PROFIBUS model's own image: its enable, address and option rules
    Wireless, // types 4 and 5: wireless and, when present, wired meters
};

struct Network_Reading {
    Network_Rules rules = Network_Rules::Ethernet;
    bool wired_present = true; // the wireless models' Sel_Dev_MBus_Present
    int var_record = 26;       // bytes per variable record of the image being built
};

// One entry of the wireless key table.
struct Key_Entry {
    std::uint16_t Key_Man_ID = 0;
    std::uint32_t Key_Address = 0;
    std::uint8_t Key_Version = 0;
    std::uint8_t Key_Dev_Type = 0;
    std::array<std::uint8_t, 16> Key_Bytes{};
    std::uint8_t Key_Enabled = 0;
};

constexpr std::size_t Max_Node_Records = 255;  // the images count them in one byte
constexpr std::size_t Max_Wireless_Nodes = 32; // the key table's entries

struct Network {
    std::vector<TNodo> nodes; // the wired nodes first, then the wireless ones
    std::size_t wired_count = 0;
    std::vector<Key_Entry> keys; // one per wireless node, in the same order
};

// The records of the nodes of `model` (the network as the editor reads M_Bus.xml) that
// have at least one enabled variable, each with its enabled variables, in file order.
// Stops the compile at a VIF text the image cannot hold and when the network exceeds the
// images' counts; `mbus` names the file.
Network Read_Network(const project::Node_List& model, const Project_File& mbus,
                     const Network_Reading& how);

// Whether the CANopen model takes a node (and every image but the PROFIBUS model's), and
// whether it counts it as a wireless meter.
bool taken_by_images(const project::TNodo& node);
bool counted_as_wireless(const project::TNodo& node);

} // namespace compiler
