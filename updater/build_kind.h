#pragma once

#include <QtGlobal>

namespace updater {

// The updater is built twice from one source: for a converter reached through a plain
// serial port and for one reached through its USB virtual COM port.
enum class Build_Kind { Serial, Usb };

struct Build_Traits {
    const char* caption;
    const char* version;
    quint32 protection_marker; // identifies the converter model the build serves
    bool boot_jump;            // the converter must be told to enter its boot loader
    bool sends_reset;          // the converter is restarted after a good update
    bool retries_protection;   // the protection read is tried several times, and fails
                               // when none is answered; else it is tried once, and a
                               // read that is not answered gives the word 0
};

const Build_Traits& traits_of(Build_Kind build);

// The protection word lets an update go on when it is 0 or the build's marker, and only
// when the protection read came to a word (see `retries_protection`).
bool protection_passes(Build_Kind build, bool word_was_read, qint32 word);

} // namespace updater
