#include "boot_link.h"

#include "platform/file_access.h"
#include "updater/block_plan.h"
#include "updater/serial_channel.h"

#include <QEventLoop>
#include <QFileInfo>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace updater {

using std::chrono::steady_clock;

namespace {

// The reset, the boot jump and the test read have no addresses of their own: the window
// keeps showing the progress of the transfer before them.
bool moves_addresses(int state) {
    return state != Reset && state != Boot_Jump && state != Test_Read_Frame;
}

// A read is kept in memory and replaces `path` through the program's atomic writer only
// once it is whole: a read that fails, is cancelled or cannot be stored leaves the file as
// it was. What would stop the store is refused before a byte is read from the device:
// anything but a regular file of that name (a folder, pipe or device), a file the writer
// would not replace, and a folder in which no new file can be made.
std::optional<platform::File_Error> check_read_target(const QString& path) {
    const QFileInfo info(path);
    if (info.exists() && !platform::is_regular_file(path))
        return platform::File_Error{.file = path,
                                    .message = platform::Message(u"not a regular file")};
    std::optional<struct stat> old;
    if (auto error = platform::check_replaceable(path, old))
        return error;
    // The writer puts its new file beside the file a link names.
    const QString folder =
        QFileInfo(info.exists() ? info.canonicalFilePath() : path).absolutePath();
    if (::faccessat(AT_FDCWD, QFile::encodeName(folder).constData(), W_OK | X_OK, AT_EACCESS) != 0)
        return platform::system_file_error(path, errno);
    return std::nullopt;
}

qint32 word_of(const Data_Reply& reply) {
    const auto& d = reply.data;
    return static_cast<qint32>(quint32(d[0]) << 24 | quint32(d[1]) << 16 | quint32(d[2]) << 8 |
                               quint32(d[3]));
}

} // namespace

Tarm_SER::Tarm_SER(Build_Kind build, QString port_name, Link_Profile profile)
    : Port_Name(std::move(port_name)), build_(build), profile_(profile) {
    thread_ = std::thread([this] { run(); });
}

Tarm_SER::~Tarm_SER() {
    {
        std::lock_guard lock(mutex_);
        terminate_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

// ---- starters (window thread) ----

int Tarm_SER::start(Operation op) {
    {
        std::lock_guard lock(mutex_);
        if (State.load() != Idle)
            return Busy;
        cancel_ = false;
        store_error_.reset();
        Error_Flag = false;
        Block_Count = 0;
        Result = Link_Result::None;
        if (moves_addresses(op.state)) {
            Start_Addr = op.first;
            End_Addr = op.last;
            Cur_Addr = op.first;
        }
        const int state = op.state;
        pending_ = std::move(op);
        State = state; // last: the operation's fields are in place before it starts
    }
    changed_.notify_all();
    return Started;
}

int Tarm_SER::refuse_file(platform::File_Error error) {
    file_error_ = std::move(error);
    return File_Error;
}

int Tarm_SER::start_read(Mem_Area area, int type, quint32 size) {
    if (State.load() != Idle)
        return Busy;
    const auto plan = plan_read(range_of(area, type), size);
    if (!plan)
        return Refused;
    if (auto error = check_read_target(File_Name))
        return refuse_file(std::move(*error));
    return start({Read_Blocks, area, plan->first, plan->last, nullptr, File_Name});
}

int Tarm_SER::start_write(Mem_Area area, int type, qint64& size) {
    if (State.load() != Idle)
        return Busy;
    // Opened without waiting, so that a pipe or device chosen as the image cannot hold
    // up the window.
    auto source = std::make_unique<QFile>();
    if (auto error = platform::open_regular_file(File_Name, *source))
        return refuse_file(std::move(*error));
    size = source->size();
    const auto plan = plan_write(range_of(area, type), size);
    if (!plan)
        return Refused;
    return start({Write_Blocks, area, plan->first, plan->last, std::move(source)});
}

int Tarm_SER::Read_Prog_Mem(int type, quint32 size) {
    return start_read(Mem_Area::Program, type, size);
}

int Tarm_SER::Read_Ext_Mem(int type, quint32 size) {
    return start_read(Mem_Area::External, type, size);
}

int Tarm_SER::Write_Prog_Mem(int type, qint64& size) {
    return start_write(Mem_Area::Program, type, size);
}

int Tarm_SER::Write_Ext_Mem(int type, qint64& size) {
    return start_write(Mem_Area::External, type, size);
}

int Tarm_SER::Erase_Ext_Mem() {
    return start({Erase, Mem_Area::External, 0, 0, nullptr});
}

int Tarm_SER::Read_Protection() {
    return start({Read_Protection_Word, Mem_Area::Program, Mem_Map::Protection_Address,
                  Mem_Map::Protection_Address, nullptr});
}

int Tarm_SER::Reset_Device() {
    return start({Reset, Mem_Area::Program, 0, 0, nullptr});
}

int Tarm_SER::Go_To_Boot() {
    if (!traits_of(build_).boot_jump)
        return Refused;
    return start({Boot_Jump, Mem_Area::Program, 0, 0, nullptr});
}

int Tarm_SER::Test_Read() {
    return start({Test_Read_Frame, Mem_Area::External, 0, 0, nullptr});
}

void Tarm_SER::Stop() {
    if (State.load() != Idle)
        cancel_ = true;
}

bool Tarm_SER::wait_port_attempt(std::chrono::milliseconds limit) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, limit, [this] { return port_attempted_; });
}

