#pragma once

#include <QByteArray>
#include <QStringList>

// Checkers of the three description-file formats, written from the formats themselves
// (PROFIBUS DP configuration identifiers, GSDML references, EDS object dictionary), not
// from the writers. Each returns the problems it finds; none for a sound file.
namespace descfiles_test {

// Lines end in CR LF; frame lines are 85 characters; the identifier bytes of the modules
// add up to Max_Input_Len and Max_Output_Len, the modules and the slots to Max_Module,
// both lengths to Max_Data_Len; DP's limits hold.
QStringList check_gsd(const QByteArray& bytes);

// ISO-8859-1 bytes behind their declaration, lines ending in CR LF, a well-formed
// document, every reference (module, value item, menu, parameter, text) resolves, and the
// values the schema restricts keep its pattern and minimums: DNS_CompatibleName a DNS
// name, every DataItem Length at least 1.
QStringList check_gsdml(const QByteArray& bytes);

// Every object listed has its section and every section is listed, SubNumber matches the
// sub-sections, sub-index 0 counts them, every mapping entry points to an existing
// mappable object of its length, and the PDO limits hold.
QStringList check_eds(const QByteArray& bytes);

} // namespace descfiles_test
