#pragma once

#include "scan/aes.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QString>
#include <concepts>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <vector>

namespace scan {

// One decoded data record of a wired or wireless meter. A window that shows it keeps
// its own map from records to its items; the record knows nothing of windows.
struct TVariable_MBus {
    // Every member starts from its initializer below; a constructor of our own spares a
    // new record the zeroing of all its bytes that value-initialization adds first.
    TVariable_MBus() noexcept {}

    std::int32_t dato_A = 0; // data bytes 1..4, least significant first
    std::int32_t dato_B = 0; // data bytes 5..8
    std::uint8_t dimension = 0;
    std::uint16_t function_fild = 0;
    std::int64_t storage_number = 0;
    std::uint16_t tarif = 0;
    std::uint16_t device = 0;
    std::uint16_t type_data = 0; // Type of Data list index; 65535 when the VIF names none
    std::uint16_t scale = 0;
    bool errata = false;
    QString sterror;
    std::int32_t nbyte = 0;
    QString descdim;
    std::int32_t numdife = 0;
    std::int32_t numvife = 0;
    std::int32_t vifvalue = -1;
    std::int32_t PrinVIFE = 0;
    std::uint8_t casovif = 0;
    std::int32_t numdato = 0;
    std::uint8_t VIF = 0;
    QString VIFE;
    QString DIF;
    QString DIFE;
    QString totdati;
    QString VIF_ASCII;
    QString Description;
    QString datagiorno;
    QString tempo;
    QString icon;
    std::int32_t Type_Data_Vife = 0; // VIFE list index, 0 when none
    QString Desc_Type_Data;
    QString ValueStr;
    QString FunctionFieldStr;
    QString DataFieldStr;
    bool Enable = true;
    bool Real_Wireless_Var = false; // false for an idle-filler record of a telegram
    bool Is_BCD = false;
};

// A meter found on the wired M-Bus line.
struct TSlave_MBus {
    std::uint16_t Primary_Addresss = 0;
    QString Secondary_Addresss;
    std::int32_t Manufacture = 0;
    std::int32_t Version = 0;
    std::int32_t Medium = 0;
    std::int32_t Status = 0;
    QString descManufacture;
    QString descmedium;
    QString description;
    std::vector<TVariable_MBus> List_Var;
    bool Enable = true; // the meter's check state in the scan window, copied in before a save
};

// A wireless meter heard by the radio module. Its identity is the application-layer
// tuple (ALA_Manufacturer, ALA_Address, ALA_Version, ALA_DeviceType).
struct TSlave_wMBus {
    std::uint8_t Message_Type = 0;
    std::uint16_t LLA_Manufacturer = 0;
    QString LLA_Manu_str;
    std::int32_t LLA_Address = 0;
    std::uint8_t LLA_Version = 0;
    std::uint8_t LLA_DeviceType = 0;
    std::uint16_t ALA_Manufacturer = 0;
    QString ALA_Manu_str;
    std::int32_t ALA_Address = 0;
    std::uint8_t ALA_Version = 0;
    std::uint8_t ALA_DeviceType = 0;
    std::int8_t RSSI = 0;
    QDateTime DateTime;
    bool Cripted = false;
    bool Enable = true;
    bool Enable_Key = false;
    AES_Key Key{};
    std::int32_t RadioCrafts_Ind_Tab_Decript = 0;
    std::vector<TVariable_MBus> List_Var;

    // Drops the records of the last telegram; the list stays, empty.
    void Cancel_Var() { List_Var.clear(); }
};

// Index of the first meter with this application-layer identity, or -1.
int Find_Slave_Wireless(const std::vector<TSlave_wMBus>& List_Slave_Wireless,
                        std::uint16_t Manufacturer, std::int32_t Address, std::uint8_t Version,
                        std::uint8_t DeviceType);

// The two lists of scanned meters behind their one lock. The engine thread, the
// listener thread and the GUI thread reach the lists only under it, and hold it no
// longer than they need the lists (never across a dialog).
class Scanned_Meters {
public:
    // The lists, with the lock held for as long as this guard lives. A guard that is
    // not kept would unlock at once and leave the lists unguarded: the compiler warns.
    class [[nodiscard]] Locked {
    public:
        std::vector<TSlave_MBus>& List_Slave;
        std::vector<TSlave_wMBus>& List_Slave_Wireless;

    private:
        friend class Scanned_Meters;
        Locked(Scanned_Meters& meters, std::unique_lock<std::mutex> guard)
            : List_Slave(meters.wired_), List_Slave_Wireless(meters.wireless_),
              guard_(std::move(guard)) {}
        std::unique_lock<std::mutex> guard_;
    };

    // Waits for the lock.
    [[nodiscard]] Locked lock() { return Locked(*this, std::unique_lock(mutex_)); }

    // The lists when no other thread holds them right now, else none; for a thread
    // that must not wait.
    [[nodiscard]] std::optional<Locked> try_lock() {
        std::unique_lock guard(mutex_, std::try_to_lock);
        if (!guard.owns_lock())
            return std::nullopt;
        return Locked(*this, std::move(guard));
    }

    // Runs fn with the lists under the lock, released when fn returns or throws, and
    // gives back what fn returns.
    template <typename Fn>
    requires std::invocable<Fn&, Locked&>
    decltype(auto) with_lists(Fn&& fn) {
        Locked lists = lock();
        return std::invoke(fn, lists);
    }

private:
    std::mutex mutex_;
    std::vector<TSlave_MBus> wired_;
    std::vector<TSlave_wMBus> wireless_;
};

// The bytes whose hexadecimal text Hex is, two digits a byte; a last odd digit is a
// byte of its own. Throws platform::Hex_Error (an std::invalid_argument) for a
// character that is not a hex digit.
QByteArray Hex_To_Bin(QByteArrayView Hex);

} // namespace scan
