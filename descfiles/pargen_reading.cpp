/*
 * Looks up ParGen.xml elements through the project model's element table, so that names and
 * missing-element values come from one place and are not repeated in each writer.
 */
#include "pargen_reading.h"

#include "platform/int_parse.h"
#include "platform/xml_document.h"
#include "shell/pargen_number.h"

namespace descfiles {

std::optional<QString> pargen_text(const pugi::xml_node& root, project::ParGen_Element element) {
    return platform::child_text(root, project::element_info(element).name);
}

std::optional<std::int32_t> pargen_int(const platform::Xml_Document& doc, const QString& path,
                                       project::ParGen_Element element) {
    return shell::read_pargen_number(
        doc, path, platform::child_element(doc.root(), project::element_info(element).name));
}

std::int32_t pargen_missing_int(project::ParGen_Element element) {
    // The table holds the value as text; text that does not parse as a 32-bit number gives 0.
    return platform::parse_int32(QString::fromLatin1(project::element_info(element).text))
        .value_or(0);
}

QString pargen_name(project::ParGen_Element element) {
    return QString::fromLatin1(project::element_info(element).name);
}

} // namespace descfiles
