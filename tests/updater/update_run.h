#pragma once

#include "fast_profile.h"
#include "sim/bootloader_sim.h"
#include "support/scripted_file_dialogs.h"
#include "support/scripted_message_boxes.h"
#include "updater/update_window.h"

#include <QColor>
#include <QPushButton>
#include <QTemporaryDir>
#include <memory>

namespace updater_test {

// Waits that end on an event get this long: far more than any of them takes.
constexpr auto generous = std::chrono::seconds(60);

// The images most runs write.
constexpr int firmware_size = 1000; // 8 blocks, the last one short
constexpr int project_size = 300;   // 3 blocks

// One run of the real updater window against the simulated boot loader, with its images
// and its read-back folder in a temporary directory.
class Update_Run {
public:
    explicit Update_Run(updater::Build_Kind build, sim::Sim_Options options = {});

    QByteArray make_firmware(int size, unsigned seed = 1);
    QByteArray make_project(int size, unsigned seed = 2);
    QString firmware_path() const { return dir_.filePath("MASTER/sim58118.sim"); }
    QString project_folder() const { return dir_.filePath("PROJECTS/P1/bin") + '/'; }
    QString readback_folder() const { return dir_.filePath("tmp"); }
    // The configurator's arguments with the four option words given.
    QStringList args(const char* fw, const char* fr, const char* pw, const char* pr) const;

    // Creates the window as the program does and lets the sequence run to its end.
    bool run(const QStringList& args, std::chrono::milliseconds limit = generous);
    updater::TFUpdate& window() { return *window_; }
    updater::TFprogress& progress() { return window_->progress_window(); }
    bool create_window(const QStringList& args);

    std::string text(const char* label) const;
    QColor colour(const char* label) const;
    QStringList readback_files_left() const;

    sim::Bootloader_Sim sim;
    test_support::Scripted_Message_Boxes boxes;
    test_support::Scripted_File_Dialogs dialogs;
    // The fast timings; a test may change them before the window is created.
    updater::Updater_Profile profile;

private:
    QTemporaryDir dir_;
    updater::Build_Kind build_;
    std::unique_ptr<updater::TFUpdate> window_; // goes before the simulator
};

// Every write frame lies inside the image it belongs to: firmware frames from 0x4000 on,
// project frames from 0x24000 on, each no further than the image's whole blocks.
void expect_writes_inside(const sim::Bootloader_Sim& sim, int firmware_bytes, int project_bytes);

// The window's button with `caption`.
QPushButton* button(Update_Run& run, const char* caption);

// Opens the service panel as a start without arguments does, on the simulator's port.
void init_service_panel(Update_Run& run);

// Spins the event loop until `done` or `limit`.
bool wait_until(const std::function<bool()>& done, std::chrono::milliseconds limit);

} // namespace updater_test
