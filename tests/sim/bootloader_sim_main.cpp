// A simulated boot loader for trying the updater by hand:
//   bootloader_sim [--usb] [--word 0x58118000] [--no-protection-answer] [--baud 115200]
//                  [--fault KIND[,cmd=03][,addr=0x4000][,at=N][,count=N][,delay=MS]] ...
// prints the pseudo-terminal to give the updater as its port, then every frame received,
// until interrupted.
#include "sim/bootloader_sim.h"

#include <QCoreApplication>
#include <QStringList>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <optional>

namespace {

struct Kind_Name {
    const char* name;
    sim::Fault_Kind kind;
};

// Held_Reply has no name here, so the command line cannot ask for it: main() calls neither
// release_held() nor wait_drained(), and the reply would stay held.
constexpr Kind_Name kind_names[] = {
    {"no-answer", sim::Fault_Kind::No_Answer},  {"wrong-xor", sim::Fault_Kind::Wrong_Xor},
    {"bad-ack", sim::Fault_Kind::Bad_Ack},      {"lower-case", sim::Fault_Kind::Lower_Case_Hex},
    {"short", sim::Fault_Kind::Short_Reply},    {"split", sim::Fault_Kind::Split_Reply},
    {"slow", sim::Fault_Kind::Slow_Reply},      {"garbage", sim::Fault_Kind::Garbage},
    {"flipped", sim::Fault_Kind::Flipped_Byte}, {"hang-up", sim::Fault_Kind::Hang_Up},
};

// Base 0 lets the prefix choose: "0x4000" gives 16384, "25" is decimal and "010" is octal, giving
// 8. Empty text or trailing characters give nullopt.
std::optional<quint32> number(const QString& text) {
    bool ok = false;
    const quint32 v = text.toUInt(&ok, 0);
    return ok ? std::optional(v) : std::nullopt;
}

// The text before the first comma has to be a known kind; key=value pairs follow in any order. One
// unknown key or unreadable number rejects the whole text. Keys left out keep Fault's defaults, so
// "slow,delay=50" delays the reply to the first frame by 50 ms and leaves later ones alone.
std::optional<sim::Fault> parse_fault(const QString& text) {
    const QStringList parts = text.split(u',');
    std::optional<sim::Fault> fault;
    for (const auto& k : kind_names)
        if (parts[0] == QLatin1String(k.name))
            fault = sim::Fault{.kind = k.kind};
    if (!fault)
        return std::nullopt;
    for (const QString& part : parts.mid(1)) {
        const QString key = part.section(u'=', 0, 0);
        const auto value = number(part.section(u'=', 1));
        if (!value)
            return std::nullopt;
        if (key == u"cmd")
            fault->command = int(part.section(u'=', 1).toUInt(nullptr, 16));
        else if (key == u"addr")
            fault->address = *value;
        else if (key == u"at")
            fault->occurrence = int(*value);
        else if (key == u"count")
            fault->count = int(*value);
        else if (key == u"delay")
            fault->delay = std::chrono::milliseconds(*value);
        else
            return std::nullopt;
    }
    return fault;
}

int usage() {
    std::fprintf(stderr, "usage: bootloader_sim [--usb] [--word N] [--no-protection-answer] "
                         "[--baud N] [--fault KIND[,cmd=HEX][,addr=N][,at=N][,count=N]"
                         "[,delay=MS]]...\n"
                         "kinds:");
    for (const auto& k : kind_names)
        std::fprintf(stderr, " %s", k.name);
    std::fprintf(stderr, "\n");
    return 2;
}

void print_frame(const sim::Received_Frame& f) {
    // A frame of exactly 14 characters prints whole; a longer one is cut there and marked "+data".
    const QByteArray head = f.text.left(14);
    std::printf("%s%s%s%s%s\n", f.in_boot_loader ? "" : "(application) ", head.constData(),
                f.text.size() > 14 ? " +data" : "", f.check_ok ? "" : " bad-check",
                f.fault ? " [fault]" : "");
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    sim::Sim_Options options;
    std::vector<sim::Fault> faults;
    const QStringList args = app.arguments().mid(1);
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        // Empty behind the last argument, so an option that lacks its value fails number() or
        // parse_fault() and falls through to usage().
        const QString value = i + 1 < args.size() ? args[i + 1] : QString();
        if (a == u"--usb") {
            options.build = sim::Sim_Build::Usb;
        } else if (a == u"--word" && number(value)) {
            options.protection_word = *number(value);
            ++i;
        } else if (a == u"--no-protection-answer") {
            options.answers_protection_read = false;
        } else if (a == u"--baud" && number(value)) {
            options.baud = int(*number(value));
            ++i;
        } else if (a == u"--fault" && parse_fault(value)) {
            faults.push_back(*parse_fault(value));
            ++i;
        } else {
            return usage();
        }
    }

    sigset_t stop_signals;
    sigemptyset(&stop_signals);
    sigaddset(&stop_signals, SIGINT);
    sigaddset(&stop_signals, SIGTERM);
    // A new thread inherits its creator's signal mask. With the signals unblocked there, SIGINT
    // could be delivered to that thread and end the process by its default action, without the
    // destructor.
    pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr); // before the simulator's thread starts

    sim::Bootloader_Sim boot_loader(options);
    for (const auto& f : faults)
        boot_loader.add_fault(f);
    // Printed after the faults are added, so whoever opens the port on reading this line meets
    // them from the first frame. The flush matters when stdout is a pipe.
    std::printf("%s\n", qPrintable(boot_loader.port()));
    std::fflush(stdout);

    std::size_t printed = 0;
    const timespec tick{0, 200'000'000};
    // Gives -1 when the 200 ms tick runs out, and the signal's number once SIGINT or SIGTERM is
    // pending, which ends the loop. frames() returns the whole log each time, so `printed` marks
    // how far it has been shown.
    while (sigtimedwait(&stop_signals, nullptr, &tick) < 0) {
        const auto frames = boot_loader.frames();
        for (; printed < frames.size(); ++printed)
            print_frame(frames[printed]);
    }
    return 0;
}
