// A simulated converter for trying the scan window without hardware:
//   converter_sim [--address 127.0.0.2] [--wireless-port 502] [--module telit|radiocrafts]
//                 [--dump-size 256] [--interval MS] [--no-meters] [--other-address A]
//                 [--fault KIND[,match=TEXT|0xHEX][,at=N][,count=N]] ...
// prints where it listens, then every datagram it receives, until interrupted.
// Wired meters at primary addresses 0, 5 and 250 (the last answers in two frames);
// a radio meter whose plain telegram the module forwards every interval once it
// receives (every 5 s unless --interval says otherwise).
#include "sim/converter_sim.h"
#include "support/hex.h"
#include "support/meter_frames.h"

#include <QCoreApplication>
#include <QStringList>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <optional>

namespace {

// Pairs the spelling of a fault on the command line with its kind. parse_fault() and usage() both
// walk the table below, so an added row is accepted and listed in the help together.
struct Kind_Name {
    const char* name;
    sim::Fault_Kind kind;
};

constexpr Kind_Name kind_names[] = {
    {"no-answer", sim::Fault_Kind::No_Answer},
    {"wrong-answer", sim::Fault_Kind::Wrong_Answer},
    {"late-answer", sim::Fault_Kind::Late_Answer},
    {"other-address", sim::Fault_Kind::Other_Address},
};

// Base 0 lets the prefix choose the base: "0x10" gives 16, and a leading zero means octal, so
// "010" gives 8. Empty text, trailing characters, overflow and negative values all give nullopt.
std::optional<int> number(const QString& text) {
    bool ok = false;
    const int v = text.toInt(&ok, 0);
    return ok && v >= 0 ? std::optional(v) : std::nullopt;
}

// "0x" and hex digits are bytes; any other text stands for its characters.
std::optional<sim::Bytes> match_bytes(const QString& text) {
    // The prefix is case-sensitive, so "0X41" is taken as four characters. An exception from the
    // hex parser becomes nullopt, which makes the caller reject the whole option.
    if (text.startsWith(u"0x")) {
        try {
            return scan_test::hex_bytes(text.mid(2).toStdString());
        } catch (const std::exception&) {
            return std::nullopt;
        }
    }
    const QByteArray latin = text.toLatin1();
    return sim::Bytes(latin.begin(), latin.end());
}

// Splits at commas first, so a match text can't hold a comma itself; it has to be written in hex,
// as 0x2C. When a key is repeated, the last one wins.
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
        // Takes everything after the first '=', so "match=ATS460=5" keeps "ATS460=5" whole.
        // Without an '=' the value is empty: "at" and "count" then fail, while "match" yields no
        // bytes and so fits every datagram.
        const QString value = part.section(u'=', 1);
        if (key == u"match" && match_bytes(value)) {
            fault->match = *match_bytes(value);
        } else if (key == u"at" && number(value)) {
            fault->occurrence = *number(value);
        } else if (key == u"count" && number(value)) {
            fault->count = *number(value);
        } else {
            return std::nullopt;
        }
    }
    return fault;
}

// Returns the exit status, so that main() can end with it directly: 2 for bad arguments, as
// opposed to 1 when the converter can't start.
int usage() {
    std::fprintf(stderr,
                 "usage: converter_sim [--address A] [--wireless-port N] "
                 "[--module telit|radiocrafts] [--dump-size N] [--interval MS] [--no-meters] "
                 "[--other-address A] [--fault KIND[,match=TEXT|0xHEX][,at=N][,count=N]]...\n"
                 "kinds:");
    for (const auto& k : kind_names)
        std::fprintf(stderr, " %s", k.name);
    std::fprintf(stderr, "\n");
    return 2;
}

// Three meters on the line; the one at 250 announces a second frame.
std::vector<sim::Wired_Meter> sample_meters() {
    using scan_test::hex_bytes;
    using scan_test::wired_frame;
    // Address and identification number appear here and again in the entries below; change both
    // together, or a meter's frames will contradict its entry.
    scan_test::Wired_Header water{.a = 0, .id_bcd = 0x12345670, .medium = 0x07};
    scan_test::Wired_Header heat{.a = 5, .id_bcd = 0x12345671, .medium = 0x04};
    scan_test::Wired_Header gas{.a = 250, .id_bcd = 0x87654321, .medium = 0x03};
    // The closing 1F of the first frame at 250 announces the second. The frames repeat, so a third
    // request gets the first one again.
    return {
        {0, 0x12345670, {wired_frame(water, hex_bytes("04 13 39300000"))}},
        {5, 0x12345671, {wired_frame(heat, hex_bytes("04 06 10270000"))}},
        {250,
         0x87654321,
         {wired_frame(gas, hex_bytes("04 13 E8030000 1F")),
          wired_frame(gas, hex_bytes("02 5B 1500"))}},
    };
}

