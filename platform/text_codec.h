#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <optional>

namespace platform {

// Windows-1252, the code page the converters' other tools write.
QString decode_cp1252(QByteArrayView bytes);
// Characters that Windows-1252 cannot hold become '?'.
QByteArray encode_cp1252(QStringView text);
bool is_valid_utf8(QByteArrayView bytes);

// Decodes a whole text file's bytes: a byte-order mark selects UTF-8 or UTF-16 LE/BE;
// without one, valid UTF-8 is read as UTF-8 and anything else as Windows-1252.
QString decode_text(QByteArrayView bytes);
// Splits at CR, LF and CR LF; a final line end opens no empty last line.
QStringList split_lines(QStringView text);

struct Text_File {
    QStringList lines;
    QString error; // empty when the file was read
};

// Reads a text file of at most `max_bytes` as lines.
Text_File load_text_lines(const QString& path, qint64 max_bytes = 64 * 1024 * 1024);

} // namespace platform
