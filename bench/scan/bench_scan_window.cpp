// The scan window's GUI-thread time for wireless telegrams, offscreen, with the window
// listening to the simulated converter: telegrams are decoded on a thread of their own,
// as the converter link's listener decodes them, and handed to the window's wireless
// procedure. For 100, 1000 and 5000 meters listed, the GUI-thread time of listing them
// and then per telegram of meters heard again at 200 telegrams a second; then the GUI
// thread's share of a core with 1000 meters at 50 telegrams a second. The last line is
// per_telegram_us rows100=A rows1000=B rows5000=C
#include "engine_rig.h"
#include "scan/scan_dialogs.h"
#include "scan/scan_window.h"
#include "scan/telegram_decoder.h"
#include "shell/lang_table.h"
#include "shell/start_up.h"
#include "support/meter_frames.h"
#include "support/scripted_window_services.h"

#include <QApplication>
#include <QComboBox>
#include <QEventLoop>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <memory>
#include <random>
#include <thread>

namespace {

using namespace scan_test;
using Wall = std::chrono::steady_clock;

constexpr std::uint16_t Wireless_Port = 10502;
constexpr std::int32_t Telit_Listening = 134;
constexpr int Generous_Ms = 60000;

double thread_cpu_us() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e6 + double(t.tv_nsec) / 1e3;
}

class No_Ports final : public platform::Serial_Port_Lister {
public:
    QStringList device_paths() override { return {}; }
};

shell::Program_State wireless_state() {
    shell::Program_State state(5);
    shell::Set_Default_Lang(state.Lang);
    shell::Set_Type_Texts(state);
    return state;
}

// Meter m's telegram, the module's raw signal byte at its end.
Bytes telegram_of(int m, std::uint8_t raw_signal) {
    Link_Header link;
    link.manufacturer = 0x2C2D;
    link.id = 0x20000000u + static_cast<std::uint32_t>(m);
    return datagram(plain_short_telegram(link, 0x21, hex_bytes("04 13 39300000 02 5B 4600")), false,
                    raw_signal);
}

// The scan window of a wireless converter, listening to the simulated converter.
struct Listening_Window {
    Listening_Window()
        : state(wireless_state()), key_dialog(state, services.boxes), start_dialog(state),
          window(state, services.services, ports, key_dialog, start_dialog, fast_profile(clock)) {
        sim::Converter_Options options{.wireless_port = Wireless_Port,
                                       .module = sim::Radio_Module::Telit};
        options.address = Rig::converter_address();
        converter = std::make_unique<sim::Converter_Sim>(options);
        clock.watch(converter.get(), &window.engine());
        window.Form_Type = 1;
        window.XML_Code_Dev = 17;
        window.FileName_MBus = dir.filePath(QStringLiteral("M_Bus.xml"));
    }
    ~Listening_Window() {
        window.close();
        (void)window.engine().wait_idle(std::chrono::milliseconds(Generous_Ms));
        clock.watch(nullptr, nullptr);
    }

    bool listen() {
        window.show();
        if (!QTest::qWaitForWindowExposed(&window))
            return false;
        const QStringList octets = Rig::converter_address().split(u'.');
        QLineEdit* edits[] = {window.E_IP1, window.E_IP2, window.E_IP3, window.E_IP4};
        for (int i = 0; i < 4; ++i)
            edits[i]->setText(octets[i]);
        window.CB_ScanMethod->setCurrentIndex(1);
        window.E_Port->setText(QString::number(Wireless_Port));
        window.Btn_StartScan->click();
        return window.phase() == 4 && window.engine().wait_for_step(
                                          Telit_Listening, std::chrono::milliseconds(Generous_Ms));
    }

    QTemporaryDir dir;
    Settled_Clock clock;
    No_Ports ports;
    test_support::Scripted_Window_Services services;
    shell::Program_State state;
    scan::TFInsertKeyWireless key_dialog;
    scan::TFModbusStartAdd_SD start_dialog;
    scan::TFScanDecode window;
    std::unique_ptr<sim::Converter_Sim> converter;
};

struct Fed {
    double gui_us = 0; // GUI-thread CPU time
    double seconds = 0;
};

