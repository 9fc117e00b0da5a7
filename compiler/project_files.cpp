#include "project_files.h"

#include "platform/file_case.h"
#include "platform/int_parse.h"
#include "platform/text_codec.h"
#include "shell/pargen_number.h"

#include <cstring>
#include <stdexcept>
#include <utility>

namespace compiler {

Project_File::Project_File(QString path, const platform::Xml_Limits& limits) {
    platform::Found_File found = platform::find_project_file(path);
    if (found.error)
        throw platform::File_Failure(std::move(*found.error));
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
    platform::File_Error error = doc_.error_at(node, path_, message);
    error.element = element;
    error.attribute = attribute;
    throw platform::File_Failure(std::move(error));
}

pugi::xml_node Project_File::variable_element(int node, int variable) const {
    const auto nth_element = [](const pugi::xml_node& parent, int n) {
        for (const pugi::xml_node& child : parent.children()) {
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
    const auto v = a.empty() ? std::nullopt : platform::parse_int64(a.value());
    if (!v)
        return std::nullopt;
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(*v) & 0xFFFFFFFFu);
}

bool Attribute_Reader::is(const char* name, const char* text) {
    const pugi::xml_attribute a = find(name);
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

pugi::xml_node ParGen_Values::node(project::ParGen_Element element) const {
    if (!file_.exists())
        return {};
    return platform::child_element(file_.root(), project::element_info(element).name);
}

// An option holds its value: a number of its own rule, or its default when it is missing;
// a check box the compile reads as text is on as the text "1".
bool ParGen_Values::switched_on(const project::Number_Rule& rule) const {
    for (const project::Number_Rule::Option& option : rule.options) {
        const project::ParGen_Element_Info& info = project::element_info(option.element);
        std::int32_t value = 0;
        if (project::number_rule(option.element, type_))
            value = number(option.element)
                        .value_or(info.form == project::Value_Form::Index ? info.missing_index : 0);
        else
            value = text(option.element) == QStringLiteral("1") ? 1 : 0;
        if (value != option.on)
            return false;
    }
    return true;
}

std::optional<std::int32_t> ParGen_Values::number(project::ParGen_Element element) const {
    const pugi::xml_node n = node(element);
    if (!n)
        return std::nullopt;
    const std::optional<project::Number_Rule> rule = project::number_rule(element, type_);
    if (!rule)
        throw std::logic_error("the compile reads a number that no field of the type holds");
    // The options are read, and so held to their own rules, whatever the field holds.
    const bool on = switched_on(*rule);
    const QString value = platform::element_text(n);
    if (project::is_blank(value) && !on)
        return std::nullopt;
    const platform::Int_Reading r =
        platform::read_int(platform::trim_blanks(value), rule->min, rule->max);
    if (r.fault == platform::Int_Fault::None)
        return static_cast<std::int32_t>(r.value);
    // The refusal quotes the text as the file holds it, blanks included.
    const platform::Message label = project::field_label(element, type_);
    const platform::Message refusal = platform::int_refusal(value, r.fault, rule->min, rule->max);
    fail_at(element, r.fault == platform::Int_Fault::Not_A_Number
                         ? platform::Message(u"%1; the field %2 takes %3 to %4", refusal, label,
                                             rule->min, rule->max)
                         : platform::Message(u"%1, the range of the field %2", refusal, label));
}

std::int32_t ParGen_Values::required(project::ParGen_Element element) const {
    if (const std::optional<std::int32_t> v = number(element))
        return *v;
    const pugi::xml_node n = node(element);
    if (!n)
        file_.fail(
            platform::Message::verbatim(QString::fromLatin1(project::element_info(element).name)),
            {}, not_a_number_message(std::nullopt));
    // Blank in a field that is switched off: the editor's value for a missing element.
    return *platform::parse_int32(project::element_info(element).text);
}

std::optional<QString> ParGen_Values::text(project::ParGen_Element element) const {
    const pugi::xml_node n = node(element);
    if (!n)
        return std::nullopt;
    return platform::element_text(n);
}

void ParGen_Values::fail_at(project::ParGen_Element element,
                            const platform::Message& message) const {
    throw platform::File_Failure(file_.document().error_at(node(element), file_.path(), message));
}

} // namespace compiler
