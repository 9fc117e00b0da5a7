#pragma once

#include "platform/file_error.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <functional>
#include <optional>

namespace platform {

// Windows-1252, the code page the converters' other tools write.
// The character one byte stands for.
char16_t cp1252_char(unsigned char byte);
QString decode_cp1252(QByteArrayView bytes);
// Characters that Windows-1252 cannot hold become '?'.
QByteArray encode_cp1252(QStringView text);
bool is_valid_utf8(QByteArrayView bytes);
// UTF-8 bytes as a text, every character kept: a leading U+FEFF is a character of the
// text, since a file's own byte-order mark is taken off by the file's reader alone
// (QString::fromUtf8 would drop it). A byte that begins no character gives U+FFFD.
QString from_utf8(QByteArrayView bytes);

// Decodes a whole text file's bytes: a byte-order mark selects UTF-8 or UTF-16 LE/BE and
// is no part of the text; without one, valid UTF-8 is read as UTF-8 and anything else as
// Windows-1252.
QString decode_text(QByteArrayView bytes);
// Calls `line(number, text)` for every line, numbered from 1: lines end at CR, LF or
// CR LF, and a final line end opens no empty last line. The lines are views into `text`.
void for_each_line(QStringView text, const std::function<void(qsizetype, QStringView)>& line);
// The same lines as copies.
QStringList split_lines(QStringView text);

struct Text_File {
    QString text;
    std::optional<File_Error> error;
};

// Reads a regular text file of at most `max_bytes` and decodes it whole (decode_text).
Text_File load_text_file(const QString& path, qint64 max_bytes = 64 * 1024 * 1024);

} // namespace platform
