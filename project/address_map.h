#pragma once

#include "platform/file_error.h"
#include "project/network_model.h"

#include <QString>
#include <optional>

namespace project {

// The fieldbus address map of the network: a header, then one line per mapped item of the
// enabled nodes and variables, each of five fields joined by "; " and ended by ";", every
// line ended by CR LF. Positions count from 0. A time point takes six bytes only for the
// type of data "Time Point"; RSSI bytes have no line. A ";" or line break in a description
// becomes a blank, so each item stays one line of five fields.
QString address_map_text(const Node_List& nodes);

// The name the map is saved under: as chosen when it holds ".csv" in any case anywhere,
// else with ".csv" appended.
QString address_map_file_name(const QString& chosen);

// Writes the map whole in Windows-1252, replacing the file; a failed write leaves an
// existing file as it was.
std::optional<platform::File_Error> write_address_map(const QString& path, const Node_List& nodes);

} // namespace project
