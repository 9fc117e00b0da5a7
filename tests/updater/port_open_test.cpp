// A port the updater cannot open: a port that is not there is "Device Not Found", as
// always; a port that is there but cannot be opened says so on the INIT line and in a
// message naming the port and the system's cause. Each case runs in a child process of
// its own, which may limit its files or hold the port itself.
#include "fast_profile.h"
#include "sim/bootloader_sim.h"
#include "support/child_process.h"
#include "updater/boot_link.h"
#include "updater/update_sequence.h"

#include <QSerialPort>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace {

using namespace updater;
using namespace updater_test;

constexpr auto generous = 60s;

enum class Port {
    Missing,       // a device path with nothing behind it
    Not_Serial,    // /dev/null: a device, but no serial line
    Over_Limit,    // the converter's port, under a file-size limit no lock file fits in
    Held_By_Other, // the converter's port, which another program holds open
};

struct Port_Case {
    const char* name;
    Port port;
    const char* init_line;
    const char* message; // %1: the port; nullptr for none
};

// clang-format off
const Port_Case port_cases[] = {
    {"missing",       Port::Missing,       "Device Not Found", nullptr},
    {"not_serial",    Port::Not_Serial,    "Port Not Opened",
     "The port %1 could not be opened: Inappropriate ioctl for device."},
    {"over_file_size_limit", Port::Over_Limit, "Port Not Opened",
     "The port %1 could not be opened: its lock file could not be written: File too large."},
    {"held_by_another_program", Port::Held_By_Other, "Port Not Opened",
     "The port %1 could not be opened: its lock file could not be taken: another program may be "
     "using the port."},
};
// clang-format on

class Port_Open : public ::testing::TestWithParam<Port_Case> {};

TEST_P(Port_Open, SaysWhyThePortDidNotOpen) {
    const Port_Case& c = GetParam();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The simulator is made in the child: a fork while its thread runs may copy a lock
    // that thread holds, and the child would wait for it for ever.
    const test_support::Child_End end = test_support::run_in_child([&]() -> std::string {
        sim::Bootloader_Sim sim;
        const QString port = c.port == Port::Missing ? QStringLiteral("/dev/kombra-no-such-port")
                             : c.port == Port::Not_Serial ? QStringLiteral("/dev/null")
                                                          : sim.port();
        QSerialPort other;
        if (c.port == Port::Held_By_Other) {
            other.setPortName(port);
            if (!other.open(QIODevice::ReadWrite))
                return "the other program could not open the port";
        }
        if (c.port == Port::Over_Limit && !test_support::limit_file_size(0))
            return "no limit";
        std::unique_ptr<Tarm_SER> link;
        Update_Sequence sequence(
            Build_Kind::Serial,
            parse_command_line(
                {port, "FW", "FR", "PW", "PR", dir.filePath("fw.bin"), dir.path() + '/'}),
            fast_profile(dir.path()).sequence, dir.path(), [&](const QString& name) {
                link = std::make_unique<Tarm_SER>(Build_Kind::Serial, name, fast_link());
                link->wait_port_attempt(generous);
                return link.get();
            });
        QStringList messages;
        QObject::connect(&sequence, &Update_Sequence::port_not_opened,
                         [&](const QString& error) { messages << error; });
        run_to_its_end(sequence);
        if (!sim.wait_drained(generous))
            return "the simulator was not drained";
        return port.toStdString() + '\n' + (sim.frames().empty() ? "" : "frames sent\n") +
               look_of(Line::Init, sequence.status(Line::Init)).text + '\n' +
               messages.join(u'\n').toStdString();
    });
    ASSERT_EQ(end.exit_code, 0) << end.said;
    // The child's first line is the port it used, which the message names.
    const qsizetype line_end = QString::fromStdString(end.said).indexOf(u'\n');
    ASSERT_GT(line_end, 0) << end.said;
    const QString port = QString::fromStdString(end.said).left(line_end);
    const QString expected = port + '\n' + QString::fromLatin1(c.init_line) + '\n' +
                             (c.message ? QString::fromLatin1(c.message).arg(port) : QString());
    EXPECT_EQ(QString::fromStdString(end.said), expected);
}

INSTANTIATE_TEST_SUITE_P(Table, Port_Open, ::testing::ValuesIn(port_cases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
