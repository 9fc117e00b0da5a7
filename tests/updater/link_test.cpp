// The link thread against the simulated boot loader.
#include "fast_profile.h"
#include "sim/bootloader_sim.h"
#include "updater/boot_link.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace {

using namespace updater;
using namespace updater_test;
using sim::Fault;
using sim::Fault_Kind;

QByteArray hex_of(const QByteArray& bytes) {
    return bytes.toHex().toUpper();
}

// Waits that end on an event get this long: far more than any of them takes.
constexpr auto generous = 30s;

// A converter's acknowledgement that the test holds back is not given up on meanwhile.
Link_Profile patient_link() {
    Link_Profile p = fast_link();
    p.ack_silent_polls = 100000;
    p.ack_deadline = std::chrono::hours(1);
    return p;
}

QByteArray xor_digits(const QByteArray& bytes) {
    quint8 x = 0;
    for (const char c : bytes)
        x ^= quint8(c);
    return hex_of(QByteArray(1, char(x)));
}

class Link : public ::testing::Test {
protected:
    void open(Build_Kind build, sim::Sim_Options options = {}, Link_Profile profile = fast_link()) {
        sim_ = std::make_unique<sim::Bootloader_Sim>(options);
        link_ = std::make_unique<Tarm_SER>(build, sim_->port(), profile);
        ASSERT_TRUE(link_->wait_port_attempt(generous));
        ASSERT_EQ(link_->Port_Open.load(), 1);
    }
    // Waits for the operation's end and for the simulator to have taken every frame.
    Link_Result finish() {
        EXPECT_TRUE(link_->wait_idle(generous));
        EXPECT_TRUE(sim_->wait_drained(generous));
        return link_->Result.load();
    }
    QString file(const char* name, const QByteArray& content) {
        const QString path = dir_.filePath(name);
        EXPECT_TRUE(write_file(path, content));
        return path;
    }
    std::vector<sim::Received_Frame> frames_of(int command) const {
        std::vector<sim::Received_Frame> out;
        for (const auto& f : sim_->frames())
            if (f.command == command)
                out.push_back(f);
        return out;
    }
    // The same, a frame sent again right after itself (a resend after an answer that
    // came late on a loaded machine) counted once.
    std::vector<sim::Received_Frame> blocks_of(int command) const {
        std::vector<sim::Received_Frame> out;
        for (const auto& f : frames_of(command))
            if (out.empty() || out.back().address != f.address)
                out.push_back(f);
        return out;
    }
    int frames_at(int command, quint32 address) const {
        int n = 0;
        for (const auto& f : frames_of(command))
            n += f.address == address ? 1 : 0;
        return n;
    }

    QTemporaryDir dir_;
    std::unique_ptr<sim::Bootloader_Sim> sim_;
    std::unique_ptr<Tarm_SER> link_; // goes before the simulator
};

TEST_F(Link, ImageOf200BytesGoesOutInTwoBlocksTheSecondPaddedWithZeros) {
    open(Build_Kind::Serial);
    const QByteArray image = random_bytes(200, 1);
    link_->File_Name = file("fw.bin", image);
    qint64 size = 0;
    ASSERT_EQ(link_->Write_Prog_Mem(0, size), Started);
    EXPECT_EQ(size, 200);
    EXPECT_EQ(finish(), Link_Result::Completed);
    EXPECT_EQ(link_->Block_Count.load(), 2);

    const auto writes = blocks_of(0x02);
    ASSERT_EQ(writes.size(), 2u);
    const QByteArray first = image.left(128);
    const QByteArray second = image.mid(128) + QByteArray(56, '\0');
    EXPECT_EQ(writes[0].text, "00004000020080" + hex_of(first) + xor_digits(first));
    EXPECT_EQ(writes[1].text, "00004080020080" + hex_of(second) + xor_digits(second));
    EXPECT_EQ(writes[1].text.size(), 272); // without its CR

    EXPECT_EQ(sim_->program_memory(0x4000, 256), image + QByteArray(56, '\0'));
    EXPECT_EQ(sim_->program_memory(0x4100, 1), QByteArray(1, '\xFF'));
}

