#pragma once

#include <QString>
#include <QtGlobal>

namespace updater {

// The three status lines of the updater window.
enum class Line { Init, Firmware, Project };

enum class Line_Status {
    Waiting,
    Ok,
    No_Port,
    Protection,
    Not_Used,
    Writing,
    Reading,
    Error,
    Compare_Failed,
    No_File,
    Not_Stored,      // a read-back that the disk could not take
    Port_Not_Opened, // a port that is there but could not be opened
};

enum class Status_Colour { Black, Lime, Red, Grey, Green, Blue };

struct Status_Look {
    const char* text;
    Status_Colour colour;
};

Status_Look look_of(Line line, Line_Status status);

// Whether a line lets the update go on to the next image and to the reset.
inline bool is_good(Line_Status s) {
    return s == Line_Status::Ok || s == Line_Status::Not_Used;
}

// Progress of a transfer in percent, 0 to 100.
int progress_percent(quint32 cur, quint32 start, quint32 end);

} // namespace updater
