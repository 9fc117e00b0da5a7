#include "project_files.h"

#include "platform/file_case.h"
#include "platform/int_parse.h"
#include "platform/text_codec.h"
#include "shell/pargen_number.h"

#include <cstring>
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

std::optional<std::int32_t> ParGen_Values::number(const char* name) const {
    if (!file_.exists())
        return std::nullopt;
    return shell::read_pargen_number(file_.document(), file_.path(),
                                     platform::child_element(file_.root(), name));
}

std::int32_t ParGen_Values::required(const char* name, std::int32_t min, std::int32_t max) const {
    const std::optional<std::int32_t> v =
        file_.exists()
            ? shell::read_pargen_number_in(file_.document(), file_.path(),
                                           platform::child_element(file_.root(), name), min, max)
            : std::nullopt;
    if (!v)
        file_.fail(platform::Message::verbatim(platform::from_utf8(name)), {},
                   not_a_number_message(text(name)));
    return *v;
}

std::optional<QString> ParGen_Values::text(const char* name) const {
    if (!file_.exists())
        return std::nullopt;
    return platform::child_text(file_.root(), name);
}

} // namespace compiler
