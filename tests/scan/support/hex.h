#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace scan_test {

using Bytes = std::vector<std::uint8_t>;

// Hexadecimal text to bytes: pairs of digits, blanks and line ends ignored, "#" starts
// a comment that runs to the end of the line. Throws platform::Hex_Error on anything else.
Bytes hex_bytes(std::string_view text);

// A fixture file of tests/fixtures/scan, in the text form above.
Bytes load_hex_fixture(const std::string& name);
// Every fixture whose name starts with prefix, by name.
std::vector<std::string> fixture_names(const std::string& prefix);

Bytes concat(std::initializer_list<Bytes> parts);

// The characters of a text, one byte each.
inline Bytes text_bytes(std::string_view text) {
    return Bytes(text.begin(), text.end());
}

} // namespace scan_test
