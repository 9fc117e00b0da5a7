#include "file_error.h"

#include <utility>

namespace platform {

QString File_Error::text() const {
    QString where = QStringLiteral("File %1").arg(file);
    if (line > 0) {
        where += QStringLiteral(", line %1").arg(line);
        if (column > 0)
            where += QStringLiteral(", column %1").arg(column);
    }
    QString what;
    if (!element.isEmpty())
        what += QStringLiteral("element %1").arg(element);
    if (!attribute.isEmpty()) {
        if (!what.isEmpty())
            what += QStringLiteral(", ");
        what += QStringLiteral("attribute %1").arg(attribute);
    }
    if (!what.isEmpty())
        where += QStringLiteral(": ") + what;
    return where + QStringLiteral(": ") + message;
}

File_Failure::File_Failure(File_Error error)
    : error_(std::move(error)), what_(error_.text().toStdString()) {}

} // namespace platform
