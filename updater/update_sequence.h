#pragma once

#include "updater/boot_link.h"
#include "updater/command_line.h"
#include "updater/status_lines.h"
#include "updater/updater_profile.h"

#include <QObject>
#include <QTimer>
#include <functional>

namespace updater {

// The automatic update (`Auto_Update`): Init, boot jump (USB build), protection check,
// firmware, project image, reset. Runs on the GUI thread as a chain of timer steps, so
// the window stays responsive; the link thread does the transfers.
class Update_Sequence : public QObject {
    Q_OBJECT
public:
    // The window's Init: creates the link on `port` and returns it (never null).
    using Init_Link = std::function<Tarm_SER*(const QString& port)>;

    Update_Sequence(Build_Kind build, Command_Line command, Sequence_Profile profile,
                    QString readback_folder, Init_Link init, QObject* parent = nullptr);
    // Removes the file of a read-back cut short, once the link has let go of it.
    ~Update_Sequence() override;

    void start();
    bool running() const { return running_; }
    Line_Status status(Line line) const { return statuses_[static_cast<int>(line)]; }

signals:
    void statuses_changed(updater::Line_Status init, updater::Line_Status firmware,
                          updater::Line_Status project);
    void progress_changed(int percent);
    void protection_checked(bool ok);
    // A read-back came whole from the converter but could not be stored: `error` names the
    // file and the system's cause.
    void read_back_not_stored(const QString& error);
    // The port is there but could not be opened: `error` names it and the cause.
    void port_not_opened(const QString& error);
    void finished();

private:
    struct Image {
        Line line;
        int type;
        QString path;
        bool read_back;
        QString readback_prefix;
    };

    void set(Line line, Line_Status status);
    // Shows the image's final status and goes on with the sequence.
    void conclude(Line line, Line_Status status, const std::function<void()>& done);
    void after(milliseconds delay, std::function<void()> next);
    void when_idle(std::function<void()> next);
    void poll_link();

    void check_protection();
    void firmware();
    void project();
    void transfer(const Image& image, std::function<void()> done);
    void read_back(const Image& image, qint64 size, std::function<void()> done);
    void finish_up();
    void finish();

    const Build_Kind build_;
    const Command_Line command_;
    const Sequence_Profile profile_;
    const QString readback_folder_;
    const Init_Link init_;
    Tarm_SER* link_ = nullptr;
    Line_Status statuses_[3] = {Line_Status::Waiting, Line_Status::Waiting, Line_Status::Waiting};
    bool running_ = false;
    QString readback_file_; // of the read-back running, made empty for it
    QTimer poll_;
    std::function<void()> on_idle_;
};

} // namespace updater
