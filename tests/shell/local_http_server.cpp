#include "local_http_server.h"

#include <QHostAddress>
#include <QTcpSocket>

namespace test_support {

Local_Http_Server::Local_Http_Server() {
    server_.listen(QHostAddress::LocalHost, 0);
    connect(&server_, &QTcpServer::newConnection, this, &Local_Http_Server::accept_connection);
}

void Local_Http_Server::answer_with(QByteArray bytes, After_Answer after) {
    answer_ = std::move(bytes);
    after_ = after;
}

QUrl Local_Http_Server::base_url() const {
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(server_.serverPort()));
}

QByteArray Local_Http_Server::http_answer(const QByteArray& status, const QByteArray& body,
                                          const QByteArray& extra_headers) {
    return "HTTP/1.0 " + status +
           "\r\nContent-Type: text/html\r\nContent-Length: " + QByteArray::number(body.size()) +
           "\r\n" + extra_headers + "\r\n" + body;
}

void Local_Http_Server::accept_connection() {
    while (QTcpSocket* socket = server_.nextPendingConnection()) {
        socket->setParent(this);
        connect(socket, &QTcpSocket::disconnected, this, &Local_Http_Server::connection_closed);
        auto received = std::make_shared<QByteArray>();
        connect(socket, &QTcpSocket::readyRead, this, [this, socket, received] {
            received->append(socket->readAll());
            const qsizetype end = received->indexOf("\r\n\r\n");
            if (end < 0)
                return;
            heads_.append(received->left(end));
            received->clear();
            emit request_received();
            if (stall_)
                return;
            socket->write(answer_);
            if (after_ == After_Answer::Close)
                socket->disconnectFromHost();
        });
    }
}

} // namespace test_support
