// Both updater programs, run as the configurator runs them against the simulated boot
// loader, closed from the title bar in each state a user can close them in: each must
// end cleanly, with exit code 0.
//
// The programs are the ones built beside this test; KOMBRA_UPDATER_DIR names another
// folder (a release build's bin/, say) to try those instead.
#include "sim/bootloader_sim.h"
#include "support/files.h"
#include "support/processes.h"
#include "support/virtual_display.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <csignal>
#include <gtest/gtest.h>
#include <random>
#include <sys/resource.h>

namespace {

using namespace std::chrono_literals;
using sim::Fault_Kind;
using sim::Sim_Build;

constexpr auto generous = 60s; // nothing here should take more than a few seconds

struct Program {
    const char* file;
    const char* caption;
    Sim_Build converter;
};

const Program serial_updater{"Ser_58118_Update", "SW58118 Serial Update", Sim_Build::Serial};
const Program usb_updater{"USB_58118_Update", "SW58118-B2 USB Update", Sim_Build::Usb};

enum class State {
    Service_Panel,    // started without arguments
    During_Transfer,  // the converter holds back its answer to the second firmware block
    During_Read_Back, // the converter holds back its answer to the second block read back
    After_Update,     // every line shows its final status
    // Under a file-size limit (ulimit -f) that the read-back file cannot stay within: the
    // read fails, and the program goes on to show it.
    After_Read_Back_Over_The_Limit,
    // Under a file-size limit that the port's lock file does not fit in: the port is there
    // but cannot be opened, and the program says why.
    Port_Lock_Over_The_Limit,
};

struct Close_Case {
    const char* name;
    Program program;
    State state;
};

// clang-format off
const Close_Case close_cases[] = {
    {"serial_service_panel",   serial_updater, State::Service_Panel},
    {"serial_during_transfer", serial_updater, State::During_Transfer},
    {"serial_during_read_back", serial_updater, State::During_Read_Back},
    {"serial_after_update",    serial_updater, State::After_Update},
    {"usb_service_panel",      usb_updater,    State::Service_Panel},
    {"usb_during_transfer",    usb_updater,    State::During_Transfer},
    {"usb_during_read_back",   usb_updater,    State::During_Read_Back},
    {"usb_after_update",       usb_updater,    State::After_Update},
    {"serial_read_back_over_file_size_limit", serial_updater, State::After_Read_Back_Over_The_Limit},
    {"usb_read_back_over_file_size_limit",    usb_updater,    State::After_Read_Back_Over_The_Limit},
    {"serial_port_lock_over_file_size_limit", serial_updater, State::Port_Lock_Over_The_Limit},
};
// clang-format on

constexpr int firmware_size = 1000; // 8 blocks
constexpr int project_size = 300;   // 3 blocks, the last one at 0x24100

QByteArray random_bytes(int size, unsigned seed) {
    std::mt19937 gen(seed);
    QByteArray out(size, Qt::Uninitialized);
    for (char& c : out)
        c = static_cast<char>(gen() & 0xFF);
    return out;
}

QString program_path(const Program& p) {
    const QByteArray dir = qgetenv("KOMBRA_UPDATER_DIR");
    return QDir(dir.isEmpty() ? QStringLiteral(KOMBRA_UPDATER_DIR) : QString::fromLocal8Bit(dir))
        .filePath(QString::fromLatin1(p.file));
}

bool has_readback_file(const QString& folder) {
    return !QDir(folder).entryList({QStringLiteral("*.b79")}, QDir::Files).isEmpty();
}

// Waits for `done` with a generous limit, looking every few milliseconds, and gives up
// at once when the program has ended.
bool wait_for(QProcess& program, const std::function<bool()>& done) {
    QElapsedTimer t;
    t.start();
    while (!done()) {
        program.waitForFinished(0); // takes note of an end
        if (program.state() == QProcess::NotRunning ||
            t.elapsed() > std::chrono::milliseconds(generous).count())
            return false;
        QThread::msleep(5);
    }
    return true;
}

class Updater_Close : public ::testing::TestWithParam<Close_Case> {};

TEST_P(Updater_Close, ClosingTheWindowEndsTheProgramWithExitCodeZero) {
    const Close_Case& c = GetParam();
    test_support::Virtual_Display display;
    ASSERT_TRUE(display.ready()) << display.error().toStdString();
    sim::Bootloader_Sim converter({.build = c.program.converter});
    if (c.state == State::During_Transfer)
        converter.add_fault({.kind = Fault_Kind::Held_Reply, .command = 0x02, .address = 0x4080});
    if (c.state == State::During_Read_Back)
        converter.add_fault({.kind = Fault_Kind::Held_Reply, .command = 0x03, .address = 0x4080});

    QTemporaryDir dir;
    const QString firmware = dir.filePath("MASTER/sim58118.sim");
    const QString project_folder = dir.filePath("PROJECTS/P1/bin") + '/';
    const QString temp = dir.filePath("tmp"); // the read-back files go here
    // Qt's own files go elsewhere, so that the temporary folder shows the updater's alone.
    const QString runtime = dir.filePath("runtime");
    ASSERT_TRUE(QDir(dir.path()).mkpath("MASTER") && QDir(dir.path()).mkpath("PROJECTS/P1/bin") &&
                QDir(dir.path()).mkpath("tmp") && QDir(dir.path()).mkpath("runtime") &&
                QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                   QFileDevice::ExeOwner));
    ASSERT_TRUE(test_support::write_file(firmware, random_bytes(firmware_size, 1)));
    ASSERT_TRUE(
        test_support::write_file(project_folder + "bank.bin", random_bytes(project_size, 2)));

