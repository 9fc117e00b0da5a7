#pragma once

#include "fast_profile.h"
#include "sim/bootloader_sim.h"
#include "support/scripted_message_boxes.h"
#include "updater/file_picker.h"
#include "updater/update_window.h"

#include <QColor>
#include <QTemporaryDir>
#include <deque>
#include <memory>

namespace updater_test {

// Picks the files a test names, in order; an empty answer is a cancelled dialog.
class Scripted_Picker final : public updater::File_Picker {
public:
    std::deque<QString> answers;
    int asked = 0;
    QString save_file(const QString&, const QString&) override { return next(); }
    QString open_file(const QString&) override { return next(); }

private:
    QString next();
};

// One run of the real updater window against the simulated boot loader, with its images
// and its read-back folder in a temporary directory.
class Update_Run {
public:
    explicit Update_Run(updater::Build_Kind build, sim::Sim_Options options = {},
                        updater::Updater_Profile profile = {});

    QByteArray make_firmware(int size, unsigned seed = 1);
    QByteArray make_project(int size, unsigned seed = 2);
    QString firmware_path() const { return dir_.filePath("MASTER/sim58118.sim"); }
    QString project_folder() const { return dir_.filePath("PROJECTS/P1/bin") + '/'; }
    QString readback_folder() const { return dir_.filePath("tmp"); }
    // The configurator's arguments with the four option words given.
    QStringList args(const char* fw, const char* fr, const char* pw, const char* pr) const;

    // Creates the window as the program does and lets the sequence run to its end.
    bool run(const QStringList& args, std::chrono::milliseconds limit = std::chrono::seconds(60));
    updater::TFUpdate& window() { return *window_; }
    updater::TFprogress& progress() { return window_->progress_window(); }
    bool create_window(const QStringList& args);

    std::string text(const char* label) const;
    QColor colour(const char* label) const;
    QStringList readback_files_left() const;

    sim::Bootloader_Sim sim;
    test_support::Scripted_Message_Boxes boxes;
    Scripted_Picker picker;

private:
    QTemporaryDir dir_;
    updater::Build_Kind build_;
    updater::Updater_Profile profile_;
    std::unique_ptr<updater::TFUpdate> window_; // goes before the simulator
};

// Every write frame lies inside the image it belongs to: firmware frames from 0x4000 on,
// project frames from 0x24000 on, each no further than the image's whole blocks.
void expect_writes_inside(const sim::Bootloader_Sim& sim, int firmware_size, int project_size);

// Spins the event loop until `done` or `limit`.
bool wait_until(const std::function<bool()>& done, std::chrono::milliseconds limit);

} // namespace updater_test
