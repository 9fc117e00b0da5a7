#include "desc_text.h"

#include <QSaveFile>

namespace descfiles {

QString hex(unsigned long long x, int digits) {
    return QStringLiteral("%1").arg(x, digits, 16, QLatin1Char('0')).toUpper();
}

QString crlf_text(const QStringList& lines) {
    QString text;
    for (const QString& line : lines) {
        text += line;
        text += QStringLiteral("\r\n");
    }
    return text;
}

std::optional<platform::File_Error> write_whole_file(const QString& path, const QByteArray& bytes) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return platform::File_Error{.file = path, .message = file.errorString()};
    if (file.write(bytes) != bytes.size() || !file.commit())
        return platform::File_Error{.file = path, .message = file.errorString()};
    return std::nullopt;
}

} // namespace descfiles
