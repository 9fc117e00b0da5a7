// glibc's converters driven in steps of bounded memory: characters cut by the end of a step
// read whole, and a converter that writes more than its bound is stopped.

#include "platform/iconv_converter.h"

#include <gtest/gtest.h>

namespace {

using platform::Iconv_Converter;
using platform::Iconv_Stop;

// The input goes to the converter 4096 bytes at a time: each case puts one of its characters
// across that border. Shift_JISX0213 86 63 is U+00E6 U+0300, GB18030 81 30 81 30 is U+0080,
// ISO-2022-JP ESC $ B 24 22 ESC ( B is U+3042.
TEST(Iconv_Converter, CharactersAcrossTheEndOfAStepReadWhole) {
    // clang-format off
    const struct { const char* encoding; qsizetype before; QByteArray unit; QByteArray utf8; } cases[] = {
        {"SHIFT_JISX0213", 4095, "\x86\x63",             "\xC3\xA6\xCC\x80"},
        {"GB18030",        4094, "\x81\x30\x81\x30",     "\xC2\x80"},
        {"GB18030",        4093, "\x81\x30\x81\x30",     "\xC2\x80"},
        {"ISO-2022-JP",    4094, "\x1B$B\x24\x22\x1B(B", "\xE3\x81\x82"},
        {"ISO-2022-JP",    4092, "\x1B$B\x24\x22\x1B(B", "\xE3\x81\x82"},
        {"ISO-2022-JP",    4090, "\x1B$B\x24\x22\x1B(B", "\xE3\x81\x82"},
    };
    // clang-format on
    for (const auto& c : cases) {
        const QByteArray input = QByteArray(c.before, 'A') + c.unit.repeated(3000);
        Iconv_Converter cd(c.encoding);
        ASSERT_TRUE(cd.valid()) << c.encoding;
        QByteArray out;
        qsizetype at = 0;
        qsizetype used = 0;
        EXPECT_EQ(cd.convert(input, at, out, used), Iconv_Stop::None) << c.encoding;
        EXPECT_EQ(at, input.size()) << c.encoding;
        EXPECT_TRUE(out.first(used) == QByteArray(c.before, 'A') + c.utf8.repeated(3000))
            << c.encoding << " " << c.before;
        EXPECT_LE(out.size(), input.size() * platform::most_utf8_per_byte + 64) << c.encoding;
    }
}

// Shift_JISX0213 gives two bytes of UTF-8 for each byte of 86 63. Held to one byte a byte, the
// converter runs out of room between the two characters of a pair, where glibc's would write
// the second one without end: it is stopped, and takes no more memory than its bound.
TEST(Iconv_Converter, ConverterThatWritesBeyondItsBoundIsStopped) {
    const QByteArray input = QByteArray("A") + QByteArray("\x86\x63").repeated(3000);
    Iconv_Converter cd("SHIFT_JISX0213", 1);
    QByteArray out;
    qsizetype at = 0;
    qsizetype used = 0;
    EXPECT_EQ(cd.convert(input, at, out, used), Iconv_Stop::Stalled);
    EXPECT_LE(out.size(), input.size() + 64);
    // What it kept is whole characters of the text.
    const QByteArray text = QByteArray("A") + QByteArray("\xC3\xA6\xCC\x80").repeated(3000);
    EXPECT_TRUE(out.first(used) == text.first(used));
    EXPECT_NE(static_cast<unsigned char>(text[used]) & 0xC0, 0x80);
}

} // namespace
