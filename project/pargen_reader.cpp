/*
 * Elements of the parameter file are looked up under the XML root and turned into numbers that are
 * checked against the rule of their field for one converter type. ParGen_Source owns the loaded
 * document and makes readers that only refer to it, so load comes first and the source must
 * outlive its readers. A reader's number asks switched_on whether a bad text matters, and that in
 * turn reads the options through number or text. Refusals leave as platform::File_Failure, with
 * the position that error_at finds.
 */
#include "pargen_reader.h"

#include "platform/file_case.h"
#include "platform/int_parse.h"
#include "shell/project_file_limits.h"

#include <stdexcept>
#include <utility>

namespace project {

ParGen_Reader::ParGen_Reader(const platform::Xml_Document& doc, QString path, bool exists,
                             int converter_type)
    : doc_(doc), path_(std::move(path)), exists_(exists), type_(converter_type) {
    (void)written_order(converter_type); // refuses a type outside 1 to 6
}

// An empty node stands for a missing element and tests false, which is how the callers below
// recognise it.
pugi::xml_node ParGen_Reader::node(ParGen_Element element) const {
    if (!exists_)
        return {};
    return platform::child_element(doc_.root(), element_info(element).name);
}

// An option holds its value: a number of its own rule, or its default when it is missing;
// a check box read as text is on as the text "1".
bool ParGen_Reader::switched_on(const Number_Rule& rule) const {
    // The field is on when all options hold their wanted value, and also when the rule has no
    // options. The call to number goes through the option's own rule, so the rules must not lead
    // from an option back to the same field, or the recursion would not end.
    for (const Number_Rule::Option& option : rule.options) {
        const ParGen_Element_Info& info = element_info(option.element);
        std::int32_t value = 0;
        if (number_rule(option.element, type_))
            value = number(option.element)
                        .value_or(info.form == Value_Form::Index ? info.missing_index : 0);
        else
            value = text(option.element) == QStringLiteral("1") ? 1 : 0;
        // For an option wanted at 1, a check box text of "0" or a missing element gives 0 here,
        // and the field counts as off.
        if (value != option.on)
            return false;
    }
    return true;
}

// A missing element is answered before its rule is looked up, so asking for an element without a
// rule throws logic_error only when the file has it.
std::optional<std::int32_t> ParGen_Reader::number(ParGen_Element element) const {
    const pugi::xml_node n = node(element);
    if (!n)
        return std::nullopt;
    const std::optional<Number_Rule> rule = number_rule(element, type_);
    if (!rule)
        throw std::logic_error("a number is read that no field of the type holds");
    // The options are read, and so held to their own rules, whatever the field holds.
    const bool on = switched_on(*rule);
    const QString value = platform::element_text(n);
    const platform::Int_Reading r =
        platform::read_int(platform::trim_blanks(value), rule->min, rule->max);
    // A number within the range is returned even when the field is switched off; the options
    // matter only for a text that fails.
    if (r.fault == platform::Int_Fault::None)
        return static_cast<std::int32_t>(r.value);
    if (!on)
        return std::nullopt;
    // The refusal quotes the text as the file holds it, blanks included.
    const platform::Message label = field_label(element, type_);
    const platform::Message refusal = platform::int_refusal(value, r.fault, rule->min, rule->max);
    fail_at(element, r.fault == platform::Int_Fault::Not_A_Number
                         ? platform::Message(u"%1; the field %2 takes %3 to %4", refusal, label,
                                             rule->min, rule->max)
                         : platform::Message(u"%1, the range of the field %2", refusal, label));
}

std::int32_t ParGen_Reader::required(ParGen_Element element) const {
    if (const std::optional<std::int32_t> v = number(element))
        return *v;
    // number gives nullopt for two reasons, and this test tells them apart: no element at all is
    // refused, while a switched-off field goes on to the default below.
    if (!node(element))
        throw platform::File_Failure(platform::File_Error{
            .file = path_,
            .element = platform::Message::verbatim(QString::fromLatin1(element_info(element).name)),
            .message = platform::Message(u"missing; it must be a whole number")});
    // A field switched off without a number of its own: the editor's value for a missing
    // element.
    return missing_number(element);
}

std::optional<QString> ParGen_Reader::text(ParGen_Element element) const {
    const pugi::xml_node n = node(element);
    if (!n)
        return std::nullopt;
    return platform::element_text(n);
}

platform::File_Error ParGen_Reader::error_at(ParGen_Element element,
                                             const platform::Message& message) const {
    // Without a node there is no line or column to report, so the error carries the path and the
    // element's name instead.
    const pugi::xml_node n = node(element);
    if (!n)
        return platform::File_Error{
            .file = path_,
            .element = platform::Message::verbatim(QString::fromLatin1(element_info(element).name)),
            .message = message};
    return doc_.error_at(n, path_, message);
}

void ParGen_Reader::fail_at(ParGen_Element element, const platform::Message& message) const {
    throw platform::File_Failure(error_at(element, message));
}

std::int32_t missing_number(ParGen_Element element) {
    const ParGen_Element_Info& info = element_info(element);
    if (info.form == Value_Form::Index)
        return info.missing_index;
    // A flag has no text and counts as 0. For the others the default text is parsed: DN_ID has
    // "10" and gives 10, while a text that does not parse gives 0.
    if (info.text == nullptr)
        return 0;
    return platform::parse_int32(QString::fromLatin1(info.text)).value_or(0);
}

std::optional<platform::File_Error> ParGen_Source::load(const QString& path) {
    platform::Found_File found = platform::find_project_file(path);
    path_ = std::move(found.path);
    exists_ = found.exists;
    // Cleared before the early returns, so that a failed or missing file leaves no elements of an
    // earlier load for the readers to find.
    doc_.clear();
    if (found.error)
        return std::move(found.error);
    if (!exists_)
        return std::nullopt;
    return doc_.load_file(path_, shell::ParGen_File_Limits);
}

} // namespace project
