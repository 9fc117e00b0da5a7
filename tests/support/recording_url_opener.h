#pragma once

#include "platform/url_opener.h"

#include <vector>

namespace test_support {

// Records the addresses it was asked to open.
class Recording_Url_Opener final : public platform::Url_Opener {
public:
    bool open_url(const QUrl& url) override {
        opened.push_back(url);
        return true;
    }
    std::vector<QUrl> opened;
};

} // namespace test_support
