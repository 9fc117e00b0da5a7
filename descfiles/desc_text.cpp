/*
 * Turns numbers into zero-padded hexadecimal and lists of lines into one text; hex(26, 4) gives
 * 001A, and longer numbers stay whole.
 */
#include "desc_text.h"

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

} // namespace descfiles
