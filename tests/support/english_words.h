#pragma once

#include "platform/message.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace test_support {

// A test writes the words it expects in English; a check's failure carries a message made
// of text numbers. shown() gives the failure with its own words as the user reads them in
// English, words() the expected words, so that the two compare.
template <class Failure> std::optional<Failure> shown(std::optional<Failure> failure) {
    if (failure)
        failure->own_text = platform::Message::verbatim(failure->own_text.english());
    return failure;
}

inline platform::Message words(const QString& english) {
    return platform::Message::verbatim(english);
}

// Messages in English.
inline QStringList english(const QList<platform::Message>& messages) {
    QStringList out;
    for (const platform::Message& message : messages)
        out.append(message.english());
    return out;
}

// A message that may be missing, in English.
inline std::optional<QString> english(const std::optional<platform::Message>& message) {
    if (!message)
        return std::nullopt;
    return message->english();
}

} // namespace test_support
