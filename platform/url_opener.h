#pragma once

#include <QUrl>

namespace platform {

// Opens an address in the user's default browser.
class Url_Opener {
public:
    virtual ~Url_Opener() = default;
    virtual bool open_url(const QUrl& url) = 0;
};

} // namespace platform
