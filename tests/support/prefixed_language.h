#pragma once

// A language file that sets every text of the table to its English words behind a prefix,
// so that a test sees which words of a window or a message box came from the language
// table: each piece of a message that did shows the prefix.

#include "support/language_files.h"

#include <QByteArray>
#include <QString>

namespace test_support {

inline const QString language_prefix = QStringLiteral("DE:");

// The English words as the prefixed language gives them.
inline QString prefixed(const QString& english) {
    return language_prefix + english;
}

// Every text of the table, the windows' and the system's own, behind the prefix.
inline QByteArray prefixed_language() {
    return every_text_language(QStringLiteral("every text behind ") + language_prefix,
                               [](const QString& english) { return prefixed(english); });
}

} // namespace test_support
