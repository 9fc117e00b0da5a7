#pragma once

#include "platform/file_error.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

namespace descfiles {

// What a writer gives: the whole file's bytes, or why there are none.
struct Desc_Text {
    QByteArray bytes;
    std::optional<platform::File_Error> error;
};

// x in upper-case hexadecimal with at least `digits` digits.
QString hex(unsigned long long x, int digits);

// The lines, each ended by CR LF, as one text.
QString crlf_text(const QStringList& lines);

} // namespace descfiles
