#include "profinet_byte_count.h"

#include "platform/int_parse.h"
#include "platform/xml_document.h"

#include <QFileInfo>
#include <algorithm>

namespace project {
namespace {

using platform::File_Error;
using platform::File_Failure;

// Bytes of a value by its Dim; Dim 7 has the variable's own Length.
constexpr int dimension_sizes[] = {1, 2, 4, 8, 3, 6, 4};
constexpr int variable_length_dimension = 7;
constexpr int other_dimension_size = 2;
constexpr int time_point_type = 20;
constexpr int time_point_size = 6;
constexpr int integer32_size = 4;

// Where a node or a variable stands in the file, for the error that names it.
struct Place {
    const QString& file;
    QString element;
};

[[noreturn]] void fail(const Place& place, const char* attribute, const QString& message) {
    throw File_Failure(File_Error{.file = place.file,
                                  .element = place.element,
                                  .attribute = QString::fromLatin1(attribute),
                                  .message = message});
}

bool is_one(const pugi::xml_node& element, const char* name) {
    return QString::fromUtf8(element.attribute(name).value()) == u'1';
}

void require(const pugi::xml_node& element, const char* name, const Place& place) {
    if (!element.attribute(name))
        fail(place, name, QStringLiteral("the attribute is missing"));
}

// A number the reader must find.
std::int32_t required_number(const pugi::xml_node& element, const char* name, const Place& place) {
    require(element, name, place);
    const auto value = platform::parse_int32(QString::fromUtf8(element.attribute(name).value()));
    if (!value)
        fail(place, name, QStringLiteral("not a number"));
    return *value;
}

std::int32_t number_or(const pugi::xml_node& element, const char* name, std::int32_t missing) {
    return platform::parse_int32(QString::fromUtf8(element.attribute(name).value()))
        .value_or(missing);
}

// The network keeps these fields in one byte.
int byte_or(const pugi::xml_node& element, const char* name, int missing) {
    return number_or(element, name, missing) & 0xFF;
}

std::int64_t value_size(const pugi::xml_node& variable, int dimension) {
    if (dimension >= 0 && dimension < static_cast<int>(std::size(dimension_sizes)))
        return dimension_sizes[dimension];
    if (dimension == variable_length_dimension)
        return std::max(number_or(variable, "Length", 0), 0); // no value has a negative size
    return other_dimension_size;
}

std::int64_t variable_bytes(const pugi::xml_node& variable, bool by_position, const Place& place) {
    require(variable, "Desc", place);
    const std::int32_t type = required_number(variable, "Type", place);
    required_number(variable, "Fun_Field", place);
    const std::int32_t dimension = required_number(variable, "Dim", place);
    if (!is_one(variable, "Enable"))
        return 0;
    std::int64_t bytes = 0;
    if (is_one(variable, "TP_Mod_Regs") && (by_position || type == time_point_type))
        bytes = time_point_size;
    else if (is_one(variable, "ForceInteger32"))
        bytes = integer32_size;
    else
        bytes = value_size(variable, dimension);
    return bytes + (is_one(variable, "Scale") ? 1 : 0);
}

bool has_wireless_nodes(int converter_type) {
    return converter_type == 4 || converter_type == 5;
}

std::int64_t node_bytes(const pugi::xml_node& node, int converter_type, const Place& place) {
    require(node, "Descrizione", place);
    const bool enabled = QString::fromUtf8(node.attribute("Enable_Node").value()) != u'0';
    const bool by_position = byte_or(node, "Var_List_Type", 0) != 0;
    std::int64_t bytes = 0;
    if (byte_or(node, "Node_State", 0) == 1)
        bytes += 1;
    if (byte_or(node, "Ident_Num", 0) == 1)
        bytes += 4;
    if (has_wireless_nodes(converter_type) && byte_or(node, "MBus_Type", 1) == 0 &&
        byte_or(node, "wMBus_RSSI", 0) == 1)
        bytes += 2;
    int number = 0;
    for (const pugi::xml_node& variable : node.children()) {
        if (variable.type() != pugi::node_element)
            continue;
        ++number;
        const Place at{place.file, QStringLiteral("%1 %2 of %3")
                                       .arg(QString::fromUtf8(variable.name()))
                                       .arg(number)
                                       .arg(place.element)};
        bytes += variable_bytes(variable, by_position, at);
    }
    return enabled ? bytes : 0;
}

} // namespace

Network_Byte_Count profinet_bytes_from_network(const QString& File_MBus, int converter_type) {
    Network_Byte_Count count;
    if (!QFileInfo::exists(File_MBus))
        return count;
    platform::Xml_Document doc;
    if (auto error = doc.load_file(File_MBus)) {
        count.error = std::move(error);
        return count;
    }
    std::int64_t total = 0;
    int number = 0;
    try {
        for (const pugi::xml_node& node : doc.root().children()) {
            if (node.type() != pugi::node_element)
                continue;
            ++number;
            const Place at{File_MBus,
                           QStringLiteral("%1 %2").arg(QString::fromUtf8(node.name())).arg(number)};
            total += node_bytes(node, converter_type, at);
        }
    } catch (const File_Failure& failure) {
        count.error = failure.error();
        return count;
    }
    count.bytes = total == 0 ? 1 : total;
    return count;
}

} // namespace project