TEST_F(Link, WholeFirmwareRangeIsRead) {
    open(Build_Kind::Serial);
    const QByteArray content = random_bytes(131072, 2);
    sim_->load_program_memory(0x4000, content);
    link_->File_Name = dir_.filePath("read.bin");
    ASSERT_EQ(link_->Read_Prog_Mem(0, 0), Started);
    EXPECT_EQ(finish(), Link_Result::Completed);
    EXPECT_EQ(link_->Block_Count.load(), 1024);
    EXPECT_EQ(read_file(link_->File_Name), content);
    const auto reads = blocks_of(0x03);
    ASSERT_EQ(reads.size(), 1024u);
    EXPECT_EQ(reads.front().text, "00004000030080");
    EXPECT_EQ(reads.back().text, "00023F80030080");
}

TEST_F(Link, RefusedOperationsSendNothing) {
    open(Build_Kind::Serial);
    qint64 size = -1;
    link_->File_Name = file("empty.bin", {});
    EXPECT_EQ(link_->Write_Prog_Mem(0, size), Refused);
    EXPECT_EQ(size, 0);
    link_->File_Name = file("too_big.bin", QByteArray(131073, 'x'));
    EXPECT_EQ(link_->Write_Prog_Mem(0, size), Refused);
    link_->File_Name = file("project_too_big.bin", QByteArray(16385, 'x'));
    EXPECT_EQ(link_->Write_Prog_Mem(1, size), Refused);
    link_->File_Name = file("pg_too_big.bin", QByteArray(0x10001, 'x'));
    EXPECT_EQ(link_->Write_Ext_Mem(0, size), Refused);
    link_->File_Name = dir_.filePath("read.bin");
    EXPECT_EQ(link_->Read_Prog_Mem(1, 16385), Refused);
    EXPECT_FALSE(QFile::exists(link_->File_Name)); // a refused read creates no file
    link_->File_Name = dir_.filePath("missing.bin");
    EXPECT_EQ(link_->Write_Prog_Mem(0, size), File_Error);
    link_->File_Name = dir_.filePath("no/such/folder/read.bin");
    EXPECT_EQ(link_->Read_Prog_Mem(0, 128), File_Error);
    EXPECT_EQ(link_->State.load(), Idle);
    EXPECT_TRUE(sim_->wait_drained(5s));
    EXPECT_TRUE(sim_->frames().empty());
}

TEST_F(Link, StarterWhileBusyChangesNothing) {
    open(Build_Kind::Serial, {}, patient_link());
    sim_->add_fault({.kind = Fault_Kind::Held_Reply, .command = 0x02, .address = 0x4000});
    link_->File_Name = file("fw.bin", random_bytes(1000, 3));
    qint64 size = 0;
    ASSERT_EQ(link_->Write_Prog_Mem(0, size), Started);
    ASSERT_TRUE(sim_->wait_received(0x02, 1, generous)); // the first block waits for its answer
    const QString busy_target = dir_.filePath("other.bin");
    link_->File_Name = busy_target; // the link took its file at the start
    EXPECT_EQ(link_->Read_Prog_Mem(0, 0), Busy);
    EXPECT_EQ(link_->Read_Protection(), Busy);
    EXPECT_FALSE(QFile::exists(busy_target));
    EXPECT_EQ(link_->Start_Addr.load(), 0x4000u);
    EXPECT_EQ(link_->End_Addr.load(), 0x4000u + 999);
    sim_->release_held();
    EXPECT_EQ(finish(), Link_Result::Completed);
    EXPECT_EQ(link_->Block_Count.load(), 8);
}

TEST_F(Link, SilentConverterEndsEachWaitAfterItsEmptyPolls) {
    Link_Profile profile = fast_link();
    profile.block_tries = 1;
    profile.ack_deadline = 10 * generous; // the empty polls end the wait, not the deadline
    open(Build_Kind::Serial, {}, profile);
    sim_->add_fault({.kind = Fault_Kind::No_Answer, .count = 0});
    const auto silence = profile.ack_silent_polls * profile.poll_interval;
    const auto data_wait = profile.data_polls * profile.poll_interval;
    // Bounds that only a wait counting the converter's own polls (11 s of silence, half a
    // second for a data reply) or the deadline would pass, never a loaded machine.
    const Link_Profile converter;
    const auto converter_silence = converter.ack_silent_polls * converter.poll_interval;

    link_->File_Name = file("fw.bin", random_bytes(128, 4));
    qint64 size = 0;
    QElapsedTimer t;
    t.start();
    ASSERT_EQ(link_->Write_Prog_Mem(0, size), Started);
    EXPECT_EQ(finish(), Link_Result::Failed);
    EXPECT_GE(t.elapsed(), silence.count());
    EXPECT_LT(t.elapsed(), converter_silence.count());
    EXPECT_TRUE(link_->Error_Flag.load());

    link_->File_Name = dir_.filePath("read.bin");
    t.restart();
    ASSERT_EQ(link_->Read_Prog_Mem(0, 128), Started);
    EXPECT_EQ(finish(), Link_Result::Failed);
    EXPECT_GE(t.elapsed(), data_wait.count());
    EXPECT_LT(t.elapsed(), converter_silence.count());
}

