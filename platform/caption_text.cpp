#include "caption_text.h"

namespace platform {

QString shown_caption(QStringView caption) {
    QString out;
    out.reserve(caption.size());
    for (qsizetype i = 0; i < caption.size(); ++i) {
        out.append(caption[i]);
        if (caption[i] == u'&' && i + 1 < caption.size() && caption[i + 1] == u'&')
            ++i;
    }
    return out;
}

} // namespace platform
