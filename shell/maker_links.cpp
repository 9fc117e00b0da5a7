#include "maker_links.h"

#include "converter_types.h"
#include "platform/caption_text.h"

#include <array>

namespace shell {
namespace {

constexpr std::array<const char*, 6> download_numbers = {"VE58138", "VO58150", "VO58118",
                                                         "VU58475", "VA58207", "DU58113"};

bool known_type(int converter_type) {
    return converter_type >= Converter_Type_Min && converter_type <= Converter_Type_Max;
}

QString software_code(int converter_type) {
    return known_type(converter_type) ? QString::fromLatin1(converter_info(converter_type).SW_Code)
                                      : QString();
}

// The address followed by a path, whether or not the setting ends in a slash.
QUrl address_with(const QString& maker_url, const QString& path_and_rest) {
    QString base = maker_url;
    while (base.endsWith(u'/'))
        base.chop(1);
    return QUrl(base + path_and_rest, QUrl::StrictMode);
}

} // namespace

QString download_product_number(int converter_type) {
    const int row = known_type(converter_type) ? converter_type : 1;
    return QString::fromLatin1(download_numbers[static_cast<std::size_t>(row - 1)]);
}

QUrl download_page_url(const QString& maker_url, int converter_type) {
    return address_with(maker_url, QStringLiteral("/Home/download/download.asp#HD") +
                                       download_product_number(converter_type));
}

std::optional<QUrl> product_page_url(const QString& maker_url, int converter_type) {
    if (!known_type(converter_type))
        return std::nullopt;
    return address_with(maker_url, QStringLiteral("/HOME/default.asp?frompg=SW") +
                                       software_code(converter_type));
}

QUrl version_request_url(const QString& maker_url, int converter_type) {
    return address_with(maker_url, QStringLiteral("/home/download/GetversionSW.asp?nomesw=") +
                                       software_code(converter_type));
}

QString link_html(const QUrl& target, const QString& caption) {
    return QStringLiteral("<a href=\"%1\">%2</a>")
        .arg(target.toString(QUrl::FullyEncoded).toHtmlEscaped(),
             platform::shown_caption(caption).toHtmlEscaped());
}

} // namespace shell
