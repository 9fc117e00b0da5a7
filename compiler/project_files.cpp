#include "project_files.h"

#include "platform/file_case.h"
#include "platform/int_parse.h"

#include <array>
#include <cstring>
#include <utility>

namespace compiler {
namespace {

// Parses an attribute's text by the platform's rule. Plain ASCII texts, which is what
// numbers are, are widened on the stack rather than through a QString: a large network
// has hundreds of thousands of them.
template <typename Int>
std::optional<Int> parse_number(const pugi::xml_attribute& a,
                                std::optional<Int> (*parse)(QStringView)) {
    if (a.empty())
        return std::nullopt;
    const char* text = a.value();
    std::array<char16_t, 64> wide;
    std::size_t n = 0;
    for (; text[n] != '\0'; ++n) {
        const auto c = static_cast<unsigned char>(text[n]);
        if (n == wide.size() || c >= 0x80)
            return parse(QString::fromUtf8(text));
        wide[n] = c;
    }
    return parse(QStringView(wide.data(), static_cast<qsizetype>(n)));
}

} // namespace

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

void Project_File::fail(const QString& element, const QString& attribute,
                        const QString& message) const {
    throw platform::File_Failure(platform::File_Error{
        .file = path_, .element = element, .attribute = attribute, .message = message});
}

std::optional<std::int32_t> Attribute_Reader::int32(const char* name) {
    return parse_number(find(name), platform::parse_int32);
}

std::optional<std::uint32_t> Attribute_Reader::low32(const char* name) {
    const auto v = parse_number(find(name), platform::parse_int64);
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
    return QString::fromUtf8(a.value());
}

QString not_a_number_message(const std::optional<QString>& text) {
    if (!text)
        return QStringLiteral("missing; it must be a whole number");
    return QStringLiteral("\"%1\" is not a whole number").arg(*text);
}

std::optional<std::int32_t> ParGen_Values::number(const char* name) const {
    const std::optional<QString> t = text(name);
    if (!t)
        return std::nullopt;
    return platform::parse_int32(*t);
}

std::int32_t ParGen_Values::required(const char* name) const {
    const std::optional<QString> t = text(name);
    const auto v = t ? platform::parse_int32(*t) : std::nullopt;
    if (!v)
        file_.fail(QString::fromUtf8(name), {}, not_a_number_message(t));
    return *v;
}

std::optional<QString> ParGen_Values::text(const char* name) const {
    if (!file_.exists())
        return std::nullopt;
    return platform::child_text(file_.root(), name);
}

} // namespace compiler
