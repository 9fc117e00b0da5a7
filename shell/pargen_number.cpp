#include "pargen_number.h"

#include "platform/int_parse.h"

#include <limits>

namespace shell {

std::optional<std::int32_t> read_pargen_number(const platform::Xml_Document& doc,
                                               const QString& file, const pugi::xml_node& element,
                                               const platform::Message& wanted) {
    if (!element)
        return std::nullopt;
    constexpr std::int64_t min = std::numeric_limits<std::int32_t>::min();
    constexpr std::int64_t max = std::numeric_limits<std::int32_t>::max();
    const QString text = platform::element_text(element);
    const platform::Int_Reading r = platform::read_int(platform::trim_blanks(text), min, max);
    // The refusal quotes the text as the file holds it, blanks included.
    if (r.fault == platform::Int_Fault::Not_A_Number)
        throw platform::File_Failure(
            doc.error_at(element, file, platform::int_refusal(text, r.fault, min, max) + wanted));
    if (r.fault != platform::Int_Fault::None)
        return std::nullopt;
    return static_cast<std::int32_t>(r.value);
}

} // namespace shell
