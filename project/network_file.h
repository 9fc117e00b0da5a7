#pragma once

#include "platform/file_error.h"
#include "platform/xml_document.h"
#include "project/network_model.h"

#include <QByteArray>
#include <QString>
#include <optional>

namespace project {

// What the reader takes at most: far above the converters' tables (at most 255 node
// records), low enough that a damaged file cannot exhaust memory or bury the editor.
constexpr int max_network_nodes = 1000;
constexpr int max_network_variables = 20000;

// What reading M_Bus.xml gives: the whole network, or an error and no node at all, so a
// caller that keeps its own network until the read succeeds never holds half a file.
struct Network_Read {
    Node_List nodes;
    std::optional<platform::File_Error> error;
};

// Reads the network file as the editor and the scan write it. A missing file is an empty
// network, a missing attribute its default. Every child element of the document's first
// element is a node and every child element of a node a variable, whatever their names.
// Refused with an error naming the file, the node or variable, the attribute and the
// element's line and column: a file that is not XML, a node without Descrizione, a
// variable without Desc, Type, Fun_Field or Dim, a number attribute whose text is no
// number (numbers are decimal or hexadecimal after "$", "x" or "0x"; a legacy ID that is
// no number only gives way to ID_Primary and ID_Secondary), a number outside its field's
// range (32 bits, or 0 to 255 for an 8-bit field; the message gives the range), a key byte of an
// encrypted wireless node that is not a number from 0 to 255, and more nodes or variables than the
// limits above. Two counts the scan writes unchecked are held to their ranges instead: Cut_After to
// the editor's list (0 to 249), a variable's Position to 0 to 255. Throws std::out_of_range for a
// type outside 1 to 6.
Network_Read read_network(const QString& path, int converter_type);
// The same for a file's bytes; `name` names the file in errors.
Network_Read read_network_bytes(const QByteArray& bytes, const QString& name, int converter_type);
// The same for the document of a network file already loaded, so that every reader of the
// file (the compile among them) takes or refuses it by these rules.
Network_Read read_network_document(const platform::Xml_Document& doc, const QString& name,
                                   int converter_type);

// The file's bytes: root M-Bus_Network, one Nodo per node and one Variabile per variable
// with every attribute in written order, then the converter type's SW_VERSION comment.
// Types 4 and 5 write the wireless attributes of every node, a wired node's as well.
// Throws std::out_of_range for a type outside 1 to 6, as do the writers below.
QByteArray network_bytes(const Node_List& nodes, int converter_type);

// Rewrites the file whole, readable by its owner only, since it may hold meter keys. A
// failed write, or a text no XML file can carry, leaves the old file as it was.
std::optional<platform::File_Error> write_network(const QString& path, const Node_List& nodes,
                                                  int converter_type);

// Replaces the network file `target` by the file the user chose, but only when the chosen
// file reads as a network; otherwise `target` stays as it was and the reading error is
// returned. The chosen file's content is kept, attributes the editor does not know
// included, in the one saved form and readable by the owner only. Choosing `target`
// itself copies nothing.
std::optional<platform::File_Error> import_network(const QString& chosen, const QString& target,
                                                   int converter_type);

// What reading the byte budget from ParGen.xml gives. A missing file or element leaves the
// type's default; a file that is not XML, or a number outside the rule of its field
// (project::ParGen_Reader), leaves every default and sets error.
struct Budget_Read {
    Byte_Budget budget;
    std::optional<platform::File_Error> error;
};

// The budget, working mode and automatic count of the converter type, read from
// ParGen.xml. Throws std::out_of_range for a type outside 1 to 6.
Budget_Read read_byte_budget(const QString& pargen_path, int converter_type);

} // namespace project
