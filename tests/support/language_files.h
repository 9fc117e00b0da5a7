#pragma once

// Language files made from the built-in table, for tests that look at windows and messages
// in another language.

#include "shell/lang_table.h"

#include <QByteArray>
#include <QString>

namespace test_support {

// A language file that sets every text of the table, the windows' and the system's own,
// to `text_of` its English words; pilcrows keep its blanks. UTF-8 with a byte-order mark,
// as a translator's editor writes it. Texts that a line cannot carry keep their English.
template <class Text_Of> QByteArray every_text_language(const QString& note, Text_Of text_of) {
    QString file = QStringLiteral("\uFEFF/#/ ") + note + u'\n';
    for (int number = 0; number < shell::Lang_Size; ++number) {
        const QString english = shell::builtin_english_text(number).toString();
        if (english.trimmed().isEmpty() || english.contains(u'\n') || english.contains(u'\r') ||
            english.contains(QStringLiteral("/#/")) || english.contains(u'\u00B6'))
            continue;
        file += QStringLiteral("STR%1 = \u00B6%2\u00B6\n").arg(number).arg(text_of(english));
    }
    return file.toUtf8();
}

} // namespace test_support
