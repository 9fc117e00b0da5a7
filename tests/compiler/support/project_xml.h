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
// <M-Bus_Network><Nodo ...><Variabile .../>...</Nodo>...</M-Bus_Network>
QByteArray mbus_xml(const std::vector<Test_Node>& nodes);

// A project folder in a temporary directory.
class Project_Folder {
public:
    Project_Folder();
    QString path() const { return dir_.path(); }
    QString bin(const char* name) const; // path()/bin/name
    bool write_pargen(const QByteArray& xml) const;
    bool write_mbus(const QByteArray& xml) const;

private:
    QTemporaryDir dir_;
};

} // namespace compiler_test
