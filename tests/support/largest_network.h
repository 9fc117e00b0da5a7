#pragma once

// The largest network the network reader takes, as the editor of a wireless model writes
// it: every node and variable of the reader's limits, every number at its longest, every
// free text the given one.

#include "project/network_file.h"
#include "project/network_model.h"

#include <QString>

namespace test_support {

inline project::TNodo longest_node(const QString& text) {
    project::TNodo node;
    node.Enable = true;
    node.Description = text;
    node.Node_ID_Primary = 255;
    node.Node_ID_Secondary = 99999999;
    node.Node_ID_Type = 1;
    node.Swap_Ident = 1;
    node.Cut_After = 249;
    node.MBus_Type = 0;
    node.wMBus_ManID = QStringLiteral("0xFFFF");
    node.wMBus_Add = QStringLiteral("0xFFFFFFFF");
    node.wMBus_Ver = QStringLiteral("255");
    node.wMBus_DevType = QStringLiteral("255");
    node.wMBus_En_Key = 1;
    for (QString& key : node.wMBus_Key)
        key = QStringLiteral("255");
    return node;
}

inline project::TVariabile longest_variable(const QString& text) {
    project::TVariabile variable;
    variable.Enable = true;
    variable.Description = text;
    variable.VIF_ASCII = text;
    variable.Type_Of_Data = 21;
    variable.Function_Field = 3;
    variable.Dimension = 7;
    variable.Unita = 10;
    variable.Storage_Number = 0xFFFFFFFF;
    variable.Tariff = 0xFFFFF;
    variable.VIFE = 151;
    variable.Length = 191;
    variable.Position = 100;
    return variable;
}

inline project::Node_List largest_network(const QString& text) {
    project::Node_List nodes;
    for (int n = 0; n < project::max_network_nodes; ++n) {
        project::TNodo node = longest_node(text);
        node.Var_List.assign(project::max_network_variables / project::max_network_nodes,
                             longest_variable(text));
        nodes.push_back(std::move(node));
    }
    return nodes;
}

} // namespace test_support
