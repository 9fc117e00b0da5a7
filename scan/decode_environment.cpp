#include "scan/decode_environment.h"

namespace scan {

QString record_date_text(const QLocale& locale, const QDateTime& when) {
    return locale.toString(when.date(), QLocale::ShortFormat);
}

QString record_time_text(const QLocale& locale, const QDateTime& when) {
    // The long time format with seconds, without the zone name that Qt adds to it.
    QString format = locale.timeFormat(QLocale::LongFormat);
    format.remove(QLatin1Char('t'));
    return locale.toString(when.time(), format.trimmed());
}

QString value_text(const QLocale& locale, double value) {
    QLocale plain = locale;
    plain.setNumberOptions(QLocale::OmitGroupSeparator);
    return plain.toString(value, 'g', 15);
}

} // namespace scan