    QProcess updater;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", display.name());
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.insert("TMPDIR", temp);
    env.insert("XDG_RUNTIME_DIR", runtime);
    updater.setProcessEnvironment(env);
    // The program starts as from a shell that leaves SIGXFSZ at its default, which ends a
    // program that writes past the file-size limit.
    // The lock file of the port takes some 80 bytes; a read-back block 128.
    const rlim_t limit_bytes = c.state == State::After_Read_Back_Over_The_Limit ? 100
                               : c.state == State::Port_Lock_Over_The_Limit     ? 10
                                                                                : 0;
    updater.setChildProcessModifier([limit_bytes] {
        std::signal(SIGXFSZ, SIG_DFL);
        rlimit limit{};
        if (limit_bytes > 0 && ::getrlimit(RLIMIT_FSIZE, &limit) == 0) {
            limit.rlim_cur = limit_bytes;
            ::setrlimit(RLIMIT_FSIZE, &limit);
        }
    });
    QStringList args;
    if (c.state != State::Service_Panel)
        args = {converter.port(), "FW", "FR", "PW", "PR", firmware, project_folder};
    updater.start(program_path(c.program), args);
    ASSERT_TRUE(updater.waitForStarted()) << updater.errorString().toStdString();

    quint32 window = 0;
    EXPECT_TRUE(wait_for(updater,
                         [&] {
                             window = display.wait_for_window(
                                 QString::fromLatin1(c.program.caption), 50ms);
                             return window != 0;
                         }))
        << "no window titled " << c.program.caption;
    EXPECT_TRUE(test_support::ignores_signal(updater.processId(), SIGXFSZ));
    // A box of the program's own, besides its window, closed from its title bar.
    const auto close_box = [&](const char* missing) {
        quint32 box = 0;
        EXPECT_TRUE(wait_for(updater, [&] {
            box = display.wait_for_window(QString::fromLatin1(c.program.caption), 50ms, window);
            return box != 0;
        })) << missing;
        EXPECT_TRUE(display.ask_to_close(box));
    };
    switch (c.state) {
    case State::Service_Panel:
        break;
    case State::During_Transfer:
        EXPECT_TRUE(wait_for(updater, [&] { return converter.addresses(0x02).size() >= 2; }));
        break;
    case State::During_Read_Back:
        EXPECT_TRUE(wait_for(updater, [&] { return converter.addresses(0x03).size() >= 2; }));
        break;
    case State::After_Update:
        // The USB build ends with the reset command; the serial build sends nothing after
        // the project's read-back, whose file is deleted once it has been compared.
        if (c.program.converter == Sim_Build::Usb) {
            EXPECT_TRUE(wait_for(updater, [&] { return converter.count(0x41) >= 1; }));
        } else {
            EXPECT_TRUE(wait_for(updater, [&] {
                const auto reads = converter.addresses(0x03);
                return !reads.empty() && reads.back() == 0x24100 && !has_readback_file(temp);
            }));
        }
        break;
    case State::After_Read_Back_Over_The_Limit:
        // The last firmware block read back, and its file gone again.
        EXPECT_TRUE(wait_for(updater, [&] {
            const auto reads = converter.addresses(0x03);
            return !reads.empty() && reads.back() == 0x4380 && !has_readback_file(temp);
        }));
        // The program says why the read-back was not kept, in a box of its own that
        // comes before the main window can be closed.
        close_box("no box about the read-back");
        break;
    case State::Port_Lock_Over_The_Limit:
        // Likewise why the port did not open.
        close_box("no box about the port");
        break;
    }
    EXPECT_TRUE(display.ask_to_close(window));

    const bool ended = updater.waitForFinished(int(std::chrono::milliseconds(generous).count()));
    if (!ended) {
        updater.kill();
        updater.waitForFinished();
    }
    EXPECT_TRUE(ended) << "still running after the close";
    EXPECT_EQ(updater.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(updater.exitCode(), 0) << updater.readAllStandardError().right(4000).toStdString();
    converter.release_held();

    switch (c.state) {
    case State::Service_Panel:
        EXPECT_TRUE(converter.frames().empty());
        break;
    case State::During_Transfer:
        EXPECT_EQ(converter.count(0x41), 0);
        EXPECT_NE(converter.program_memory(0x4000, firmware_size), random_bytes(firmware_size, 1));
        break;
    case State::During_Read_Back:
        EXPECT_EQ(converter.count(0x41), 0);
        EXPECT_EQ(converter.program_memory(0x4000, firmware_size), random_bytes(firmware_size, 1));
        break;
    case State::After_Update:
        EXPECT_EQ(converter.program_memory(0x4000, firmware_size), random_bytes(firmware_size, 1));
        EXPECT_EQ(converter.program_memory(0x24000, project_size), random_bytes(project_size, 2));
        break;
    case State::After_Read_Back_Over_The_Limit:
        // A firmware that could not be read back is no good: the project is not written.
        EXPECT_EQ(converter.program_memory(0x4000, firmware_size), random_bytes(firmware_size, 1));
        EXPECT_TRUE(converter.addresses(0x02).back() < 0x24000);
        EXPECT_EQ(converter.count(0x41), 0);
        break;
    case State::Port_Lock_Over_The_Limit:
        EXPECT_TRUE(converter.frames().empty());
        break;
    }
    EXPECT_EQ(QDir(temp).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList());
    EXPECT_TRUE(display.close());
}

INSTANTIATE_TEST_SUITE_P(Programs, Updater_Close, ::testing::ValuesIn(close_cases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