bool Tarm_SER::wait_idle(std::chrono::milliseconds limit) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, limit, [this] { return State.load() == Idle; });
}

// ---- link thread ----

void Tarm_SER::run() {
    // The port's notifiers want an event dispatcher in their thread; the link never runs
    // the loop, it blocks on the port instead.
    QEventLoop dispatcher_owner;
    channel_ = std::make_unique<Serial_Channel>();
    auto failure = channel_->open(Port_Name);
    Port_Open = failure ? 0 : 1;
    {
        std::lock_guard lock(mutex_);
        port_failure_ = std::move(failure);
        port_attempted_ = true;
    }
    changed_.notify_all();

    for (;;) {
        Operation op;
        {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [this] { return terminate_.load() || pending_.state != Idle; });
            if (terminate_)
                break;
            op = std::move(pending_);
            pending_ = Operation{};
        }
        const Link_Result result = carry_out(op);
        // The transfer file is closed here and nowhere else.
        op.source.reset();
        if (channel_->is_open() && channel_->lost()) {
            channel_->close();
            Port_Open = 0;
        }
        {
            std::lock_guard lock(mutex_);
            Result = result;
            State = Idle;
        }
        changed_.notify_all();
    }
    channel_->close();
    channel_.reset();
}

Link_Result Tarm_SER::carry_out(Operation& op) {
    if (Port_Open.load() != 1)
        return Link_Result::Failed;
    switch (op.state) {
    case Read_Blocks:
        return read_blocks(op);
    case Write_Blocks:
        return write_blocks(op);
    case Erase:
        return erase();
    case Reset:
        return reset();
    case Boot_Jump:
        return boot_jump();
    case Test_Read_Frame:
        return test_read();
    case Read_Protection_Word:
        return read_protection();
    default:
        return Link_Result::Failed;
    }
}

bool Tarm_SER::ends_operation(Wait_Outcome outcome) const {
    return outcome == Wait_Outcome::Lost || outcome == Wait_Outcome::Deadline ||
           outcome == Wait_Outcome::Aborted;
}

void Tarm_SER::pause(std::chrono::milliseconds d) {
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, d, [this] { return terminate_.load(); });
}

std::optional<Link_Result> Tarm_SER::account_block(Wait_Outcome outcome, quint32& cur, int& fails) {
    if (outcome == Wait_Outcome::Ok) {
        ++Block_Count;
        cur += Block_Size;
        Cur_Addr = cur;
        fails = 0;
        return std::nullopt;
    }
    if (outcome == Wait_Outcome::Aborted)
        return Link_Result::Cancelled;
    Error_Flag = true;
    if (ends_operation(outcome) || ++fails >= profile_.block_tries)
        return Link_Result::Failed;
    return std::nullopt;
}

Tarm_SER::Wait_Outcome Tarm_SER::not_sent() const {
    return channel_->lost() ? Wait_Outcome::Lost : Wait_Outcome::Bad;
}

Link_Result Tarm_SER::read_blocks(Operation& op) {
    int fails = 0;
    quint32 cur = op.first;
    op.read.reserve(static_cast<qsizetype>(op.last - op.first) + 1);
    while (cur <= op.last) {
        if (stopping())
            return Link_Result::Cancelled;
        Data_Reply reply;
        const Wait_Outcome outcome =
            send_command(op.area, cur, static_cast<quint8>(Command::Read_Block), Block_Size)
                ? Receive_Data(reply)
                : not_sent();
        if (outcome == Wait_Outcome::Ok)
            op.read.append(reinterpret_cast<const char*>(reply.data.data()), reply.length);
        if (const auto end = account_block(outcome, cur, fails))
            return *end;
        if (outcome != Wait_Outcome::Ok)
            pause(profile_.read_retry_pause);
    }
    if (auto error = platform::save_whole_file(op.target, op.read)) {
        store_error_ = std::move(*error);
        return Link_Result::Failed;
    }
    return Link_Result::Completed;
}

Link_Result Tarm_SER::write_blocks(Operation& op) {
    std::array<quint8, Block_Size> block{};
    bool resend = false;
    int fails = 0;
    quint32 cur = op.first;
    while (cur <= op.last) {
        if (stopping())
            return Link_Result::Cancelled;
        if (!resend) {
            block.fill(0); // a short last block goes out padded with zeros
            if (op.source->read(reinterpret_cast<char*>(block.data()), Block_Size) < 0)
                return Link_Result::Failed;
        }
        channel_->purge();
        const QByteArray frame =
            write_frame(op.area, cur, static_cast<quint8>(Command::Write_Block), block);
        const Wait_Outcome outcome =
            channel_->send(frame, profile_.write_timeout) ? Wait_OK() : not_sent();
        if (const auto end = account_block(outcome, cur, fails))
            return *end;
        resend = outcome != Wait_Outcome::Ok; // the same block goes out again
    }
    return Link_Result::Completed;
}

