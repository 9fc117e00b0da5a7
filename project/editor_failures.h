#pragma once

#include "platform/message.h"

namespace project {

// What an editor's failure box says after the error itself: what did not happen, and what
// the user can do about it.

// A save at OK that failed: the file, the window and its values are as they were.
inline constexpr platform::Own_Text nothing_saved{
    u"Nothing was saved: the file is as it was, and the window keeps what it shows. Make the "
    u"file and its folder writable for you, or free room on the disk, then press OK again; "
    u"Cancel leaves without saving."};

// After the window's own words on what it shows of a file it could not read.
inline constexpr platform::Own_Text keep_unreadable_file{
    u"To keep the file, make it readable for you or correct what is named above, and open this "
    u"window again; Cancel leaves the file as it is."};

// The window's words on what it shows of a file it could not read, then how to keep it.
inline platform::Message unreadable_file_outcome(const platform::Message& shown) {
    return shown + platform::Message::verbatim(QStringLiteral(" ")) +
           platform::Message(keep_unreadable_file);
}

} // namespace project
