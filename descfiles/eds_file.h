#pragma once

#include "descfiles/desc_text.h"
#include "platform/file_error.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>
#include <cstdint>
#include <optional>
#include <vector>

namespace descfiles {

struct EDS_PDO {
    std::uint32_t COB_ID = 0;
    int Dimension = 8; // data bytes, 1 to 8

    bool operator==(const EDS_PDO&) const = default;
};

struct SDO_Sub_Type {
    std::uint8_t Sub = 0;
    std::uint8_t Quantity = 0; // bytes of the object
    bool Readonly = false;

    bool operator==(const SDO_Sub_Type&) const = default;
};

struct SDO_Index {
    std::uint16_t Index = 0;
    std::vector<SDO_Sub_Type> Sub_Indexs; // sorted by Sub

    bool operator==(const SDO_Index&) const = default;
};

// What the EDS file describes beyond its fixed objects.
struct EDS_Objects {
    std::vector<EDS_PDO> Receive; // R receive PDOs, at most 30
    std::vector<EDS_PDO> Transmit;
    std::vector<SDO_Index> SDO_Index_List; // in order of first appearance

    bool operator==(const EDS_Objects&) const = default;
};

// The EDS file's room for PDOs of each kind.
inline constexpr int EDS_Max_PDOs = 30;

struct EDS_Read {
    EDS_Objects objects;
    // A file that cannot be read, or rows no EDS file can describe: a COB-ID outside 0
    // to 0xFFFFFFFF, a Dimension outside 1 to 8, more than 30 PDOs of a kind, an object
    // named twice, an index or sub-index beyond its field. The row is named.
    std::optional<platform::File_Error> error;
};

// Reads the PDOs from the project folder's PDO_CANopen.xml and the server objects from
// its SDO_Server_CANopen.xml; a missing file describes nothing.
EDS_Read Read_EDS_Objects(const QString& project_folder);

// "MM-DD-YYYY" and the 12-hour time "hh:mmAM" / "hh:mmPM" of the file's header.
QString EDS_Date_Text(const QDate& date);
QString EDS_Time_Text(const QTime& time);

// The whole EDS file, created at `now`: lines ended by CR LF, in Windows-1252.
QByteArray EDS_Text(const EDS_Objects& objects, const QDateTime& now);

// Read_EDS_Objects and EDS_Text in one.
Desc_Text EDS_File_Text(const QString& project_folder, const QDateTime& now);

} // namespace descfiles