std::vector<sim::Bytes> sample_telegrams() {
    return {scan_test::plain_short_telegram({}, 0x21, scan_test::hex_bytes("04 13 39300000"))};
}

void print(const sim::Received& r) {
    QByteArray text;
    // Control bytes become dots so that a carriage return can't disturb the output line:
    // "ATS460=5\r" shows as "ATS460=5.".
    for (std::uint8_t b : r.bytes)
        text += b >= 0x20 && b < 0x7F ? char(b) : '.';
    const QByteArray hex = QByteArray(reinterpret_cast<const char*>(r.bytes.data()),
                                      static_cast<qsizetype>(r.bytes.size()))
                               .toHex(' ')
                               .toUpper();
    std::printf("port %u from %s:%u%s: %s  |%s|\n", r.port, qPrintable(r.from_address), r.from_port,
                r.fault ? " [fault]" : "", hex.constData(), text.constData());
    // Output to a pipe or file is block-buffered; without the flush, lines would show up late
    // there.
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    sim::Converter_Options options;
    options.address = QStringLiteral("127.0.0.2");
    options.meters = sample_meters();
    options.telegrams = sample_telegrams();
    // The option's own default of 0 would leave forwarding to send_telegrams(), which this program
    // doesn't call. "--interval 0" therefore stops the periodic telegrams.
    options.telegram_interval = std::chrono::milliseconds(5000);
    const QStringList args = app.arguments().mid(1);
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        const QString value = i + 1 < args.size() ? args[i + 1] : QString();
        const bool has_value = i + 1 < args.size();
        // Handled before the check for a value because it takes none, and so may stand last.
        if (a == u"--no-meters") {
            options.meters.clear();
            continue;
        }
        if (!has_value)
            return usage();
        // Steps onto the value, already read above, so that the loop's own increment moves on to
        // the next option.
        ++i;
        if (a == u"--address") {
            options.address = value;
        } else if (a == u"--other-address") {
            options.other_address = value;
        } else if (a == u"--wireless-port" && number(value) && *number(value) < 65536) {
            // The condition has limited the number to 0 to 65535, so the cast loses nothing; 65536
            // ends in usage().
            options.wireless_port = static_cast<std::uint16_t>(*number(value));
        } else if (a == u"--module" && (value == u"telit" || value == u"radiocrafts")) {
            options.module =
                value == u"telit" ? sim::Radio_Module::Telit : sim::Radio_Module::RadioCrafts;
        } else if (a == u"--dump-size" && number(value)) {
            options.memory_dump_size = *number(value);
        } else if (a == u"--interval" && number(value)) {
            options.telegram_interval = std::chrono::milliseconds(*number(value));
        } else if (a == u"--fault" && parse_fault(value)) {
            options.faults.push_back(*parse_fault(value));
        } else {
            return usage();
        }
    }

    // New threads inherit the signal mask. Were the signals unblocked in the simulator's thread,
    // one could be delivered there and kill the process by its default action instead of waiting
    // for sigtimedwait() below.
    sigset_t stop_signals;
    sigemptyset(&stop_signals);
    sigaddset(&stop_signals, SIGINT);
    sigaddset(&stop_signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr); // before the simulator's thread starts

    // The optional lets construction happen inside the try block while the converter lives on
    // until main() returns.
    std::optional<sim::Converter_Sim> converter;
    try {
        converter.emplace(options);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    std::printf("converter at %s, wired port %u, wireless port %u\n", qPrintable(options.address),
                options.wired_port, options.wireless_port);
    std::fflush(stdout);

    std::size_t printed = 0;
    // received() returns the whole log each time, so `printed` remembers how far the output has
    // got: with 3 printed and 5 logged, entries 3 and 4 follow.
    const auto print_new = [&] {
        const auto received = converter->received();
        for (; printed < received.size(); ++printed)
            print(received[printed]);
    };
    // 200,000,000 ns, so new datagrams are looked for about five times a second.
    const timespec tick{0, 200'000'000};
    // A timeout returns -1 and keeps the loop going; a pending SIGINT or SIGTERM returns its
    // positive number and ends it.
    while (sigtimedwait(&stop_signals, nullptr, &tick) < 0)
        print_new();
    // Picks up datagrams logged between the last tick and the signal.
    print_new();
    return 0;
}
