/*
 * Moves the settings in ParGen_Values to and from an XML file, driven by the ParGen_Element_Info
 * table. Reading and writing both walk written_order and pick the handling by each element's form,
 * reaching the value through the member pointer kept in its info. Reading starts from default
 * values and overwrites what the file supplies; writing builds a complete new document in memory
 * before saving it. Failures come back as a File_Error, and the exception thrown for a bad list
 * index is caught inside read_pargen.
 */
#include "pargen_file.h"

#include "platform/file_access.h"
#include "platform/file_case.h"
#include "platform/int_parse.h"

#include "platform/xml_document.h"
#include "platform/xml_text.h"
#include "shell/converter_types.h"
#include "shell/project_file_limits.h"

#include <QFile>

namespace project {
namespace {

// Prefix of the comment that write_pargen puts after the root; read_pargen looks at elements only,
// so it never depends on this text.
const QString version_comment = QStringLiteral("SW_VERSION = ");

bool inside_list(const ParGen_Element_Info& info, int index) {
    return index >= 0 && index < static_cast<int>(info.items.size());
}

// A list index, without the blanks and line ends around it, by the one number rule. A
// number outside the list reads as the element's missing value, and is noted; a text that
// holds no number is refused with its place.
void read_index(const platform::Xml_Document& doc, const QString& path, const pugi::xml_node& node,
                const ParGen_Element_Info& info, ParGen_Read& out) {
    // The untrimmed text is kept for the message and the note, while the trimmed one is parsed. In
    // a list of 4 entries last is 3, so " 2 " selects entry 2 and " 7 " is noted as found, with
    // missing_index shown.
    const QString text = platform::element_text(node);
    const std::int64_t last = static_cast<std::int64_t>(info.items.size()) - 1;
    const platform::Int_Reading r = platform::read_int(platform::trim_blanks(text), 0, last);
    if (r.fault == platform::Int_Fault::Not_A_Number)
        throw platform::File_Failure(doc.error_at(
            node, path,
            platform::int_refusal(text, r.fault, 0, last) +
                platform::Message(u"; it must be the number of an entry of the list")));
    // An entry outside the list would leave the list without a selection.
    if (r.fault == platform::Int_Fault::None) {
        out.values.*info.index = static_cast<int>(r.value);
        return;
    }
    out.values.*info.index = info.missing_index;
    out.outside_lists.push_back({info.element, text, info.missing_index});
}

void read_element(const platform::Xml_Document& doc, const QString& path,
                  const ParGen_Element_Info& info, ParGen_Read& out) {
    // An absent element leaves its default in place and is not noted.
    const pugi::xml_node node = platform::child_element(doc.root(), info.name);
    if (!node)
        return;
    ParGen_Values& values = out.values;
    const QString text = platform::element_text(node);
    switch (info.form) {
    case Value_Form::Edit:
        values.*info.edit = text;
        break;
    case Value_Form::Index:
        read_index(doc, path, node, info, out);
        break;
    case Value_Form::Flag:
        // Exactly "1" sets the flag; "0", "2" or an empty text clears it without a refusal or a
        // note, unlike a list index.
        values.*info.flag = text == u'1';
        break;
    case Value_Form::Constant:
        break; // the window always shows the constant
    }
}

QString written_text(const ParGen_Element_Info& info, const ParGen_Values& values) {
    switch (info.form) {
    case Value_Form::Edit:
        return values.*info.edit;
    case Value_Form::Index: {
        const int index = values.*info.index;
        // With 4 entries, an index of -1 or 4 is written as missing_index, so read_index does not
        // meet a number outside the list.
        return QString::number(inside_list(info, index) ? index : info.missing_index);
    }
    case Value_Form::Flag:
        return values.*info.flag ? QStringLiteral("1") : QStringLiteral("0");
    case Value_Form::Constant:
        break;
    }
    // Constants end up here: their text comes from the table, whatever the values hold.
    return QString::fromLatin1(info.text);
}

} // namespace

ParGen_Read read_pargen(const QString& path, int converter_type) {
    // Fetched before the file is looked up, so an invalid type throws ahead of any file access.
    const auto order = written_order(converter_type);
    ParGen_Read out;
    const platform::Found_File file = platform::find_project_file(path);
    if (file.error || !file.exists) {
        out.error = file.error;
        return out;
    }
    platform::Xml_Document doc;
    if (auto error = doc.load_file(file.path, shell::ParGen_File_Limits)) {
        out.error = std::move(error);
        return out;
    }
    try {
        for (const ParGen_Element element : order)
            read_element(doc, path, element_info(element), out);
    } catch (const platform::File_Failure& failure) {
        // Taken whole or not at all, like a file that is not XML.
        out.values = ParGen_Values{};
        // The notes gathered before the failure describe values that have just been discarded, so
        // they must go with them.
        out.outside_lists.clear();
        out.error = failure.error();
    }
    return out;
}

std::optional<platform::File_Error> write_pargen(const QString& path, const ParGen_Values& values,
                                                 int converter_type) {
    const auto order = written_order(converter_type);
    const QString version = QString::fromLatin1(shell::converter_info(converter_type).SW_Version);
    platform::Xml_Document doc;
    pugi::xml_node root = platform::append_element(doc.doc(), "Par_Gen");
    // Appended to the document, not to root, which places it after the root element.
    platform::append_comment(doc.doc(), version_comment + version);
    for (const ParGen_Element element : order) {
        const ParGen_Element_Info& info = element_info(element);
        platform::append_text_element(root, info.name, written_text(info, values));
    }
    // Edit texts are copied in unchecked, so this has to come before the save for a refusal to
    // leave the old file intact.
    if (auto error = platform::first_unsavable_text(doc.doc(), path))
        return error;
    return platform::save_project_file(
        path, [&] { return doc.save_file(path, shell::ParGen_File_Limits); });
}

std::optional<platform::File_Error> set_aside_unreadable_pargen(const QString& path) {
    return platform::set_aside_project_file(path);
}

} // namespace project
