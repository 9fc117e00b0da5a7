#include "platform/own_texts.h"

#include <array>
#include <cstddef>

namespace platform {
namespace {

constexpr bool numbers_ascend_in_range() {
    int previous = own_text_first - 1;
    for (const Own_Text_Entry& entry : own_texts) {
        if (entry.number <= previous || entry.number >= own_text_end || entry.english.empty())
            return false;
        previous = entry.number;
    }
    return true;
}
static_assert(numbers_ascend_in_range(), "own texts are listed once each, in order, in range");

// The code names a text by its words, so two texts may not share them.
constexpr bool words_differ() {
    for (std::size_t i = 0; i < std::size(own_texts); ++i) {
        for (std::size_t j = i + 1; j < std::size(own_texts); ++j) {
            if (own_texts[i].english == own_texts[j].english)
                return false;
        }
    }
    return true;
}
static_assert(words_differ(), "two own texts have the same words");

constexpr auto dense_table() {
    std::array<std::u16string_view, own_text_end - own_text_first> table{};
    for (const Own_Text_Entry& entry : own_texts)
        table[static_cast<std::size_t>(entry.number - own_text_first)] = entry.english;
    return table;
}

constexpr auto english_by_number = dense_table();

} // namespace

QStringView own_text_english(int number) {
    if (number < own_text_first || number >= own_text_end)
        return {};
    const std::u16string_view text =
        english_by_number[static_cast<std::size_t>(number - own_text_first)];
    return QStringView(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace platform
