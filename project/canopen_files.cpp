/*
 * Moves the two tables of an access file between XML and Access_Tables, with the layout from
 * access_file_layout supplying group names, attribute names, their order and the capacity. Reading
 * parses the whole document, runs read_table once per group and hands the result over only when
 * both groups succeed. Writing checks both tables before it builds a document, then scans its
 * text, and saves as the last step, so an earlier refusal has written nothing. Failures travel as
 * an optional File_Error, where nullopt means success.
 */
#include "canopen_files.h"

#include "platform/file_case.h"
#include "platform/text_codec.h"
#include "platform/xml_document.h"
#include "platform/xml_text.h"
#include "shell/converter_types.h"
#include "shell/project_file_limits.h"

namespace project {
namespace {

using platform::File_Error;

// The editors exist only in the CANopen model, so every file they write carries its
// software version.
constexpr int canopen_converter_type = 6;

using platform::Message;

File_Error group_error(const QString& path, const Table_Layout& layout, const Message& message) {
    return File_Error{.file = path,
                      .element = Message::verbatim(platform::from_utf8(layout.group)),
                      .message = message};
}

// Rows are appended one by one, so after an error `rows` can hold part of the table.
// read_access_file therefore passes a local value, which it drops on an error.
std::optional<File_Error> read_table(const pugi::xml_node& root, const Table_Layout& layout,
                                     const QString& path, Table_Rows& rows) {
    const pugi::xml_node group = platform::child_element(root, layout.group);
    if (!group)
        return group_error(path, layout, Message(u"the group is missing"));
    const auto elements = group.children();
    // Only elements count, so comments between rows neither use up capacity nor become rows.
    // Counting first refuses an oversized group before a row is converted: with a capacity of 30,
    // 30 elements pass and 31 do not.
    int count = 0;
    for (const pugi::xml_node& node : elements)
        count += node.type() == pugi::node_element ? 1 : 0;
    if (count > layout.capacity)
        return group_error(path, layout,
                           Message(u"%1 rows, but %2", count, capacity_refusal(layout)));
    rows.reserve(static_cast<std::size_t>(count));
    for (const pugi::xml_node& node : elements) {
        if (node.type() != pugi::node_element)
            continue;
        Table_Row row;
        row.reserve(layout.attributes.size());
        // Cells follow the layout's order, not the file's, so cell c - 1 belongs to grid column c
        // however the attributes are arranged. An attribute that is present but empty is accepted
        // as an empty cell.
        for (const char* name : layout.attributes) {
            const pugi::xml_attribute attribute = node.attribute(name);
            if (!attribute)
                return File_Error{.file = path,
                                  .element =
                                      Message(u"%1 %2 in %3", platform::from_utf8(node.name()),
                                              rows.size() + 1, platform::from_utf8(layout.group)),
                                  .attribute = platform::from_utf8(name),
                                  .message = Message(u"the attribute is missing")};
            row.push_back(platform::from_utf8(attribute.value()));
        }
        rows.push_back(std::move(row));
    }
    return std::nullopt;
}

// Why a table cannot be written whole; nullopt when it can.
std::optional<Message> unwritable(const Table_Layout& layout, const Table_Rows& rows) {
    // This test has to precede the writing because table_cell would turn a missing cell into an
    // empty attribute, and append_table would skip a surplus one.
    for (std::size_t r = 0; r < rows.size(); ++r) {
        if (static_cast<int>(rows[r].size()) != layout.columns())
            return Message(u"row %1 has %2 cells, but the table has %3 columns", r + 1,
                           rows[r].size(), layout.columns());
    }
    const Table_Extent extent = table_extent(layout, rows);
    if (extent.rows > layout.capacity)
        return capacity_refusal(layout);
    // With rows 1 and 2 filled, row 3 empty and text in row 5, the extent is {2, 4}: the message
    // names row 3 as the end and row 5 as the one that would be lost.
    if (extent.stray_row >= 0)
        return Message(u"row %1: %2", extent.rows + 1, end_refusal(extent.stray_row));
    return std::nullopt;
}

// Relies on unwritable having passed the table, since rows from the end on are left out here
// without an error.
void append_table(pugi::xml_node root, const Table_Layout& layout, const Table_Rows& rows) {
    pugi::xml_node group = platform::append_element(root, layout.group);
    const int end = table_extent(layout, rows).rows;
    for (int r = 0; r < end; ++r) {
        pugi::xml_node row = platform::append_element(group, "row");
        for (int c = 1; c <= layout.columns(); ++c)
            platform::append_attribute(row, layout.attributes[static_cast<std::size_t>(c - 1)],
                                       table_cell(rows[static_cast<std::size_t>(r)], c));
    }
}

} // namespace

std::optional<File_Error> read_access_file(Access_File file, const QString& path,
                                           Access_Tables& tables) {
    tables = {};
    const platform::Found_File found = platform::find_project_file(path);
    if (found.error || !found.exists)
        return found.error;
    platform::Xml_Document document;
    if (auto error = document.load_file(found.path, shell::Access_File_Limits))
        return error;
    const Access_File_Layout& layout = access_file_layout(file);
    Access_Tables read;
    for (std::size_t t = 0; t < read.tables.size(); ++t) {
        if (auto error = read_table(document.root(), layout.tables[t], found.path, read.tables[t]))
            return error;
    }
    // Reached only after both groups were read, which keeps the result all or nothing.
    tables = std::move(read);
    return std::nullopt;
}

std::optional<File_Error> write_access_file(Access_File file, const Access_Tables& tables,
                                            const QString& path) {
    const Access_File_Layout& layout = access_file_layout(file);
    for (std::size_t t = 0; t < tables.tables.size(); ++t) {
        if (auto why = unwritable(layout.tables[t], tables.tables[t]))
            return group_error(path, layout.tables[t], *why + Message(u"; nothing written"));
    }
    platform::Xml_Document document;
    pugi::xml_node root = platform::append_element(document.doc(), layout.root);
    platform::append_comment(
        document.doc(),
        QStringLiteral("SW_VERSION = ") +
            platform::from_utf8(shell::converter_info(canopen_converter_type).SW_Version));
    for (std::size_t t = 0; t < tables.tables.size(); ++t)
        append_table(root, layout.tables[t], tables.tables[t]);
    if (auto error = platform::first_unsavable_text(document.doc(), path))
        return error;
    return platform::save_project_file(
        path, [&] { return document.save_file(path, shell::Access_File_Limits); });
}

} // namespace project
