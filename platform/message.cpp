#include "platform/message.h"

namespace platform {

QString English_Texts::text(int number) const {
    return own_text_english(number).toString();
}

Message Message::verbatim(QString words) {
    Message m;
    if (!words.isEmpty())
        m.pieces_.push_back(Piece{words_as_they_are, std::move(words), {}});
    return m;
}

Message& Message::operator+=(const Message& more) {
    pieces_.insert(pieces_.end(), more.pieces_.begin(), more.pieces_.end());
    return *this;
}

QString Message::text(const Texts& texts) const {
    QString out;
    for (const Piece& piece : pieces_) {
        if (piece.number == words_as_they_are) {
            out += piece.words;
            continue;
        }
        QString words = texts.text(piece.number);
        if (words.isEmpty())
            words = piece.words.isEmpty() ? own_text_english(piece.number).toString() : piece.words;
        QStringList parts;
        parts.reserve(static_cast<qsizetype>(piece.parts.size()));
        for (const Message& part : piece.parts)
            parts.append(part.text(texts));
        out += fill_places(words, parts);
    }
    return out;
}

QString Message::english() const {
    return text(English_Texts{});
}

QString fill_places(QStringView text, const QStringList& parts) {
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'%' && i + 1 < text.size()) {
            const int place = text[i + 1].unicode() - u'0';
            if (place >= 1 && place <= 9 && place <= parts.size()) {
                out += parts[place - 1];
                ++i;
                continue;
            }
        }
        out += c;
    }
    return out;
}

} // namespace platform
