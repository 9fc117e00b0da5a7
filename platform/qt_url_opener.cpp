#include "qt_url_opener.h"

#include <QDesktopServices>

namespace platform {

bool Qt_Url_Opener::open_url(const QUrl& url) {
    // Only web addresses: a link text must never open a local file or program.
    if (!url.isValid() || (url.scheme() != u"http" && url.scheme() != u"https"))
        return false;
    return QDesktopServices::openUrl(url);
}

} // namespace platform