TEST_F(Link, BlockThatKeepsFailingEndsTheTransferAfterItsTries) {
    open(Build_Kind::Serial);
    sim_->add_fault({.kind = Fault_Kind::Bad_Ack, .command = 0x02, .address = 0x4080, .count = 0});
    link_->File_Name = file("fw.bin", random_bytes(1000, 5));
    qint64 size = 0;
    ASSERT_EQ(link_->Write_Prog_Mem(0, size), Started);
    EXPECT_EQ(finish(), Link_Result::Failed);
    EXPECT_EQ(frames_at(0x02, 0x4080), fast_link().block_tries);
    EXPECT_EQ(frames_at(0x02, 0x4100), 0); // nothing after the failed block
    EXPECT_EQ(link_->Block_Count.load(), 1);
}

TEST_F(Link, FailedBlockIsSentAgain) {
    open(Build_Kind::Serial);
    sim_->add_fault({.kind = Fault_Kind::Bad_Ack, .command = 0x02, .address = 0x4000});
    sim_->add_fault({.kind = Fault_Kind::Wrong_Xor, .command = 0x03, .address = 0x4080});
    const QByteArray image = random_bytes(256, 6);
    link_->File_Name = file("fw.bin", image);
    qint64 size = 0;
    ASSERT_EQ(link_->Write_Prog_Mem(0, size), Started);
    EXPECT_EQ(finish(), Link_Result::Completed);
    EXPECT_GE(frames_at(0x02, 0x4000), 2);
    EXPECT_TRUE(link_->Error_Flag.load());

    link_->File_Name = dir_.filePath("read.bin");
    ASSERT_EQ(link_->Read_Prog_Mem(0, 256), Started);
    EXPECT_EQ(finish(), Link_Result::Completed);
    EXPECT_GE(frames_at(0x03, 0x4080), 2);
    EXPECT_EQ(read_file(link_->File_Name), image);
}

TEST_F(Link, ProtectionWordIsReadMostSignificantFirst) {
    open(Build_Kind::Usb, {.protection_word = 0x12345678});
    ASSERT_EQ(link_->Read_Protection(), Started);
    EXPECT_EQ(finish(), Link_Result::Completed);
    EXPECT_EQ(quint32(link_->Prot_Word.load()), 0x12345678u);
    ASSERT_EQ(blocks_of(0x03).size(), 1u);
    EXPECT_EQ(blocks_of(0x03)[0].text, "0003F000030080");
}

TEST_F(Link, UnansweredProtectionReadTriesEightTimesInTheUsbBuild) {
    open(Build_Kind::Usb);
    sim_->add_fault({.kind = Fault_Kind::No_Answer, .command = 0x03, .count = 0});
    ASSERT_EQ(link_->Read_Protection(), Started);
    EXPECT_EQ(finish(), Link_Result::Failed);
    EXPECT_EQ(link_->Prot_Word.load(), -1);
    EXPECT_EQ(frames_at(0x03, 0x3F000), 8);
}

struct Protection_Case {
    const char* name;
    Build_Kind build;
    sim::Sim_Options converter;
    std::optional<Fault_Kind> fault; // on every read of the protection block
    Link_Result result;
    qint32 word; // Prot_Word afterwards
    int reads;   // of the protection block
    bool passes; // for the build's protection check
};

constexpr quint32 converter_word = 0x12345678; // neither 0 nor a build's marker

