/*
 * Builds the text of the project files from lists of name and value pairs and writes it into a
 * temporary folder. variable and node make such lists by merging a test's changes into defaults;
 * the XML builders then write them in the order given. The builders do not look for Missing, so a
 * list that may hold it has to pass through merged first.
 */
#include "project_xml.h"

#include "support/files.h"

#include <algorithm>

namespace compiler_test {
namespace {

QByteArray escaped(const QString& text) {
    return text.toHtmlEscaped().replace(u'"', QStringLiteral("&quot;")).toUtf8();
}

QByteArray attribute_list(const Attributes& attributes) {
    QByteArray out;
    for (const auto& [name, value] : attributes)
        out += ' ' + name.toUtf8() + "=\"" + escaped(value) + '"';
    return out;
}

} // namespace

QByteArray pargen_xml(const Attributes& elements) {
    QByteArray out = "<Par_Gen>";
    for (const auto& [name, value] : elements)
        out += '<' + name.toUtf8() + '>' + escaped(value) + "</" + name.toUtf8() + '>';
    return out + "</Par_Gen><!--SW_VERSION = 3.007-->";
}

QByteArray pargen_laid_out(const Attributes& elements) {
    QByteArray out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Par_Gen>\n";
    // The value is not escaped, so it may carry markup of its own; a line break in it moves the
    // elements below down.
    for (const auto& [name, value] : elements)
        out += "  <" + name.toUtf8() + '>' + value.toUtf8() + "</" + name.toUtf8() + ">\n";
    return out + "</Par_Gen>\n<!--SW_VERSION = 3.007-->\n";
}

QByteArray mbus_xml(const std::vector<Test_Node>& nodes) {
    QByteArray out = "<M-Bus_Network>";
    for (const Test_Node& n : nodes) {
        out += "<Nodo" + attribute_list(n.attributes) + '>';
        for (const Attributes& v : n.variables)
            out += "<Variabile" + attribute_list(v) + "/>";
        out += "</Nodo>";
    }
    return out + "</M-Bus_Network><!--SW_VERSION = 3.007-->";
}

QByteArray access_xml(const QString& root, const std::vector<Test_Group>& groups) {
    QByteArray out = '<' + root.toUtf8() + '>';
    for (const Test_Group& g : groups) {
        out += '<' + g.name.toUtf8() + '>';
        for (const Attributes& row : g.rows)
            out += "<row" + attribute_list(row) + "/>";
        out += "</" + g.name.toUtf8() + '>';
    }
    return out + "</" + root.toUtf8() + "><!--SW_VERSION = 3.007-->";
}

Attributes merged(Attributes base, const Attributes& overrides) {
    for (const auto& [name, value] : overrides) {
        // Only the first item of the name is replaced, in its place; when the overrides repeat a
        // name, the last one wins.
        auto it = std::find_if(base.begin(), base.end(),
                               [&](const auto& item) { return item.first == name; });
        if (it == base.end())
            base.push_back({name, value});
        else
            it->second = value;
    }
    // Runs after all overrides are in, so Missing removes a default, and for an absent name it
    // leaves no trace.
    std::erase_if(base, [](const auto& item) { return item.second == Missing; });
    return base;
}

Attributes variable(const Attributes& overrides) {
    return merged({{"Enable", "1"}, {"Desc", "v"}, {"Type", "0"}, {"Fun_Field", "0"}, {"Dim", "1"}},
                  overrides);
}

Test_Node node(const Attributes& overrides, std::vector<Attributes> variables) {
    return {merged({{"Enable_Node", "1"}, {"ID_Primary", "1"}, {"Descrizione", "n"}}, overrides),
            std::move(variables)};
}

// The temporary directory is created here and deleted with the object, so paths taken from it must
// not be used afterwards.
Project_Folder::Project_Folder() = default;

// Only composes the path; the folder bin is not created.
QString Project_Folder::bin(const char* name) const {
    return dir_.filePath(QStringLiteral("bin/") + QString::fromLatin1(name));
}

bool Project_Folder::write_pargen(const QByteArray& xml) const {
    return test_support::write_file(dir_.filePath(QStringLiteral("ParGen.xml")), xml);
}

bool Project_Folder::write_mbus(const QByteArray& xml) const {
    return test_support::write_file(dir_.filePath(QStringLiteral("M_Bus.xml")), xml);
}

bool Project_Folder::write_file(const QString& name, const QByteArray& contents) const {
    return test_support::write_file(dir_.filePath(name), contents);
}

} // namespace compiler_test
