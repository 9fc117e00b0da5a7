#include "http_version_checker.h"

#include "converter_types.h"
#include "maker_links.h"
#include "version_answer.h"

#include "platform/text_codec.h"

namespace shell {

Http_Version_Checker::Http_Version_Checker(int converter_type, QString maker_url,
                                           std::chrono::milliseconds bound)
    : converter_type_(converter_type), maker_url_(std::move(maker_url)), bound_(bound) {}

void Http_Version_Checker::Check_Version(std::function<void(bool newer)> done) {
    QString local_version;
    if (converter_type_ >= Converter_Type_Min && converter_type_ <= Converter_Type_Max)
        local_version = QString::fromLatin1(converter_info(converter_type_).SW_Version);

    platform::Http_Request request;
    request.url = version_request_url(maker_url_, converter_type_);
    request.headers = {
        {"Accept", "text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8"},
        {"User-Agent", "Mozilla/3.0 (compatible; Indy Library)"},
    };
    request.bound = bound_;
    request.max_body = Version_Answer_Max_Bytes;

    // Every failure (no connection, an error status, a redirect, no answer in time, an
    // oversized answer) counts as no newer version.
    http_.get(request, [done = std::move(done), local_version](platform::Http_Answer answer) {
        done(answer.ok && answer_is_newer(platform::decode_text(answer.body), local_version));
    });
}

} // namespace shell
