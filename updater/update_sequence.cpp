/*
 * Carries out the automatic update on one link, as a chain of callbacks on the object's own
 * thread. A step starts an operation on the link and leaves its continuation with when_idle; the
 * poll timer runs it once the link's State is Idle, and call_after puts the pauses in between. A
 * failed image does not break the chain: it sets its status line, and the later steps read that
 * status to decide whether to run. The link is only borrowed, so it must outlive this object.
 */
#include "update_sequence.h"

#include "platform/file_access.h"
#include "updater/compare_file.h"
#include "updater/readback_name.h"

#include <QDateTime>
#include <QDir>
#include <QFile>

namespace updater {
namespace {

// The read-back file is made new, never an existing file opened again: the folder may
// be shared with other users.
bool create_new_file(const QString& path) {
    QFile f(path);
    // NewOnly makes the open fail if the name is already taken. The file is closed again on
    // return, which leaves an empty file for the link to be given by name.
    return f.open(QIODevice::WriteOnly | QIODevice::NewOnly);
}

// Far longer than the link takes to end an operation after the block in hand.
constexpr std::chrono::seconds readback_end_limit{60};

} // namespace

Update_Sequence::Update_Sequence(Build_Kind build, Command_Line command, Sequence_Profile profile,
                                 QString readback_folder, Init_Link init, QObject* parent)
    : QObject(parent), build_(build), command_(std::move(command)), profile_(profile),
      readback_folder_(readback_folder.isEmpty() ? QDir::tempPath() : std::move(readback_folder)),
      init_(std::move(init)) {
    poll_.setInterval(profile_.wait_poll);
    connect(&poll_, &QTimer::timeout, this, &Update_Sequence::poll_link);
}

Update_Sequence::~Update_Sequence() {
    if (readback_file_.isEmpty() || !link_)
        return;
    // The window goes during a read-back: the link ends it after the block in hand (it
    // joins its thread when it goes, so this wait costs nothing more); then its file, made
    // for it in the temporary folder, goes too.
    link_->Stop();
    // On a timeout the file stays, since the link may still be using it.
    if (link_->wait_idle(readback_end_limit))
        QFile::remove(readback_file_);
}

void Update_Sequence::set(Line line, Line_Status status) {
    // The enum value is the index, so Line must keep to 0 to 2. All three statuses go out
    // together, which is why callers may write statuses_ directly and let one set() announce them.
    statuses_[static_cast<int>(line)] = status;
    emit statuses_changed(statuses_[0], statuses_[1], statuses_[2]);
}

void Update_Sequence::conclude(Line line, Line_Status status, const std::function<void()>& done) {
    set(line, status);
    done();
}

void Update_Sequence::after(milliseconds delay, std::function<void()> next) {
    call_after(this, delay, profile_.clock, std::move(next));
}

void Update_Sequence::when_idle(std::function<void()> next) {
    // There is one slot: a second call before the first has run would replace its continuation.
    // The first look comes one poll interval later, so next is not run from inside this call.
    on_idle_ = std::move(next);
    poll_.start();
}

void Update_Sequence::poll_link() {
    // Sent before the state is looked at, so the last position is shown even when the operation
    // has just ended.
    emit progress_changed(progress_percent(link_->Cur_Addr, link_->Start_Addr, link_->End_Addr));
    if (link_->State.load() != Idle)
        return;
    // next may call when_idle itself, which fills the slot and starts the timer again. So the
    // timer is stopped and the slot emptied first; done afterwards, that would wipe out the new
    // wait.
    poll_.stop();
    auto next = std::move(on_idle_);
    on_idle_ = nullptr;
    next();
}

void Update_Sequence::start() {
    running_ = true;
    statuses_[0] = Line_Status::Waiting;
    statuses_[1] = command_.Do_FW_Write ? Line_Status::Waiting : Line_Status::Not_Used;
    statuses_[2] = command_.Do_PJ_Write ? Line_Status::Waiting : Line_Status::Not_Used;
    set(Line::Init, Line_Status::Waiting);
    link_ = init_(command_.Com_Port);
    if (link_->Port_Open.load() != 1) {
        const auto& failure = link_->port_failure();
        if (!failure || failure->device_missing) {
            set(Line::Init, Line_Status::No_Port);
        } else {
            set(Line::Init, Line_Status::Port_Not_Opened);
            emit port_not_opened(platform::Message(u"The port %1 could not be opened: %2.",
                                                   link_->Port_Name, failure->cause)
                                     .english());
        }
        finish();
        return;
    }
    if (!traits_of(build_).boot_jump) {
        check_protection();
        return;
    }
    link_->Go_To_Boot();
    when_idle([this] { after(profile_.boot_jump_pause, [this] { check_protection(); }); });
}

void Update_Sequence::check_protection() {
    link_->Read_Protection();
    // Decided once the read has ended; the link bounds its tries.
    when_idle([this] {
        const bool ok = protection_passes(build_, link_->protection_read(), link_->Prot_Word);
        emit protection_checked(ok);
        if (!ok) {
            // A line that was Not_Used changes to Protection as well; no image has been written at
            // this point.
            statuses_[0] = statuses_[1] = Line_Status::Protection;
            set(Line::Project, Line_Status::Protection);
            finish();
            return;
        }
        set(Line::Init, Line_Status::Ok);
        after(profile_.step_pause, [this] { firmware(); });
    });
}

void Update_Sequence::firmware() {
    const auto next = [this] { after(profile_.step_pause, [this] { project(); }); };
    if (!command_.Do_FW_Write) {
        next();
        return;
    }
    transfer(
        {Line::Firmware, 0, command_.Firmware_File, command_.Do_FW_Read, Firmware_Readback_Prefix},
        next);
}

void Update_Sequence::project() {
    // When the firmware status is not good, the project line keeps its Waiting and finish_up ends
    // the run without a reset.
    if (!command_.Do_PJ_Write || !is_good(status(Line::Firmware))) {
        finish_up();
        return;
    }
    emit progress_changed(0);
    transfer({Line::Project, 1, project_image_path(command_.Project_Path), command_.Do_PJ_Read,
              Project_Readback_Prefix},
             [this] { finish_up(); });
}

void Update_Sequence::transfer(const Image& image, std::function<void()> done) {
    // A folder, pipe or device named as the image is no image either.
    if (!platform::is_regular_file(image.path)) {
        conclude(image.line, Line_Status::No_File, done);
        return;
    }
    link_->File_Name = image.path;
    qint64 size = 0;
    if (link_->Write_Prog_Mem(image.type, size) != Started) {
        conclude(image.line, Line_Status::Error, done);
        return;
    }
    set(image.line, Line_Status::Writing);
    // image refers to the caller's temporary and size is a local, so the callbacks hold copies;
    // both originals are gone by the time the link is idle.
    when_idle([this, image, size, done] {
        // Only a write the link saw through is read back or reported OK.
        if (link_->Result.load() != Link_Result::Completed) {
            set(image.line, Line_Status::Error);
            after(profile_.step_pause, done);
            return;
        }
        after(profile_.step_pause, [this, image, size, done] {
            if (image.read_back) {
                read_back(image, size, done);
                return;
            }
            set(image.line, Line_Status::Ok);
            done();
        });
    });
}

void Update_Sequence::read_back(const Image& image, qint64 size, std::function<void()> done) {
    emit progress_changed(0);
    const QString file =
        readback_file_name(readback_folder_, image.readback_prefix, QDateTime::currentDateTime());
    if (!create_new_file(file)) {
        conclude(image.line, Line_Status::Error, done);
        return;
    }
    // Noted before the read starts, so that the destructor can find the file at any moment of the
    // read.
    readback_file_ = file;
    link_->File_Name = file;
    if (link_->Read_Prog_Mem(image.type, static_cast<quint32>(size)) != Started) {
        QFile::remove(file);
        readback_file_.clear();
        conclude(image.line, Line_Status::Error, done);
        return;
    }
    set(image.line, Line_Status::Reading);
    when_idle([this, image, file, done] {
        // From here the destructor leaves the file alone. An incomplete read removes it below; a
        // completed one stays in the folder, whether the comparison succeeds or not.
        readback_file_.clear();
        if (link_->Result.load() != Link_Result::Completed) {
            QFile::remove(file);
            // The converter answered; the disk could not take its answer.
            const auto& not_stored = link_->store_error();
            set(image.line, not_stored ? Line_Status::Not_Stored : Line_Status::Error);
            if (not_stored)
                emit read_back_not_stored(not_stored->english_text());
        } else {
            set(image.line,
                Compare_File(image.path, file) ? Line_Status::Ok : Line_Status::Compare_Failed);
        }
        done();
    });
}

void Update_Sequence::finish_up() {
    if (!is_good(status(Line::Firmware)) || !is_good(status(Line::Project))) {
        finish();
        return;
    }
    after(profile_.step_pause, [this] {
        link_->Reset_Device();
        when_idle([this] { finish(); });
    });
}

void Update_Sequence::finish() {
    // Cleared first, so that slots of finished() already see running() as false.
    running_ = false;
    emit finished();
}

} // namespace updater
