#include "http_get.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

namespace platform {
namespace {

struct Pending {
    std::function<void(Http_Answer)> done;
    QString failure; // set when the client itself ended the request
    qint64 max_body = 0;
};

QNetworkRequest make_request(const Http_Request& request) {
    QNetworkRequest req(request.url);
    // A redirect is an answer of its own, which the caller refuses; it is never followed.
    req.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                     QNetworkRequest::ManualRedirectPolicy);
    req.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    req.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    req.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    req.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    req.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    for (const auto& [name, value] : request.headers)
        req.setRawHeader(name, value);
    return req;
}

Http_Answer read_answer(QNetworkReply* reply, const Pending& pending) {
    Http_Answer answer;
    answer.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (!pending.failure.isEmpty()) {
        answer.error = pending.failure;
    } else if (answer.status >= 300 && answer.status < 400) {
        answer.error = QStringLiteral("redirected (HTTP %1)").arg(answer.status);
    } else if (reply->error() != QNetworkReply::NoError) {
        answer.error = reply->errorString();
    } else if (answer.status < 200 || answer.status > 299) {
        answer.error = QStringLiteral("HTTP status %1").arg(answer.status);
    } else {
        QByteArray body = reply->read(pending.max_body + 1);
        if (body.size() > pending.max_body) {
            answer.error = QStringLiteral("answer longer than %1 bytes").arg(pending.max_body);
        } else {
            answer.ok = true;
            answer.body = std::move(body);
        }
    }
    return answer;
}

} // namespace

Http_Client::Http_Client() : manager_(std::make_unique<QNetworkAccessManager>()) {}

Http_Client::~Http_Client() {
    // Replies that the manager ends while it goes must not reach their callers.
    alive_.reset();
}

void Http_Client::get(const Http_Request& request, std::function<void(Http_Answer)> done) {
    std::weak_ptr<bool> alive = alive_;
    const QString scheme = request.url.scheme();
    if (!request.url.isValid() || (scheme != u"http" && scheme != u"https")) {
        // Only web addresses: the access manager would also read files and data URLs.
        QTimer::singleShot(0, manager_.get(), [alive, done = std::move(done)] {
            if (!alive.expired())
                done(Http_Answer{false, 0, {}, QStringLiteral("not a web address")});
        });
        return;
    }

    QNetworkReply* reply = manager_->get(make_request(request));
    auto pending = std::make_shared<Pending>();
    pending->done = std::move(done);
    pending->max_body = request.max_body;

    auto give_up = [reply, pending](const QString& why) {
        if (pending->failure.isEmpty())
            pending->failure = why;
        reply->abort();
    };

    auto* timer = new QTimer(reply);
    timer->setSingleShot(true);
    const auto bound_ms = static_cast<qint64>(request.bound.count());
    QObject::connect(timer, &QTimer::timeout, reply, [give_up, bound_ms] {
        give_up(QStringLiteral("no answer within %1 ms").arg(bound_ms));
    });
    timer->start(request.bound);

    const qint64 max_body = request.max_body;
    auto too_long = QStringLiteral("answer longer than %1 bytes").arg(max_body);
    QObject::connect(
        reply, &QNetworkReply::metaDataChanged, reply, [reply, give_up, too_long, max_body] {
            const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
            if (length.isValid() && length.toLongLong() > max_body)
                give_up(too_long);
        });
    // The body stays in the reply until it ends, so what is available is all received.
    QObject::connect(reply, &QIODevice::readyRead, reply, [reply, give_up, too_long, max_body] {
        if (reply->bytesAvailable() > max_body)
            give_up(too_long);
    });
    QObject::connect(reply, &QNetworkReply::finished, reply, [reply, pending, alive] {
        reply->deleteLater();
        if (!pending->done || alive.expired())
            return;
        auto done = std::move(pending->done);
        pending->done = nullptr;
        done(read_answer(reply, *pending));
    });
}

} // namespace platform
