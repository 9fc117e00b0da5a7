/*
 * Checks the 2048-byte parameter blocks byte for byte: a block is initialised, sometimes changed
 * through its setters, saved into a QByteArray at a given position, and compared with an
 * Expected_Block image. The first 2044 bytes hold the data, and the last four hold the sum of
 * those bytes, little-endian. Any changed data byte therefore changes the end of the block too.
 */
#include "compiler/par_blocks.h"
#include "support/expected_block.h"

#include "support/qt_printers.h"
#include <gtest/gtest.h>

namespace {

using namespace compiler;
using compiler_test::Expected_Block;

QByteArray saved_app(const TPar_App& block) {
    QByteArray out;
    // The result is the position just past the block. EXPECT is needed because ASSERT cannot be
    // used in a function that returns a value.
    EXPECT_EQ(Save_Par_App(block, out, 0), 2048);
    return out;
}

QByteArray bytes(std::initializer_list<int> values) {
    QByteArray out;
    for (int v : values)
        out.append(char(v));
    return out;
}

TEST(Par_Blocks, ApplicationDefaults) {
    TPar_App block;
    block.set32(App::Port_1, 0xFFFFFFFF); // left over from an earlier compile
    Init_Par_App(block);
    const QByteArray saved = saved_app(block);
    EXPECT_EQ(saved, Expected_Block::app_defaults().bytes());
    EXPECT_EQ(saved.left(4), bytes({0x90, 0xD0, 0x03, 0x00})); // 250000
    EXPECT_EQ(saved.mid(40, 12), bytes({192, 168, 0, 5, 255, 255, 255, 0, 255, 255, 255, 255}));
    // 355 + 355 + 165 + 365 + 765 + 1020 + 55 + 192 + 165 + 370 + 18 + 192 + 142 + 405
    EXPECT_EQ(saved.right(4), bytes({0xD4, 0x11, 0x00, 0x00})); // 4564
}

TEST(Par_Blocks, CANopenDefaultsDifferInTheMarkerAlone) {
    TPar_App app;
    TPar_App canopen;
    Init_Par_App(app);
    Init_Par_CANopen(canopen);
    const QByteArray a = saved_app(app);
    const QByteArray c = saved_app(canopen);
    EXPECT_EQ(c, Expected_Block::canopen_defaults().bytes());
    // Stops before the sum at 2044, which has to differ.
    for (int i = 0; i < 2044; ++i) {
        if (i != 59) {
            EXPECT_EQ(a[i], c[i]) << "byte " << i;
        }
    }
    // Where char is signed, 192 would read as -64 without the cast.
    EXPECT_EQ(quint8(a[59]), 192);
    EXPECT_EQ(quint8(c[59]), 1);
    EXPECT_EQ(c.right(4), bytes({0x15, 0x11, 0x00, 0x00})); // 4564 - 191
}

TEST(Par_Blocks, BootDefaults) {
    TPar_Boot block;
    Init_Par_Boot(block);
    QByteArray saved;
    EXPECT_EQ(Save_Par_Boot(block, saved, 0), 2048);
    EXPECT_EQ(saved, Expected_Block::boot_defaults().bytes());
    EXPECT_EQ(saved.mid(40, 4), bytes({192, 168, 2, 205}));
    EXPECT_EQ(saved.mid(52, 2), bytes({0x10, 0x27}));
    EXPECT_EQ(saved[20], 1);
    EXPECT_EQ(saved[68], 1);
    EXPECT_EQ(saved.mid(132, 1912), QByteArray(1912, '\0'));
    // 1 + 567 + 765 + 1020 + 55 + 1
    EXPECT_EQ(saved.right(4), bytes({0x69, 0x09, 0x00, 0x00})); // 2409
}

TEST(Par_Blocks, BootBlockStoresOnlyItsFieldBytes) {
    TPar_Boot block;
    Init_Par_Boot(block);
    block.set8(200, 0x55); // past the 132 field bytes: zero fill in the image
    QByteArray saved;
    Save_Par_Boot(block, saved, 0);
    // Equality covers the sum as well, so the stray byte is neither stored nor counted.
    EXPECT_EQ(saved, Expected_Block::boot_defaults().bytes());
}

TEST(Par_Blocks, SavedAtAPositionInsideAnImage) {
    TPar_App block;
    Init_Par_App(block);
    block.set8(App::Key_Count, 3);
    // A non-zero filler exposes any write outside 2048 to 4095.
    QByteArray image(5000, '\x77');
    EXPECT_EQ(Save_Par_App(block, image, 2048), 4096);
    EXPECT_EQ(image.size(), 5000);
    EXPECT_EQ(image.left(2048), QByteArray(2048, '\x77'));
    EXPECT_EQ(image.mid(2048, 2048), Expected_Block::app_defaults().u8(564, 3).bytes());
    EXPECT_EQ(image.mid(4096), QByteArray(904, '\x77'));
}

TEST(Par_Blocks, FieldsAreLittleEndian) {
    TPar_App block;
    Init_Par_App(block);
    block.set32(App::MBus_Bit_Rate, 0x01020304);
    block.set16(App::Port_1, 0xAF12);
    // Octets keep their written order, unlike the integers above.
    block.set_octets(App::Dev_IP, {10, 1, 2, 3});
    const QByteArray saved = saved_app(block);
    EXPECT_EQ(saved.mid(508, 4), bytes({4, 3, 2, 1}));
    EXPECT_EQ(saved.mid(54, 2), bytes({0x12, 0xAF}));
    EXPECT_EQ(saved.mid(40, 4), bytes({10, 1, 2, 3}));
    // Comparing the whole block shows that the setters left neighbouring bytes alone.
    EXPECT_EQ(saved, Expected_Block::app_defaults()
                         .u32(508, 0x01020304)
                         .u16(54, 0xAF12)
                         .octets(40, {10, 1, 2, 3})
                         .bytes());
}

} // namespace
