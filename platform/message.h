#pragma once

#include "platform/own_texts.h"

#include <QLatin1StringView>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <cstddef>
#include <initializer_list>
#include <type_traits>
#include <vector>

namespace platform {

// Where the words of a message come from, by text number: the configurator's language
// table (which a language file translates), or English_Texts where there is no table.
class Texts {
public:
    virtual ~Texts() = default;
    // The text of a number; empty when the number has none.
    virtual QString text(int number) const = 0;
};

// The built-in English of the system's own texts; empty for every other number.
class English_Texts final : public Texts {
public:
    QString text(int number) const override;
};

// One of the system's own texts, named by its English words as own_texts lists them; words
// that are not listed there do not compile.
class Own_Text {
public:
    template <std::size_t N>
    consteval Own_Text(const char16_t (&english)[N])
        : number_(own_text_number(std::u16string_view(english, N - 1))) {}
    constexpr int number() const { return number_; }

private:
    int number_;
};

// What the user is told, kept as text numbers and the parts that vary: a window shows it
// in the chosen language through its table, while the core, which has none, can still
// give it in English (the updater, errors thrown, logs). A text's places %1 to %9 take
// its parts: a number, a name or a value shown as it is, or another message.
class Message {
public:
    Message() = default; // says nothing
    template <typename... Parts>
    Message(Own_Text text, const Parts&... parts)
        : pieces_{Piece{text.number(), {}, {part(parts)...}}} {}

    // A text of the language table by its number, such as the label of a field, with its
    // built-in English for a program without the table.
    template <typename... Parts>
    static Message table_text(int number, QString english, const Parts&... parts) {
        Message m;
        m.pieces_.push_back(Piece{number, std::move(english), {part(parts)...}});
        return m;
    }
    // Words shown as they are: a name, a value, what another program or the system said.
    // No words are an empty message.
    static Message verbatim(QString words);

    bool isEmpty() const { return pieces_.empty(); }
    // The two shown one after the other.
    Message& operator+=(const Message& more);
    friend Message operator+(Message first, const Message& second) { return first += second; }

    // In the words of `texts`; an own text that `texts` leaves empty keeps its English.
    QString text(const Texts& texts) const;
    // In the built-in English: for a program without the table and for errors thrown.
    QString english() const;

    bool operator==(const Message&) const = default;

private:
    static constexpr int words_as_they_are = -1;

    struct Piece {
        int number = words_as_they_are; // else `words` is the English of a table text, if given
        QString words;
        std::vector<Message> parts;
        bool operator==(const Piece&) const = default;
    };

    static Message part(const Message& m) { return m; }
    static Message part(Own_Text t) { return Message(t); }
    static Message part(const QString& s) { return verbatim(s); }
    static Message part(QStringView s) { return verbatim(s.toString()); }
    static Message part(QLatin1StringView s) { return verbatim(QString(s)); }
    static Message part(const char* latin1) { return verbatim(QString::fromLatin1(latin1)); }
    template <typename Number> static Message part(Number n) {
        static_assert(std::is_integral_v<Number> && !std::is_same_v<Number, bool> &&
                          !std::is_same_v<Number, char>,
                      "a part is a number, words or a message");
        return verbatim(QString::number(n));
    }

    std::vector<Piece> pieces_;
};

// Puts parts into the places %1 to %9 of a text in one pass, so that a part that holds
// "%2" is never taken for a place; a place without a part stays as it is.
QString fill_places(QStringView text, const QStringList& parts);

} // namespace platform
