// Whole images through the updater window and the simulated boot loader.
#include "update_run.h"

#include <gtest/gtest.h>

namespace {

using namespace updater;
using namespace updater_test;

TEST(Full_Image, FirmwareFillsItsRangeAndNothingBeyond) {
    Update_Run run(Build_Kind::Usb, {.build = sim::Sim_Build::Usb});
    const QByteArray firmware = run.make_firmware(131072);
    ASSERT_TRUE(run.run(run.args("FW", "FR", "NO", "NO"), std::chrono::minutes(5)));
    EXPECT_EQ(run.text("LInit"), "OK");
    EXPECT_EQ(run.text("LFirm"), "OK");
    EXPECT_EQ(run.text("LProj"), "Not Used");

    const std::vector<quint32> written = run.sim.addresses(0x02);
    ASSERT_EQ(written.size(), 1024u);
    for (std::size_t i = 0; i < written.size(); ++i)
        ASSERT_EQ(written[i], 0x4000u + 128u * i);
    const std::vector<quint32> read = run.sim.addresses(0x03);
    ASSERT_EQ(read.size(), 1u + 1024); // protection word, then the read-back
    EXPECT_EQ(read.front(), 0x3F000u);
    for (std::size_t i = 1; i < read.size(); ++i)
        ASSERT_EQ(read[i], 0x4000u + 128u * (i - 1));
    EXPECT_EQ(run.sim.program_memory(0x4000, 131072), firmware);
    EXPECT_EQ(run.sim.program_memory(0x24000, 0x4000), QByteArray(0x4000, '\xFF'));
    EXPECT_EQ(run.sim.count(0x41), 1);
    EXPECT_TRUE(run.readback_files_left().isEmpty());
}

TEST(Full_Image, ProjectImageFillsItsRange) {
    Update_Run run(Build_Kind::Serial);
    const QByteArray project = run.make_project(16384);
    ASSERT_TRUE(run.run(run.args("NO", "NO", "PW", "PR"), std::chrono::minutes(2)));
    EXPECT_EQ(run.text("LFirm"), "Not Used");
    EXPECT_EQ(run.text("LProj"), "OK");
    EXPECT_EQ(run.sim.addresses(0x02).size(), 128u);
    EXPECT_EQ(run.sim.program_memory(0x24000, 16384), project);
    EXPECT_EQ(run.sim.program_memory(0x28000, 1), QByteArray(1, '\xFF'));
    expect_writes_inside(run.sim, 0, 16384);
}

} // namespace
