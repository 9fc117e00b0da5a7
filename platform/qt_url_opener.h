#pragma once

#include "platform/url_opener.h"

namespace platform {

class Qt_Url_Opener final : public Url_Opener {
public:
    bool open_url(const QUrl& url) override;
};

} // namespace platform
