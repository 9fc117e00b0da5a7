#pragma once

// Random projects with a fixed seed, for the round trip through the independent reader
// and for the benchmark: what each node and variable holds, and the files written from
// it, with numbers in every notation the editors store.

#include "project_xml.h"

#include <QString>
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <random>
#include <vector>

namespace compiler_test {

struct Gen_Variable {
    QString enable; // as written; Missing for none
    int type = 0;
    int function = 0; // the list index
    int dim = 0;
    int unit = 0;
    bool scale = false;
    std::uint32_t storage = 0;
    std::uint32_t tariff = 0;
    int vife = 0;
    bool bcd = false;
    bool swap = false;
    bool tp = false;
    bool force = false;
    QString vif_text;
    int length = 0;
    int position = 1;
};

struct Gen_Node {
    QString enable_node; // as written; Missing for none
    bool wireless = false;
    int id_type = 0;
    std::uint32_t address = 0; // the meter's address, however it was written
    bool snd_nke = false;
    bool reset_app = false;
    bool node_state = false;
    bool ident_num = false;
    bool bcd_in = false;
    int swap_in = 0;
    int var_list_type = 0;
    int cut_after = 0; // the list index
    std::uint16_t man_id = 0;
    std::uint8_t version = 0;
    std::uint8_t dev_type = 0;
    bool key_enabled = false;
    std::array<std::uint8_t, 16> key{};
    bool rssi = false;
    std::vector<Gen_Variable> variables;
};

struct Gen_Project {
    int type = 1;
    // The ParGen.xml elements written, by name, with their values; nullopt: no file.
    std::optional<std::map<QString, std::int64_t>> pargen;
    std::optional<QString> station_name;          // PROFINET_NAME_STA when written
    std::optional<std::vector<Gen_Node>> network; // nullopt: no M_Bus.xml

    // The files' contents, numbers in the notations chosen for them.
    Attributes pargen_elements;
    std::vector<Test_Node> network_nodes;

    // The value of a ParGen.xml element, or `fallback` when it was not written.
    std::int64_t value(const char* name, std::int64_t fallback) const;
};

// A random project of the converter type: up to 10 nodes of up to 6 variables, some
// nodes and variables disabled, sometimes without one of the files.
Gen_Project random_project(int type, std::mt19937& rng);

// A project of `nodes` wired meters with `variables` enabled variables each, all within
// the limits of every image but the PROFIBUS model's own at its largest.
Gen_Project sized_project(int type, int nodes, int variables, std::mt19937& rng);

// Writes the project's files into the folder.
bool write_project(const Project_Folder& folder, const Gen_Project& project);

} // namespace compiler_test
