#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>
#include <chrono>
#include <functional>
#include <memory>

class QNetworkAccessManager;

namespace platform {

struct Http_Request {
    QUrl url;
    QList<QPair<QByteArray, QByteArray>> headers; // sent as given
    std::chrono::milliseconds bound{10000};       // the whole request, from start to last byte
    qint64 max_body = 4096;                       // a longer answer is no answer
};

struct Http_Answer {
    bool ok = false; // a 2xx status, whole within the bound and the size limit
    int status = 0;  // the HTTP status when one came, else 0
    QByteArray body; // empty unless ok
    QString error;   // why there is no answer, empty when ok
};

// HTTP GET without cookies, cache or redirects, for the GUI thread. The answer comes
// through `done`, exactly once, from the event loop of the calling thread, and never
// after the client is destroyed (which `done` itself must not do).
class Http_Client {
public:
    Http_Client();
    ~Http_Client();
    Http_Client(const Http_Client&) = delete;
    Http_Client& operator=(const Http_Client&) = delete;

    void get(const Http_Request& request, std::function<void(Http_Answer)> done);

private:
    std::unique_ptr<QNetworkAccessManager> manager_;
    // Destroyed before the manager: replies ended while it goes see it expired.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace platform
