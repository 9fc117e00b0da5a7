#pragma once

// Project files for the compiler's tests, written as the editors write them: ParGen.xml
// with one element per parameter, M_Bus.xml with attributes only.

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>
#include <utility>
#include <vector>

namespace compiler_test {

using Attributes = std::vector<std::pair<QString, QString>>;

// <Par_Gen><name>value</name>...</Par_Gen> and its version comment.
QByteArray pargen_xml(const Attributes& elements);

struct Test_Node {
    Attributes attributes;
    std::vector<Attributes> variables;
};
// ParGen.xml as a pretty-printing tool lays it out: a declaration, the root, then one
// element a line, two blanks in, each value as given; the element at index i of the list is
// on line i + 3, its name at column 4.
QByteArray pargen_laid_out(const Attributes& elements);
// <M-Bus_Network><Nodo ...><Variabile .../>...</Nodo>...</M-Bus_Network>
QByteArray mbus_xml(const std::vector<Test_Node>& nodes);

// An access file of the CANopen model: <root><group><row .../>...</group>...</root> and
// its version comment, the groups in the order given.
struct Test_Group {
    QString name;
    std::vector<Attributes> rows;
};
QByteArray access_xml(const QString& root, const std::vector<Test_Group>& groups);

// An override value that removes the attribute or element.
inline const QString Missing = QStringLiteral("\x01missing");
// `base` with each of `overrides` replacing the item of its name or added after them.
Attributes merged(Attributes base, const Attributes& overrides);

// The ParGen.xml items that the trailer of one type or another requires, with plain
// values, and the wired M-Bus line of the wireless models present.
inline const Attributes Required_Items = {{"Meter_Baud", "0"},      {"Meter_Par", "0"},
                                          {"Meter_Req_Delay", "1"}, {"DN_ID", "1"},
                                          {"DN_BAUD", "0"},         {"DN_NB_IN", "1"},
                                          {"PROFI_ID", "1"},        {"PROFI_NB_IN", "1"},
                                          {"PROFI_GSD", "0"},       {"Sel_Dev_MBus_Present", "1"}};

// An enabled variable (a 16-bit instantaneous energy value) and an enabled wired node at
// primary address 1 with no flags, each with the given attributes changed.
Attributes variable(const Attributes& overrides = {});
Test_Node node(const Attributes& overrides, std::vector<Attributes> variables);

// A project folder in a temporary directory.
class Project_Folder {
public:
    Project_Folder();
    QString path() const { return dir_.path(); }
    QString bin(const char* name) const; // path()/bin/name
    bool write_pargen(const QByteArray& xml) const;
    bool write_mbus(const QByteArray& xml) const;
    bool write_file(const QString& name, const QByteArray& contents) const;

private:
    QTemporaryDir dir_;
};

} // namespace compiler_test