// Decodes the datagrams on a thread of their own, per_second of them a second (all at
// once when 0), while the GUI thread runs its event loop, until the grid has drawn
// the last of them.
Fed feed(scan::TFScanDecode& window, const std::vector<Bytes>& datagrams, double per_second) {
    QEventLoop loop;
    const double cpu_before = thread_cpu_us();
    const Wall::time_point start = Wall::now();
    std::thread listener([&] {
        const scan::Decode_Environment env;
        const scan::Wireless_Callback report = [&window](int index,
                                                         const scan::TSlave_wMBus& meter) {
            window.Proc_Wireless_Form(index, meter);
        };
        for (std::size_t k = 0; k < datagrams.size(); ++k) {
            if (per_second > 0)
                std::this_thread::sleep_until(
                    start + std::chrono::duration_cast<Wall::duration>(
                                std::chrono::duration<double>(double(k) / per_second)));
            (void)scan::Decode_Wireless_Frame(datagrams[k], false, window.meters(), env, report);
        }
        // The grid draws what it has been told within one refresh period.
        QMetaObject::invokeMethod(
            &loop,
            [&loop] {
                QTimer::singleShot(2 * scan::TFScanDecode::Grid_Refresh_Ms, &loop,
                                   &QEventLoop::quit);
            },
            Qt::QueuedConnection);
    });
    loop.exec();
    listener.join();
    return {thread_cpu_us() - cpu_before,
            std::chrono::duration<double>(Wall::now() - start).count()};
}

std::vector<Bytes> first_telegrams(int meters) {
    std::vector<Bytes> datagrams;
    for (int m = 0; m < meters; ++m)
        datagrams.push_back(telegram_of(m, 0xC0));
    return datagrams;
}

// Meters heard again in a fixed random order, each with another signal strength, so
// that every telegram changes its row.
std::vector<Bytes> repeated_telegrams(int meters, int count) {
    std::mt19937 pick(58118);
    std::uniform_int_distribution<int> meter(0, meters - 1);
    std::vector<Bytes> datagrams;
    for (int k = 0; k < count; ++k)
        datagrams.push_back(telegram_of(meter(pick), static_cast<std::uint8_t>(k)));
    return datagrams;
}

bool listed_all(Listening_Window& w, int meters) {
    return w.window.ASG_Wireless->model()->rowCount() == meters;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    constexpr int Repeats = 1000;
    constexpr double Repeat_Rate = 200;
    const int sizes[] = {100, 1000, 5000};
    double per_telegram[3] = {};
    for (int i = 0; i < 3; ++i) {
        const int meters = sizes[i];
        Listening_Window w;
        if (!w.listen()) {
            std::fprintf(stderr, "the window does not listen\n");
            return 1;
        }
        const Fed listing = feed(w.window, first_telegrams(meters), 0);
        const Fed again = feed(w.window, repeated_telegrams(meters, Repeats), Repeat_Rate);
        if (!listed_all(w, meters)) {
            std::fprintf(stderr, "the grid does not list %d meters\n", meters);
            return 1;
        }
        per_telegram[i] = again.gui_us / Repeats;
        std::printf("%5d meters: listed in %8.1f ms GUI time (%6.1f us each); %d telegrams at "
                    "%.0f/s: %6.1f us GUI time each\n",
                    meters, listing.gui_us / 1e3, listing.gui_us / meters, Repeats, Repeat_Rate,
                    per_telegram[i]);
    }

    {
        constexpr int Meters = 1000;
        constexpr double Rate = 50;
        constexpr int Seconds = 10;
        Listening_Window w;
        if (!w.listen()) {
            std::fprintf(stderr, "the window does not listen\n");
            return 1;
        }
        (void)feed(w.window, first_telegrams(Meters), 0);
        const Fed load = feed(w.window, repeated_telegrams(Meters, int(Rate) * Seconds), Rate);
        std::printf("%d meters at %.0f telegrams/s for %.1f s: GUI thread %.2f %% of a core\n",
                    Meters, Rate, load.seconds, 100.0 * load.gui_us / (load.seconds * 1e6));
    }
    std::printf("ratio rows5000/rows100 %.2f\n", per_telegram[2] / per_telegram[0]);
    std::printf("per_telegram_us rows100=%.1f rows1000=%.1f rows5000=%.1f\n", per_telegram[0],
                per_telegram[1], per_telegram[2]);
    return 0;
}
