#include "support/hex.h"

#include "platform/hex.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace scan_test {

Bytes hex_bytes(std::string_view text) {
    // Blanks, line ends and comments go; what is left must be whole pairs of digits.
    std::string digits;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '#') {
            while (i < text.size() && text[i] != '\n')
                ++i;
        } else if (c != ' ' && c != '\t' && c != '\n' && c != '\r') {
            digits += c;
        }
    }
    const QByteArray bytes = platform::hex_to_bytes(QByteArrayView(digits.data(), digits.size()));
    return Bytes(bytes.begin(), bytes.end());
}

Bytes load_hex_fixture(const std::string& name) {
    std::ifstream in(std::filesystem::path(KOMBRA_SCAN_FIXTURES) / name);
    if (!in)
        throw std::runtime_error("missing fixture " + name);
    std::stringstream text;
    text << in.rdbuf();
    return hex_bytes(text.str());
}

std::vector<std::string> fixture_names(const std::string& prefix) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(KOMBRA_SCAN_FIXTURES)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(prefix, 0) == 0 && entry.path().extension() == ".hex")
            names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

Bytes concat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

} // namespace scan_test
