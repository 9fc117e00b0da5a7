/*
 * Sets up one run of the updater window against the simulated boot loader and offers the checks
 * that tests share. The constructor builds a temporary folder tree, the image makers fill it, and
 * args() joins the simulator's port and the image paths into a command line. run() then creates
 * the window and spins the event loop until the sequence reports its end and the simulator has
 * drained. Images and profile changes have to be in place before the window is created.
 */
#include "update_run.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLabel>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>

namespace updater_test {

Update_Run::Update_Run(updater::Build_Kind build, sim::Sim_Options options)
    : sim(options), build_(build) {
    // Assigned in the body because readback_folder() needs dir_, which is declared after profile
    // and so does not exist yet when profile is initialized.
    profile = fast_profile(readback_folder());
    QDir(dir_.path()).mkpath("MASTER");
    QDir(dir_.path()).mkpath("PROJECTS/P1/bin");
    QDir(dir_.path()).mkpath("tmp");
}

QByteArray Update_Run::make_firmware(int size, unsigned seed) {
    const QByteArray bytes = random_bytes(size, seed);
    EXPECT_TRUE(write_file(firmware_path(), bytes));
    return bytes;
}

QByteArray Update_Run::make_project(int size, unsigned seed) {
    const QByteArray bytes = random_bytes(size, seed);
    EXPECT_TRUE(write_file(project_folder() + "bank.bin", bytes));
    return bytes;
}

QStringList Update_Run::args(const char* fw, const char* fr, const char* pw, const char* pr) const {
    return {sim.port(), fw, fr, pw, pr, firmware_path(), project_folder()};
}

bool Update_Run::create_window(const QStringList& args) {
    window_ = std::make_unique<updater::TFUpdate>(build_, updater::parse_command_line(args),
                                                  profile, boxes, dialogs);
    if (!window_->FormCreate())
        return false;
    window_->show();
    return true;
}

bool Update_Run::run(const QStringList& args, std::chrono::milliseconds limit) {
    if (!create_window(args))
        return false;
    bool finished = false;
    QObject::connect(window_.get(), &updater::TFUpdate::sequence_finished,
                     [&finished] { finished = true; });
    // The simulator is drained only after the sequence has ended, so that its frames can be
    // counted at once.
    return wait_until([&finished] { return finished; }, limit) && sim.wait_drained(generous);
}

std::string Update_Run::text(const char* label) const {
    const auto* l = window_->findChild<QLabel*>(label);
    // A misspelt label name gives a text that fails the comparison instead of a null dereference.
    return l ? l->text().toStdString() : "<no label>";
}

QColor Update_Run::colour(const char* label) const {
    const auto* l = window_->findChild<QLabel*>(label);
    return l ? l->palette().color(QPalette::WindowText) : QColor();
}

QStringList Update_Run::readback_files_left() const {
    return QDir(readback_folder()).entryList(QDir::Files);
}

void expect_writes_inside(const sim::Bootloader_Sim& sim, int firmware_bytes, int project_bytes) {
    // Rounds up to whole blocks of 128 bytes: 1000 gives 1127 / 128 = 8 blocks, 1024 bytes, and
    // 300 gives 3 blocks, 384 bytes.
    const auto whole = [](int size) { return quint32((size + 127) / 128 * 128); };
    for (const auto& f : sim.frames()) {
        if (f.command != 0x02)
            continue;
        EXPECT_EQ(f.area, 0) << f.text.left(14).constData();
        const bool in_firmware = f.address >= 0x4000 && f.address < 0x4000 + whole(firmware_bytes);
        const bool in_project = f.address >= 0x24000 && f.address < 0x24000 + whole(project_bytes);
        EXPECT_TRUE(in_firmware || in_project) << "write at 0x" << std::hex << f.address;
    }
}

QPushButton* button(Update_Run& run, const char* caption) {
    auto* b = run.window().findChild<QPushButton*>(caption);
    EXPECT_NE(b, nullptr) << caption;
    return b;
}

void init_service_panel(Update_Run& run) {
    ASSERT_TRUE(run.create_window({}));
    run.window().findChild<QComboBox*>("CB_ComPort")->setCurrentText(run.sim.port());
    button(run, "Init")->click();
    EXPECT_EQ(run.window().findChild<QLabel*>("L_Init_Result")->text(), "Initialized");
}

bool wait_until(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    QElapsedTimer t;
    t.start();
    // The condition is tested before the time, so one that already holds succeeds even with a
    // limit of 0.
    while (!done()) {
        if (t.elapsed() > limit.count())
            return false;
        QEventLoop loop;
        // The timer ends each pass after about 2 ms, so `done` is asked again even when no event
        // arrives.
        QTimer::singleShot(2, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

} // namespace updater_test
