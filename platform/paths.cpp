#include "paths.h"

namespace platform {

QString join_path(std::initializer_list<QString> parts) {
    QString out;
    bool first = true;
    for (const QString& part : parts) {
        if (first) {
            out = part;
            first = false;
            continue;
        }
        QString piece = part;
        while (piece.startsWith(u'/'))
            piece.remove(0, 1);
        if (!out.endsWith(u'/'))
            out.append(u'/');
        out.append(piece);
    }
    return out;
}

} // namespace platform