Link_Result Tarm_SER::erase() {
    const Wait_Outcome outcome =
        send_command(Mem_Area::External, 0, static_cast<quint8>(Command::Erase_External), 0)
            ? Wait_OK()
            : Wait_Outcome::Bad;
    if (outcome == Wait_Outcome::Aborted)
        return Link_Result::Cancelled;
    const bool acknowledged = outcome == Wait_Outcome::Ok;
    if (!acknowledged)
        Error_Flag = true;
    pause(profile_.erase_pause);
    return acknowledged ? Link_Result::Completed : Link_Result::Failed;
}

Link_Result Tarm_SER::read_protection() {
    Prot_Word = -1;
    const int tries = traits_of(build_).retries_protection ? profile_.protection_tries : 1;
    for (int attempt = 1;; ++attempt) {
        if (stopping())
            return Link_Result::Cancelled;
        Data_Reply reply;
        const Wait_Outcome outcome =
            send_command(Mem_Area::Program, Mem_Map::Protection_Address,
                         static_cast<quint8>(Command::Read_Block), Block_Size)
                ? Receive_Data(reply)
                : not_sent();
        if (outcome == Wait_Outcome::Ok) {
            Prot_Word = word_of(reply);
            return Link_Result::Completed;
        }
        if (outcome == Wait_Outcome::Aborted)
            return Link_Result::Cancelled;
        Error_Flag = true;
        if (!traits_of(build_).retries_protection) {
            // A boot loader that does not serve the protection block has no word: it
            // reads as 0, as the converters of this build expect.
            Prot_Word = 0;
            return Link_Result::Completed;
        }
        if (outcome == Wait_Outcome::Lost || attempt >= tries)
            return Link_Result::Failed;
        pause(profile_.protection_retry_pause);
    }
}

Link_Result Tarm_SER::reset() {
    if (!traits_of(build_).sends_reset)
        return Link_Result::Completed; // this converter restarts on its own
    return send_command(Mem_Area::Program, 0, static_cast<quint8>(Command::Reset), 0)
               ? Link_Result::Completed
               : Link_Result::Failed;
}

Link_Result Tarm_SER::boot_jump() {
    channel_->purge();
    return channel_->send(boot_jump_text(), profile_.write_timeout) ? Link_Result::Completed
                                                                    : Link_Result::Failed;
}

Link_Result Tarm_SER::test_read() {
    Data_Reply reply; // the answer is taken and dropped
    const bool sent =
        send_command(Mem_Area::External, 0, static_cast<quint8>(Command::Read_Block), 0x39);
    return sent && Receive_Data(reply) == Wait_Outcome::Ok ? Link_Result::Completed
                                                           : Link_Result::Failed;
}

bool Tarm_SER::send_command(Mem_Area area, quint32 address, quint8 command, quint16 length) {
    channel_->purge();
    return channel_->send(command_frame(area, address, command, length), profile_.write_timeout);
}

Tarm_SER::Wait_Outcome Tarm_SER::Wait_OK() {
    const auto deadline = steady_clock::now() + profile_.ack_deadline;
    int silent = 0;
    qint64 last_seen = -1;
    for (;;) {
        if (terminate_)
            return Wait_Outcome::Aborted;
        if (channel_->lost())
            return Wait_Outcome::Lost;
        if (steady_clock::now() >= deadline)
            return Wait_Outcome::Deadline;
        const qint64 waiting = channel_->waiting();
        if (waiting == 0) {
            if (!channel_->wait_for_more(profile_.poll_interval) &&
                ++silent >= profile_.ack_silent_polls)
                return Wait_Outcome::Silent;
            continue;
        }
        // The reply is taken once it has stopped growing for one interval.
        if (waiting == last_seen)
            return is_acknowledgement(channel_->take(Max_Ack_Read)) ? Wait_Outcome::Ok
                                                                    : Wait_Outcome::Bad;
        last_seen = waiting;
        channel_->wait_for_more(profile_.poll_interval);
    }
}

Tarm_SER::Wait_Outcome Tarm_SER::Receive_Data(Data_Reply& reply) {
    reply = Data_Reply{};
    const auto deadline = steady_clock::now() + profile_.data_polls * profile_.poll_interval;
    for (;;) {
        if (terminate_)
            return Wait_Outcome::Aborted;
        if (channel_->lost())
            return Wait_Outcome::Lost;
        if (channel_->waiting() >= Data_Reply_Length)
            break;
        const auto now = steady_clock::now();
        if (now >= deadline)
            return Wait_Outcome::Silent;
        channel_->wait_for_more(std::min<std::chrono::milliseconds>(
            profile_.poll_interval, std::chrono::ceil<std::chrono::milliseconds>(deadline - now)));
    }
    reply = decode_data_reply(channel_->take(Max_Reply_Read));
    channel_->discard_waiting();
    return reply.good ? Wait_Outcome::Ok : Wait_Outcome::Bad;
}

} // namespace updater
