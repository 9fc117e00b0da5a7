#pragma once

// Notation for expected bytes written by hand in the tests.

#include <QByteArray>
#include <cstdint>
#include <initializer_list>

namespace compiler_test {

inline QByteArray bytes(std::initializer_list<int> values) {
    QByteArray out;
    for (int v : values)
        out.append(char(v & 0xFF));
    return out;
}
inline QByteArray le16(std::uint32_t v) {
    return bytes({int(v & 0xFF), int(v >> 8 & 0xFF)});
}
inline QByteArray le32(std::uint32_t v) {
    return bytes({int(v & 0xFF), int(v >> 8 & 0xFF), int(v >> 16 & 0xFF), int(v >> 24 & 0xFF)});
}

} // namespace compiler_test
