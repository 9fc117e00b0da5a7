#pragma once

#include "platform/file_error.h"
#include "updater/build_kind.h"
#include "updater/frames.h"
#include "updater/link_profile.h"
#include "updater/mem_map.h"
#include "updater/serial_channel.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace updater {

// Operations of the link (`State`); 0 is idle.
enum Link_State : int {
    Idle = 0,
    Erase = 4,
    Read_Blocks = 5,
    Write_Blocks = 6,
    Reset = 7,
    Boot_Jump = 8,
    Test_Read_Frame = 9,
    Read_Protection_Word = 10,
};

// How the last operation ended. "Completed" is the only outcome that lets the window
// report OK.
enum class Link_Result : int { None, Completed, Failed, Cancelled };

// What the starters return.
enum : int {
    Started = 1,
    Busy = -1,       // an operation is running; nothing changed
    File_Error = -2, // the file cannot be created or opened, or is not a regular file
                     // (file_error() says why); nothing started
    Refused = -3,    // empty image, image or read larger than its range, or an operation
                     // this build does not have; nothing started
};

// The updater's link to the converter's boot loader: a thread that owns the serial port
// and carries out one operation at a time, one block at a time. The window starts
// operations through the starters and watches the atomics; everything else belongs to
// the link thread.
class Tarm_SER {
public:
    // Starts the thread, which opens `port_name` at once.
    Tarm_SER(Build_Kind build, QString port_name, Link_Profile profile = {});
    ~Tarm_SER(); // ends any operation and joins the thread
    Tarm_SER(const Tarm_SER&) = delete;
    Tarm_SER& operator=(const Tarm_SER&) = delete;

    const QString Port_Name;
    std::atomic<int> Port_Open{0}; // 1 while the port is open
    std::atomic<int> State{Idle};
    std::atomic<int> Block_Count{0};
    std::atomic<bool> Error_Flag{false};
    std::atomic<qint32> Prot_Word{-1};
    std::atomic<quint32> Cur_Addr{0};
    std::atomic<quint32> Start_Addr{0};
    std::atomic<quint32> End_Addr{0};
    std::atomic<Link_Result> Result{Link_Result::None};
    QString File_Name; // the window sets it while the link is idle

    // Starters (window thread).
    int Read_Prog_Mem(int type, quint32 size);
    int Read_Ext_Mem(int type, quint32 size);
    int Write_Prog_Mem(int type, qint64& size);
    int Write_Ext_Mem(int type, qint64& size);
    int Erase_Ext_Mem();
    int Read_Protection();
    int Reset_Device();
    int Go_To_Boot();
    int Test_Read();
    // Asks the link to end the running operation after the block in hand.
    void Stop();
    // Why the last starter that returned File_Error could not take its file.
    const platform::File_Error& file_error() const { return file_error_; }
    // Why the last read, once whole, could not be stored in its file (the file named, the
    // system's cause); nothing when it was, or when the operation was no read or ended
    // before. Read once the link is idle.
    const std::optional<platform::File_Error>& store_error() const { return store_error_; }

    // Blocks until the port has been opened or has failed to open.
    bool wait_port_attempt(std::chrono::milliseconds limit);
    // Why the port did not open; nothing while it is open or not yet tried. Read after
    // wait_port_attempt.
    const std::optional<Port_Failure>& port_failure() const { return port_failure_; }
    // Blocks until the link is idle.
    bool wait_idle(std::chrono::milliseconds limit);
    bool protection_read() const { return Result.load() == Link_Result::Completed; }

private:
    struct Operation {
        int state = Idle;
        Mem_Area area = Mem_Area::Program;
        quint32 first = 0;
        quint32 last = 0;
        std::unique_ptr<QFile> source; // what a write sends
        QString target;                // the file a read replaces once it is whole
        QByteArray read;               // what a read has received so far
    };
    enum class Wait_Outcome { Ok, Bad, Silent, Deadline, Lost, Aborted };

    int start_read(Mem_Area area, int type, quint32 size);
    int start_write(Mem_Area area, int type, qint64& size);
    int start(Operation op);
    int refuse_file(platform::File_Error error);

    void run();
    Link_Result carry_out(Operation& op);
    Link_Result read_blocks(Operation& op);
    Link_Result write_blocks(Operation& op);
    Link_Result erase();
    Link_Result read_protection();
    Link_Result reset();
    Link_Result boot_jump();
    Link_Result test_read();

    bool send_command(Mem_Area area, quint32 address, quint8 command, quint16 length);
    Wait_Outcome Wait_OK();
    Wait_Outcome Receive_Data(Data_Reply& reply);
    bool ends_operation(Wait_Outcome outcome) const;
    // Counts a block that went through, or a failed one; a result when the transfer ends.
    std::optional<Link_Result> account_block(Wait_Outcome outcome, quint32& cur, int& fails);
    Wait_Outcome not_sent() const;
    void pause(std::chrono::milliseconds d);
    bool stopping() const { return terminate_.load() || cancel_.load(); }

    const Build_Kind build_;
    const Link_Profile profile_;
    std::unique_ptr<Serial_Channel> channel_; // link thread only
    // Set by the link thread before it reports its attempt to open the port.
    std::optional<Port_Failure> port_failure_;
    platform::File_Error file_error_; // window thread only
    // Cleared by a starter while the link is idle, set by the link thread before it goes
    // idle again: the window reads it only while the link is idle.
    std::optional<platform::File_Error> store_error_;

    std::mutex mutex_;
    std::condition_variable changed_;
    bool port_attempted_ = false;
    Operation pending_; // handed over under the mutex
    std::atomic<bool> cancel_{false};
    std::atomic<bool> terminate_{false};
    std::thread thread_;
};

} // namespace updater
