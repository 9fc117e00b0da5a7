/*
 * Loads a project file for the passes of a compile and gives them shared ways to read its
 * attributes and to stop with an error that names the file. A file that does not exist is no error
 * here: the object stays empty and its user asks exists(). A file that cannot be read throws
 * platform::File_Failure, as fail and fail_at do. The number readers return nullopt for a missing
 * and for a malformed attribute alike; not_a_number_message tells the two apart from the
 * attribute's text.
 */
#include "project_files.h"

#include "platform/file_case.h"
#include "platform/int_parse.h"
#include "platform/text_codec.h"

#include <cstring>
#include <stdexcept>
#include <utility>

namespace compiler {

Project_File::Project_File(QString path, const platform::Xml_Limits& limits) {
    platform::Found_File found = platform::find_project_file(path);
    if (found.error)
        throw platform::File_Failure(std::move(*found.error));
    // The path that the search returned replaces the requested one, so later errors name the file
    // that was found.
    path_ = std::move(found.path);
    exists_ = found.exists;
    if (!exists_)
        return;
    if (auto error = doc_.load_file(path_, limits))
        throw platform::File_Failure(std::move(*error));
}

void Project_File::fail(const platform::Message& element, const QString& attribute,
                        const platform::Message& message) const {
    throw platform::File_Failure(platform::File_Error{
        .file = path_, .element = element, .attribute = attribute, .message = message});
}

void Project_File::fail_at(const pugi::xml_node& node, const platform::Message& element,
                           const QString& attribute, const platform::Message& message) const {
    // The document supplies the position of the node; the caller's names for the element and
    // attribute are added afterwards.
    platform::File_Error error = doc_.error_at(node, path_, message);
    error.element = element;
    error.attribute = attribute;
    throw platform::File_Failure(std::move(error));
}

pugi::xml_node Project_File::variable_element(int node, int variable) const {
    const auto nth_element = [](const pugi::xml_node& parent, int n) {
        for (const pugi::xml_node& child : parent.children()) {
            // Comments and text between elements are not counted. With n = 2 the second element
            // brings the counter to 0; an n of 0 goes straight to -1 and matches nothing.
            if (child.type() == pugi::node_element && --n == 0)
                return child;
        }
        return pugi::xml_node();
    };
    const pugi::xml_node parent = nth_element(root(), node);
    return parent ? nth_element(parent, variable) : pugi::xml_node();
}

std::optional<std::int32_t> Attribute_Reader::int32(const char* name) {
    const pugi::xml_attribute a = find(name);
    return a.empty() ? std::nullopt : platform::parse_int32(a.value());
}

std::optional<std::uint32_t> Attribute_Reader::low32(const char* name) {
    const pugi::xml_attribute a = find(name);
    // Parsing 64 bits wide accepts both spellings of one bit pattern: -1 and 4294967295 both end
    // as 0xFFFFFFFF after the mask.
    const auto v = a.empty() ? std::nullopt : platform::parse_int64(a.value());
    if (!v)
        return std::nullopt;
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(*v) & 0xFFFFFFFFu);
}

bool Attribute_Reader::is(const char* name, const char* text) {
    const pugi::xml_attribute a = find(name);
    // pugixml gives an empty string for a missing attribute, so without the first test a
    // comparison with "" would also succeed when the attribute is absent.
    return !a.empty() && std::strcmp(a.value(), text) == 0;
}

std::optional<QString> Attribute_Reader::text(const char* name) {
    const pugi::xml_attribute a = find(name);
    if (a.empty())
        return std::nullopt;
    return platform::from_utf8(a.value());
}

platform::Message not_a_number_message(const std::optional<QString>& text) {
    if (!text)
        return platform::Message(u"missing; it must be a whole number");
    return platform::Message(u"\"%1\" is not a whole number", *text);
}

} // namespace compiler