// clang-format off
const Protection_Case protection_cases[] = {
    {"serial_answered",       Build_Kind::Serial, {.protection_word = converter_word}, {},
     Link_Result::Completed, qint32(converter_word), 1, false},
    {"serial_unanswered",     Build_Kind::Serial,
     {.protection_word = converter_word, .answers_protection_read = false}, {},
     Link_Result::Completed, 0, 1, true},
    {"serial_wrong_check",    Build_Kind::Serial, {.protection_word = converter_word},
     Fault_Kind::Wrong_Xor, Link_Result::Completed, 0, 1, true},
    {"usb_wrong_check",       Build_Kind::Usb,    {.protection_word = converter_word},
     Fault_Kind::Wrong_Xor, Link_Result::Failed, -1, 8, false},
};
// clang-format on

class Protection_Read : public Link, public ::testing::WithParamInterface<Protection_Case> {};

// The serial build reads the word once and takes a read that fails for the word 0; the
// USB build tries eight times and has no word when every try fails.
TEST_P(Protection_Read, GivesTheBuildsWord) {
    const Protection_Case& c = GetParam();
    open(c.build, c.converter);
    if (c.fault)
        sim_->add_fault({.kind = *c.fault, .command = 0x03, .address = 0x3F000, .count = 0});
    ASSERT_EQ(link_->Read_Protection(), Started);
    EXPECT_EQ(finish(), c.result);
    EXPECT_EQ(link_->Prot_Word.load(), c.word);
    EXPECT_EQ(frames_at(0x03, 0x3F000), c.reads);
    EXPECT_EQ(frames_of(0x03).size(), size_t(c.reads));
    EXPECT_EQ(protection_passes(c.build, link_->protection_read(), link_->Prot_Word), c.passes);
}

INSTANTIATE_TEST_SUITE_P(Table, Protection_Read, ::testing::ValuesIn(protection_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Link, HangUpInMidTransferEndsItAndLeavesNoPort) {
    open(Build_Kind::Serial);
    sim_->add_fault({.kind = Fault_Kind::Hang_Up, .command = 0x02, .occurrence = 3});
    link_->File_Name = file("fw.bin", random_bytes(1000, 8));
    qint64 size = 0;
    ASSERT_EQ(link_->Write_Prog_Mem(0, size), Started);
    EXPECT_EQ(finish(), Link_Result::Failed);
    EXPECT_EQ(link_->Block_Count.load(), 2);
    EXPECT_EQ(link_->Port_Open.load(), 0);
    ASSERT_EQ(link_->Read_Protection(), Started);
    EXPECT_EQ(finish(), Link_Result::Failed); // every request on a lost port fails
}

TEST_F(Link, LineFullOfNoiseEndsTheTransfer) {
    open(Build_Kind::Serial);
    sim_->add_fault({.kind = Fault_Kind::Garbage, .command = 0x02, .occurrence = 2});
    link_->File_Name = file("fw.bin", random_bytes(1000, 9));
    qint64 size = 0;
    QElapsedTimer t;
    t.start();
    ASSERT_EQ(link_->Write_Prog_Mem(0, size), Started);
    EXPECT_EQ(finish(), Link_Result::Failed);
    EXPECT_EQ(link_->Block_Count.load(), 1);
    EXPECT_LT(t.elapsed(), 10 * fast_link().ack_deadline.count());
}

TEST_F(Link, StopEndsTheTransferAfterTheBlockInHand) {
    open(Build_Kind::Serial, {}, patient_link());
    sim_->add_fault({.kind = Fault_Kind::Held_Reply, .command = 0x02, .address = 0x4100});
    link_->File_Name = file("fw.bin", random_bytes(2000, 10));
    qint64 size = 0;
    ASSERT_EQ(link_->Write_Prog_Mem(0, size), Started);
    ASSERT_TRUE(sim_->wait_received(0x02, 1, generous, 0x4100)); // the third block is in hand
    link_->Stop();
    sim_->release_held();
    EXPECT_EQ(finish(), Link_Result::Cancelled);
    EXPECT_EQ(link_->Block_Count.load(), 3);
    EXPECT_EQ(blocks_of(0x02).size(), 3u); // nothing sent after the stop
}

TEST_F(Link, EraseClearsTheExternalMemory) {
    open(Build_Kind::Serial);
    link_->File_Name = file("var.bin", random_bytes(300, 11));
    qint64 size = 0;
    ASSERT_EQ(link_->Write_Ext_Mem(1, size), Started);
    EXPECT_EQ(finish(), Link_Result::Completed);
    EXPECT_EQ(frames_of(0x02)[0].text.left(14), "01010000020080");
    EXPECT_NE(sim_->external_memory(0x10000, 300), QByteArray(300, '\xFF'));
    ASSERT_EQ(link_->Erase_Ext_Mem(), Started);
    EXPECT_EQ(finish(), Link_Result::Completed);
    EXPECT_EQ(frames_of(0x04)[0].text, "01000000040000");
    EXPECT_EQ(sim_->external_memory(0, 0x20000), QByteArray(0x20000, '\xFF'));
}

TEST_F(Link, OnlyTheUsbBuildSendsTheResetAndTheBootJump) {
    open(Build_Kind::Serial);
    EXPECT_EQ(link_->Go_To_Boot(), Refused);
    ASSERT_EQ(link_->Reset_Device(), Started);
    EXPECT_EQ(finish(), Link_Result::Completed);
    EXPECT_TRUE(sim_->frames().empty());

    link_.reset();
    open(Build_Kind::Usb, {.build = sim::Sim_Build::Usb});
    EXPECT_FALSE(sim_->in_boot_loader());
    ASSERT_EQ(link_->Go_To_Boot(), Started);
    EXPECT_EQ(finish(), Link_Result::Completed);
    ASSERT_EQ(link_->Reset_Device(), Started);
    EXPECT_EQ(finish(), Link_Result::Completed);
    const auto frames = sim_->frames();
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0].text, "GO_TO_BOOT");
    EXPECT_EQ(frames[1].text, "00000000410000");
    EXPECT_EQ(sim_->boot_jumps(), 1);
    EXPECT_FALSE(sim_->in_boot_loader()); // restarted into the application
}

