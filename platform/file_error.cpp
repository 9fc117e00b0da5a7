/*
 * Builds one message from a file error, place first and cause last; the box, plain-text and
 * exception forms all start from it.
 */
#include "file_error.h"

#include <utility>

namespace platform {

Message File_Error::as_message() const {
    const Message separator = Message::verbatim(QStringLiteral(": "));
    Message out(u"File %1", file);
    if (line > 0) {
        out += Message(u", line %1", line);
        if (column > 0)
            out += Message(u", column %1", column);
    }
    if (!element.isEmpty())
        out += separator + Message(u"element %1", element);
    // After an element the attribute follows a comma; alone it takes the colon that the element
    // would have had.
    if (!attribute.isEmpty())
        out += (element.isEmpty() ? separator : Message::verbatim(QStringLiteral(", "))) +
               Message(u"attribute %1", attribute);
    return out + separator + message;
}

Message failure_box(const File_Error& error, const Message& outcome_and_remedy) {
    return error.as_message() + Message::verbatim(QStringLiteral("\n\n")) + outcome_and_remedy;
}

QString File_Error::text(const Texts& texts) const {
    return as_message().text(texts);
}

QString File_Error::english_text() const {
    return text(English_Texts{});
}

// error_ is declared before what_, so the text is made from the member already filled, not from
// the moved-from parameter.
File_Failure::File_Failure(File_Error error)
    : error_(std::move(error)), what_(error_.english_text().toStdString()) {}

} // namespace platform
