#pragma once

#include <QString>
#include <vector>

namespace test_support {

// A character that XML 1.0's production [2] Char (#x9 | #xA | #xD | [#x20-#xD7FF] |
// [#xE000-#xFFFD] | [#x10000-#x10FFFF]) leaves out, and its name in messages.
struct Outside_Xml_Char {
    QString text;
    QString name;
};

// The controls around the three allowed ones, both kinds of lone surrogate and the two
// noncharacters at the end of the first plane.
inline std::vector<Outside_Xml_Char> outside_xml_chars() {
    const auto unit = [](char16_t u) { return QString(QChar(u)); };
    return {
        {unit(0x0000), QStringLiteral("U+0000")}, {unit(0x0001), QStringLiteral("U+0001")},
        {unit(0x0008), QStringLiteral("U+0008")}, {unit(0x000B), QStringLiteral("U+000B")},
        {unit(0x000C), QStringLiteral("U+000C")}, {unit(0x001F), QStringLiteral("U+001F")},
        {unit(0xD800), QStringLiteral("U+D800")}, {unit(0xDFFF), QStringLiteral("U+DFFF")},
        {unit(0xFFFE), QStringLiteral("U+FFFE")}, {unit(0xFFFF), QStringLiteral("U+FFFF")},
    };
}

// What each refusal says after the field's name.
inline QString cannot_carry(const QString& name) {
    return QStringLiteral(" holds ") + name +
           QStringLiteral(", a character that an XML file cannot carry");
}

} // namespace test_support