TEST_F(Link, CommandsWithoutAddressesLeaveThoseOfTheTransferBefore) {
    open(Build_Kind::Usb, {.build = sim::Sim_Build::Usb});
    ASSERT_EQ(link_->Go_To_Boot(), Started);
    EXPECT_EQ(finish(), Link_Result::Completed);
    link_->File_Name = file("fw.bin", random_bytes(200, 12));
    qint64 size = 0;
    ASSERT_EQ(link_->Write_Prog_Mem(0, size), Started);
    EXPECT_EQ(finish(), Link_Result::Completed);
    const std::function<int(Tarm_SER&)> commands[] = {
        [](Tarm_SER& l) { return l.Reset_Device(); },
        [](Tarm_SER& l) { return l.Go_To_Boot(); },
        [](Tarm_SER& l) { return l.Test_Read(); },
    };
    for (const auto& command : commands) {
        ASSERT_EQ(command(*link_), Started);
        finish();
        EXPECT_EQ(link_->Start_Addr.load(), 0x4000u);
        EXPECT_EQ(link_->End_Addr.load(), 0x40C7u);
        EXPECT_EQ(link_->Cur_Addr.load(), 0x4100u);
    }
}

TEST_F(Link, TestReadSendsItsFixedFrame) {
    open(Build_Kind::Serial);
    ASSERT_EQ(link_->Test_Read(), Started);
    finish();
    ASSERT_EQ(frames_of(0x03).size(), 1u);
    EXPECT_EQ(frames_of(0x03)[0].text, "01000000030039");
}

TEST(Link_Port, PortThatDoesNotOpenFailsEveryRequest) {
    Tarm_SER link(Build_Kind::Usb, "/dev/kombra-no-such-port", fast_link());
    ASSERT_TRUE(link.wait_port_attempt(generous));
    EXPECT_EQ(link.Port_Open.load(), 0);
    ASSERT_EQ(link.Read_Protection(), Started);
    ASSERT_TRUE(link.wait_idle(generous));
    EXPECT_EQ(link.Result.load(), Link_Result::Failed);
}

TEST(Link_Port, ClosingDuringALongWaitIsPrompt) {
    sim::Bootloader_Sim boot_loader;
    boot_loader.add_fault({.kind = Fault_Kind::No_Answer, .count = 0});
    QElapsedTimer t;
    {
        Tarm_SER link(Build_Kind::Serial, boot_loader.port()); // the converter's 11 s wait
        ASSERT_TRUE(link.wait_port_attempt(generous));
        ASSERT_EQ(link.Erase_Ext_Mem(), Started);
        ASSERT_TRUE(boot_loader.wait_received(0x04, 1, generous)); // the wait has begun
        t.start();
    }
    // Well inside the 11 s that the wait would otherwise last.
    EXPECT_LT(t.elapsed(), 5000);
}

} // namespace
