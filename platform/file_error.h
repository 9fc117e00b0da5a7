#pragma once

#include "platform/message.h"

#include <QString>
#include <exception>
#include <optional>

namespace platform {

// What went wrong with a file that was read or written: the file, where in it when that
// is known, and what. Every reader and writer of the system reports with it.
struct File_Error {
    QString file;
    int line = 0;      // 1-based; 0 when the error has no place in the file
    int column = 0;    // 1-based; 0 when unknown
    Message element;   // the element (or record) concerned, when there is one
    QString attribute; // the attribute concerned, when there is one
    Message message;

    // What a message box shows, for example
    // "File /p/M_Bus.xml, line 4, column 7: element Nodo, attribute Dim: not a number".
    Message as_message() const;
    // The same in the words of `texts`.
    QString text(const Texts& texts) const;
    // The same in the built-in English: for a program without a language table.
    QString english_text() const;
};

// What a failure box shows: the error, and then, in a paragraph of its own, what did not
// happen because of it and what the user can do.
Message failure_box(const File_Error& error, const Message& outcome_and_remedy);

// What the box of a file that the user named and that could not be written says after the
// error.
inline constexpr Own_Text nothing_written{
    u"Nothing was written; a file of this name that was there is as it was. Make its folder "
    u"and the file writable for you, free room on the disk or choose another file, and try "
    u"again."};

// Thrown deep inside a reader and caught once, where the error is shown or returned.
class File_Failure : public std::exception {
public:
    explicit File_Failure(File_Error error);
    const File_Error& error() const noexcept { return error_; }
    const char* what() const noexcept override { return what_.c_str(); }

private:
    File_Error error_;
    std::string what_;
};

} // namespace platform
