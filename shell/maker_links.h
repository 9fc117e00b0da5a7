#pragma once

#include "shell/version_check.h"

#include <QString>
#include <QUrl>
#include <optional>

namespace shell {

// The maker's web site as the windows that link to it reach it: its address (scheme and
// host) and its version service.
struct Maker_Site {
    QString url;
    Version_Checker& version_checker;
};

// The maker's web address as built into the program (scheme and host, no path).
QString built_in_maker_url();

// The product number of the download page: "VO58118" for type 3; a type outside 1 to 6
// takes the type-1 number.
QString download_product_number(int converter_type);

// The download page of the type's newest version.
QUrl download_page_url(const QString& maker_url, int converter_type);

// The type's product page; none for a type outside 1 to 6.
std::optional<QUrl> product_page_url(const QString& maker_url, int converter_type);

// The version service's request for the type; its code is empty outside 1 to 6.
QUrl version_request_url(const QString& maker_url, int converter_type);

// A link's rich text for a caption of the language table: the caption shows a doubled
// ampersand as one, as every caption does, and the target and the caption are both
// escaped, so a language text can never add markup or another target.
QString link_html(const QUrl& target, const QString& caption);

} // namespace shell
