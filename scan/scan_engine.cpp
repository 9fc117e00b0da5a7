#include "scan/scan_engine.h"

#include "shell/lang_table.h"

#include <QCoreApplication>
#include <cerrno>

namespace scan {

namespace {

using platform::Message;

constexpr std::int32_t Lowest_Baud = 300;
constexpr std::int32_t Highest_Baud = 38400;

// Why the wireless scan cannot listen on the converter's wireless port, which it binds
// locally too. Linux keeps the ports below 1024 for programs with CAP_NET_BIND_SERVICE, so
// a user without it is told the two ways out.
Message wireless_port_refusal(const platform::Socket_Failure& failure, std::uint16_t port) {
    if (failure.error_number != EACCES || port >= 1024)
        return Message(u"The wireless scan cannot listen on UDP port %1: %2", port,
                       failure.message);
    const QString program = QCoreApplication::applicationFilePath();
    return Message(u"The wireless scan cannot listen on UDP port %1: %2. Linux lets a program use "
                   u"a port below 1024 only with the capability CAP_NET_BIND_SERVICE: give it to "
                   u"the program (sudo setcap cap_net_bind_service=ep %3), or set the "
                   u"converter's wireless port to 1024 or more and enter that port in the field "
                   u"%4.",
                   port, failure.message, program.isEmpty() ? QStringLiteral("<program>") : program,
                   shell::table_text(Wireless_Port_Label));
}

} // namespace

TMBusScanDecode::TMBusScanDecode(Scanned_Meters& meters, Engine_Profile profile,
                                 Decode_Environment env)
    : meters_(meters), profile_(std::move(profile)), env_(std::move(env)),
      link_(meters, env_, profile_.tick),
      context_{link_, flags_, meters_, profile_, env_, [this](milliseconds d) { return pause(d); }},
      wired_(context_), wireless_(context_) {
    thread_ = std::thread([this] { Execute(); });
}

TMBusScanDecode::~TMBusScanDecode() {
    {
        std::lock_guard lock(gate_lock_);
        FExit = true;
    }
    gate_.notify_all();
    thread_.join();
    link_.deactivate();
}

void TMBusScanDecode::wake() {
    { std::lock_guard lock(gate_lock_); }
    gate_.notify_all();
}

void TMBusScanDecode::Set_Run_Event() {
    {
        std::lock_guard lock(gate_lock_);
        run_event_ = true;
    }
    gate_.notify_all();
}

void TMBusScanDecode::Reset_Run_Event() {
    std::lock_guard lock(gate_lock_);
    run_event_ = false;
}

void TMBusScanDecode::Window_Closed() {
    {
        std::lock_guard lock(gate_lock_);
        run_event_ = false;
        if (flags_.FInScan)
            background_ = true;
    }
    Abort_Scan();
}

void TMBusScanDecode::Stop_Scan() {
    flags_.FStopScan = true;
    wake();
}

void TMBusScanDecode::Abort_Scan() {
    flags_.FAbortScan = true;
    wake();
}

// A stop lets the exchange under way finish at the line's pace; only an abort (or the
// window's close) and the engine's end cut a pause short.
bool TMBusScanDecode::pause(milliseconds duration) {
    std::unique_lock lock(gate_lock_);
    gate_.wait_for(lock, duration, [this] { return FExit || flags_.FAbortScan; });
    return !FExit && !flags_.FAbortScan;
}

Start_Result TMBusScanDecode::start(TMBusType type, TSelectHard SelHard, const QString& IP_COM,
                                    const std::function<Start_Result()>& prepare) {
    using enum Start_Result::Outcome;
    if (FInScan())
        return {In_Scan, {}};
    std::lock_guard step(step_lock_);
    if (FInScan()) // the scan ended while the step lock was awaited, or not
        return {In_Scan, {}};
    if (SelHard != TSelectHard::shEthernet)
        return {Refused, Message(u"The scan over a serial port is not offered")};
    if (!link_.set_converter(IP_COM))
        return {Refused, Message(u"%1 is not an IPv4 address", IP_COM)};
    Start_Result prepared = prepare();
    if (!prepared)
        return prepared;
    link_.begin_scan(type);
    flags_.Step_Scan = 0;
    flags_.FStopScan = false;
    flags_.FAbortScan = false;
    {
        std::lock_guard lock(gate_lock_);
        background_ = false;
        flags_.FInScan.store(true, std::memory_order_release);
    }
    gate_.notify_all();
    return {};
}

std::int32_t TMBusScanDecode::add_timeout(bool RemoteTimeout) const {
    return RemoteTimeout ? static_cast<std::int32_t>(profile_.remote_extra.count()) : 0;
}

Start_Result TMBusScanDecode::Start_Scan(TScanType ScanT, TSelectHard SelHard,
                                         const QString& IP_COM, std::int32_t Baud, std::int32_t Par,
                                         bool AppReset, bool SNDNKE, std::int32_t CutAfter,
                                         bool FixCField, std::uint8_t FixCFieldValue,
                                         bool RemoteTimeout, Wired_Callback Proc_Slave_List) {
    return start(TMBusType::mtWired, SelHard, IP_COM, [&]() -> Start_Result {
        using enum Start_Result::Outcome;
        if (Baud < Lowest_Baud || Baud > Highest_Baud)
            return {Refused, Message(u"M-Bus baud rate %1 is not one from %2 to %3", Baud,
                                     Lowest_Baud, Highest_Baud)};
        if (Par < 0 || Par > 2)
            return {Refused, Message(u"M-Bus parity %1 is not 0, 1 or 2", Par)};
        // The binding the link has: none at first, the wireless port after a wireless scan.
        if (!link_.active()) {
            if (auto error = link_.activate(profile_.bind_address, binding_))
                return {Link_Error, error->message};
        }
        wired_.reset({.ScanType = ScanT,
                      .Baudrate = Baud,
                      .Parity = Par,
                      .App_Reset = AppReset,
                      .SND_NKE = SNDNKE,
                      .Cut_After = CutAfter,
                      .C = {FixCField, FixCFieldValue},
                      .Add_TimeOut = add_timeout(RemoteTimeout),
                      .Update_Slave_List = std::move(Proc_Slave_List)});
        return {};
    });
}

Start_Result TMBusScanDecode::Start_Scan_Wireless(TSelectHard SelHard, const QString& IP_COM,
                                                  std::uint16_t Port, std::int32_t wMBus_Mode,
                                                  std::int32_t wMBus_Radio_Channel,
                                                  bool RemoteTimeout,
                                                  Wireless_Callback Proc_Wireless) {
    return start(TMBusType::mtWireless, SelHard, IP_COM, [&]() -> Start_Result {
        using enum Start_Result::Outcome;
        if (Port == 0)
            return {Refused, Message(u"UDP port 0 is not a port of the converter")};
        // The wireless port is both the converter's port and the local one.
        if (binding_ != Port) {
            link_.deactivate();
            binding_ = Port;
        }
        if (!link_.active()) {
            if (auto error = link_.activate(profile_.bind_address, binding_)) {
                binding_ = 0; // the next scan binds afresh
                return {Link_Error, wireless_port_refusal(*error, Port)};
            }
        }
        link_.Wireless_Receive_Message = false;
        link_.set_wireless_callback(std::move(Proc_Wireless));
        wireless_.reset({.wMBusMode = wMBus_Mode,
                         .wMBusRadioChannel = wMBus_Radio_Channel,
                         .Port_Wireless = Port,
                         .Add_TimeOut = add_timeout(RemoteTimeout)});
        return {};
    });
}

bool TMBusScanDecode::Insert_Wireless_Key(std::int32_t Index, const AES_Key& Key) {
    std::lock_guard step(step_lock_);
    if (!FInScan() || link_.MBusType != TMBusType::mtWireless)
        return false;
    return wireless_.Insert_Wireless_Key(Index, Key);
}

void TMBusScanDecode::step() {
    {
        std::lock_guard lock(step_lock_);
        if (link_.MBusType == TMBusType::mtWireless)
            wireless_.Scan_Decode_Wireless();
        else
            wired_.Scan_Decode();
    }
    {
        std::lock_guard lock(gate_lock_);
        ++steps_;
    }
    stepped_.notify_all();
}

void TMBusScanDecode::Execute() {
    std::unique_lock lock(gate_lock_);
    for (;;) {
        gate_.wait(lock, [this] { return FExit || (FInScan() && (run_event_ || background_)); });
        if (FExit)
            return;
        lock.unlock();
        step();
        lock.lock();
        gate_.wait_for(lock, profile_.step_period, [this] { return FExit; });
    }
}

bool TMBusScanDecode::wait_idle(milliseconds limit) {
    {
        std::unique_lock lock(gate_lock_);
        if (!stepped_.wait_for(lock, limit, [this] { return !FInScan(); }))
            return false;
    }
    std::lock_guard step(step_lock_); // the step that ended the scan has returned
    return true;
}

bool TMBusScanDecode::wait_for_step(std::int32_t state, milliseconds limit) {
    std::unique_lock lock(gate_lock_);
    return stepped_.wait_for(lock, limit, [&] { return flags_.Step_Scan == state; });
}

} // namespace scan
