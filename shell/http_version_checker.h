#pragma once

#include "platform/http_get.h"
#include "shell/version_check.h"

#include <QString>
#include <chrono>

namespace shell {

// How long a version request may run before it counts as no answer.
inline constexpr std::chrono::milliseconds Version_Check_Bound{10000};
// A longer answer of the version service counts as no answer.
inline constexpr qint64 Version_Answer_Max_Bytes = 4096;

// Asks the maker's version service over HTTP, without blocking the GUI thread.
class Http_Version_Checker final : public Version_Checker {
public:
    Http_Version_Checker(int converter_type, QString maker_url,
                         std::chrono::milliseconds bound = Version_Check_Bound);

    void Check_Version(std::function<void(bool newer)> done) override;

private:
    const int converter_type_;
    const QString maker_url_;
    const std::chrono::milliseconds bound_;
    platform::Http_Client http_;
};

} // namespace shell
