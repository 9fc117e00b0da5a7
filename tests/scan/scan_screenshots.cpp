// Renders the scan window's five phases offscreen to PNG files, for the wired-only
// layout (type 3) and the two-method layout (type 5), against the simulated converter:
// scan_screenshots <output folder>.
#include "engine_rig.h"
#include "scan/scan_dialogs.h"
#include "scan/scan_window.h"
#include "shell/lang_table.h"
#include "shell/start_up.h"
#include "support/meter_frames.h"
#include "support/screenshots.h"
#include "support/scripted_window_services.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <cstdio>

namespace {

using namespace scan_test;

// Upper bound in milliseconds for each wait below. A wait ends as soon as its condition holds, so
// only a run that is going wrong takes the full minute.
constexpr int Generous_Ms = 60000;
// Given to the simulated converter and typed into the window's port field; the two must agree for
// the scan to reach it.
constexpr std::uint16_t Wireless_Port = 10502;

// An empty port list keeps the pictures independent of the serial ports of the machine they are
// taken on.
class No_Ports final : public platform::Serial_Port_Lister {
public:
    QStringList device_paths() override { return {}; }
};

// A meter that holds one frame. The primary address goes into the meter and the frame header
// alike, and the header keeps only its low 8 bits. The id is BCD, so 0x22222222 reads as 22222222.
sim::Wired_Meter wired_meter(int primary, std::uint32_t id, const char* records) {
    sim::Wired_Meter m{primary, id, {}};
    Wired_Header header;
    header.a = static_cast<std::uint8_t>(primary);
    header.id_bcd = id;
    m.frames.push_back(wired_frame(header, hex_bytes(records)));
    return m;
}

// A meter heard encrypted, whose key the window does not have.
Link_Header encrypted_link() {
    Link_Header link;
    link.manufacturer = 0x2C2D;
    link.id = 0x87654321;
    return link;
}

// Runs one scan from options to results with a window and converter of its own. A failed step does
// not end the run: each step stands left of "&& ok", so it is still carried out and the later
// pictures are still tried.
bool shoot(int type, bool wireless, const QString& folder) {
    QTemporaryDir project;
    shell::Program_State state(type);
    shell::Set_Default_Lang(state.Lang);
    shell::Set_Type_Texts(state);
    test_support::Scripted_Window_Services services;
    Settled_Clock clock;
    No_Ports ports;
    scan::TFInsertKeyWireless key_dialog(state, services.boxes);
    scan::TFModbusStartAdd_SD start_dialog(state);
    scan::TFScanDecode window(state, services.services, ports, key_dialog, start_dialog,
                              fast_profile(clock));
    sim::Converter_Options options{
        .wireless_port = Wireless_Port,
        .meters = {wired_meter(5, 0x22222222, "04 13 D2040000 02 5B 1500")},
        .telegrams = {
            plain_short_telegram({}, 0x21, hex_bytes("04 13 39300000")),
            mode5_telegram(encrypted_link(), 0x5C, Key16{}, hex_bytes("0C 13 78563412"))}};
    // The same address is typed into the four octet fields below, which is how the window finds
    // the converter.
    options.address = Rig::converter_address();
    sim::Converter_Sim converter(options);
    clock.watch(&converter, &window.engine());
    window.Form_Type = type == 5 ? 1 : 0;
    window.XML_Code_Dev = type == 5 ? 17 : 3;
    window.FileName_MBus = project.filePath(QStringLiteral("M_Bus.xml"));
    window.show();
    const QStringList octets = Rig::converter_address().split(u'.');
    QLineEdit* edits[] = {window.E_IP1, window.E_IP2, window.E_IP3, window.E_IP4};
    for (int i = 0; i < 4; ++i)
        edits[i]->setText(octets[i]);
    // Type 5 with wireless gives "type5_wireless_", so the first picture is named
    // "type5_wireless_phase1".
    const QString prefix =
        QStringLiteral("type%1_%2_").arg(type).arg(wireless ? "wireless" : "wired");
    if (wireless) {
        window.CB_ScanMethod->setCurrentIndex(1);
        window.E_Port->setText(QString::number(Wireless_Port));
    }
    bool ok = test_support::save_screenshot(window, folder, prefix + "phase1");
    window.Btn_StartScan->click();
    if (wireless) {
        // At step 134 the radio module listens. It may still be taking the engine's last command,
        // so the sending is retried until it succeeds.
        ok = window.engine().wait_for_step(134, std::chrono::milliseconds(Generous_Ms)) && ok;
        ok = QTest::qWaitFor([&] { return converter.send_telegrams(); }, Generous_Ms) && ok;
        scan::Wireless_Grid* grid = window.ASG_Wireless;
        // Row 1 numbered "2" means that both telegrams have been decoded and drawn.
        ok = QTest::qWaitFor([&] { return grid->model()->index(1, 0).data().toString() == "2"; },
                             Generous_Ms) &&
             ok;
        ok = test_support::save_screenshot(window, folder, prefix + "phase4") && ok;
        window.Btn_StopScan->click();
        ok = QTest::qWaitFor([&] { return window.phase() == 5; }, Generous_Ms) && ok;
        // The clear meter's tree, opened to its detail lines.
        const QModelIndex first = grid->model()->index(0, 0);
        grid->setCurrentIndex(first);
        // Setting the current index does not emit clicked, and the tree is filled on that signal.
        emit grid->clicked(first);
        window.VST_Wireless->expandAll();
        ok = test_support::save_screenshot(window, folder, prefix + "phase5") && ok;
        // The grid's last columns with the two padlocks.
        grid->horizontalScrollBar()->setValue(grid->horizontalScrollBar()->maximum());
        ok = test_support::save_screenshot(window, folder, prefix + "phase5_right") && ok;
    } else {
        // A few progress lines, red and blue, before the poll ends the phase.
        ok =
            QTest::qWaitFor([&] { return window.LB_AvailableDevice->count() >= 8; }, Generous_Ms) &&
            ok;
        // The search lists one line per address from 0, so eight lines reach address 7 and include
        // the meter found at 5 among the missing ones.
        ok = test_support::save_screenshot(window, folder, prefix + "phase2") && ok;
        ok = QTest::qWaitFor([&] { return window.phase() == 3; }, Generous_Ms) && ok;
        window.VST->expandAll();
        ok = test_support::save_screenshot(window, folder, prefix + "phase3") && ok;
    }
    window.close();
    // The converter is declared after the window and so destroyed before it; the engine must be
    // idle by then, and the clock must let go of both.
    ok = window.engine().wait_idle(std::chrono::milliseconds(Generous_Ms)) && ok;
    clock.watch(nullptr, nullptr);
    return ok;
}

} // namespace

int main(int argc, char** argv) {
    // Qt picks its platform when the application object is built, so this comes first. A value
    // already set is kept, which lets the run be watched on a real display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: scan_screenshots <output folder>\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(folder);
    bool ok = shoot(3, false, folder);
    ok = shoot(5, false, folder) && ok;
    ok = shoot(5, true, folder) && ok;
    // Exit status 0 means that every step of all three runs succeeded, 1 that at least one failed;
    // 2 is kept for a missing argument.
    return ok ? 0 : 1;
}
