#pragma once

#include "platform/file_error.h"
#include "platform/icmp_ping.h"

#include <QString>
#include <QStringList>
#include <array>
#include <chrono>
#include <optional>
#include <stop_token>

namespace compiler {

// What the update writes: the items of the update dialog's option list.
constexpr int Option_Firmware_And_Configuration = 0;
constexpr int Option_Firmware = 1;
constexpr int Option_Configuration = 2;

// The four option words of the updater ("FW"/"NO", "FR"/"NO", "PW"/"NO", "PR"/"NO") for
// an option index and the read-back choice; an unknown index gives none.
QStringList Update_Options(int option, bool read_back);

struct Hard_Type {
    int variant = 0; // 1: the USB build, 0: the serial build
    // ParGen.xml cannot be read, or its Hardware_Type is no model of the device list.
    std::optional<platform::File_Error> error;
};

// The PROFIBUS model's hardware variant from ParGen.xml's Hardware_Type, read as every
// reader of the file reads a number (project::ParGen_Reader): 1 for the model 1 ("1",
// " 0x1 ", "$01" ...), 0 for the others, a missing element or a missing file. A text that
// is no model of the list is an error with its place.
Hard_Type Select_Hard_Type_118(const QString& File_ParGen);

// Everything the serial or USB update is built from.
struct Serial_Update_Inputs {
    int converter_type = 0;
    QString port; // device path of the chosen port; empty when none is chosen
    int option = Option_Firmware_And_Configuration;
    bool read_back = true;
    QString Path_Master;  // the firmware images' folder
    QString Path_Project; // the project folder, bank files in its bin folder
    QString File_ParGen;
};

// The updater to start and its argument list: port, four option words, firmware image,
// the project's bin folder ending in a separator.
struct Updater_Call {
    QString program; // file name inside Path_Exe
    QStringList arguments;
};

struct Updater_Call_Result {
    std::optional<Updater_Call> call;         // none for a type without a serial update
    std::optional<platform::Message> refusal; // why nothing may be started
};

// Builds the updater call of the converter type and checks, before anything starts,
// that a port is chosen and that the firmware image and bank.bin the option writes
// exist.
Updater_Call_Result Build_Updater_Call(const Serial_Update_Inputs& inputs);

// The converter's address from the four octet texts: each a decimal number 0 to 255
// (blanks around it allowed); the result is written without leading zeros, "a.b.c.d".
std::optional<QString> Normalise_IP_Address(const std::array<QString, 4>& octets);

// The echo check before an update over Ethernet.
struct Echo_Check {
    bool found = false; // the last reply carried data
    int ping_res = 0;   // 0 no try yet, 1 a reply with data, 2 no reply or an empty one
    // Set when no echo request could be sent: nothing was checked.
    std::optional<platform::Message> socket_error;
};

constexpr std::chrono::milliseconds Echo_Try_Time{400};
constexpr std::chrono::milliseconds Echo_Window{5000};
// As many tries as fit into the window when none is answered.
constexpr int Echo_Max_Tries = int(Echo_Window / Echo_Try_Time) + 1;

// Sends echo requests to `address` (its text as the payload, the try's number as the
// sequence) until two have been answered with data, the window has passed, the tries
// are used up or `stop` is requested (looked at before each try); the result follows the
// last reply. Blocks the calling thread for up to the window and one try.
Echo_Check Send_Ping(platform::Echo_Pinger& pinger, const QString& address,
                     std::stop_token stop = {});

} // namespace compiler
