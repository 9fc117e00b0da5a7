#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QTcpServer>
#include <QUrl>

namespace test_support {

// A one-answer HTTP server on 127.0.0.1 for the version check: it records the head of
// every request and answers each with the same bytes.
class Local_Http_Server : public QObject {
    Q_OBJECT
public:
    enum class After_Answer { Close, Keep_Open };

    Local_Http_Server();

    // The bytes written after a request's head: status line, headers and body.
    void answer_with(QByteArray bytes, After_Answer after = After_Answer::Close);
    // Accepts the requests and never answers them.
    void stall() { stall_ = true; }

    QUrl base_url() const;
    const QList<QByteArray>& request_heads() const { return heads_; }

    // A complete answer: "HTTP/1.0 <status>", Content-Length and the body.
    static QByteArray http_answer(const QByteArray& status, const QByteArray& body,
                                  const QByteArray& extra_headers = {});

signals:
    // The head of a request has come in whole.
    void request_received();
    // A client closed its connection.
    void connection_closed();

private:
    void accept_connection();

    QTcpServer server_;
    QByteArray answer_;
    After_Answer after_ = After_Answer::Close;
    bool stall_ = false;
    QList<QByteArray> heads_;
};

} // namespace test_support
