#include "status_lines.h"

#include <algorithm>

namespace updater {
namespace {

constexpr Status_Look looks[] = {
    /* Waiting */ {"Waiting...", Status_Colour::Black},
    /* Ok */ {"OK", Status_Colour::Lime},
    /* No_Port */ {"Device Not Found", Status_Colour::Red},
    /* Protection */ {"PROTECTION", Status_Colour::Red},
    /* Not_Used */ {"Not Used", Status_Colour::Grey},
    /* Writing */ {"Write in Progress...", Status_Colour::Green},
    /* Reading */ {"Read in Progress...", Status_Colour::Blue},
    /* Error */ {"Error", Status_Colour::Red},
    /* Compare_Failed */ {"Error After Read", Status_Colour::Red},
    /* No_File */ {"File Firmware not found", Status_Colour::Red},
    /* Not_Stored */ {"Read-back Not Saved", Status_Colour::Red},
    /* Port_Not_Opened */ {"Port Not Opened", Status_Colour::Red},
};

} // namespace

Status_Look look_of(Line line, Line_Status status) {
    if (line == Line::Project && status == Line_Status::No_File)
        return {"File Project not found", Status_Colour::Red};
    return looks[static_cast<int>(status)];
}

int progress_percent(quint32 cur, quint32 start, quint32 end) {
    if (cur == start || end == start)
        return 0;
    const double part = (double(cur) - double(start)) / (double(end) - double(start)) * 100.0;
    return static_cast<int>(std::clamp(part, 0.0, 100.0));
}

} // namespace updater
