/*
 * Serves each TLS connection of the test feed. It reads the request head up to the blank line,
 * takes the path from the request line and asks the handler for a reply. It then writes one
 * HTTP/1.1 response with Connection: close and disconnects. The server and every socket are
 * children of this object, so their handlers run on its thread.
 */
#include "app/testfeed/TestFeedConnectionHandler.h"

#include <QFile>
#include <QHostAddress>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslSocket>
#include <memory>

namespace kelvara::testfeed {

namespace {

// The largest request head read before the connection is dropped.
constexpr qsizetype kMaxRequestHead = 16 * 1024;

// An unreadable file gives an empty array, which yields a null certificate or key.
QByteArray readAll(const std::filesystem::path& path) {
    QFile file(QString::fromStdString(path.string()));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

const char* reason(int status) {
    switch (status) {
        case 200: return "OK";
        case 404: return "Not Found";
        case 500: return "Internal Server Error";
        // Other statuses get a generic reason phrase; clients go by the number.
        default: return "Status";
    }
}

}  // namespace

TestFeedConnectionHandler::TestFeedConnectionHandler(const TestFeedCertificate& certificate,
                                                     TestFeedServer::Handler handler)
    : certificate_(certificate), handler_(std::move(handler)), server_(new QSslServer(this)) {
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setLocalCertificate(QSslCertificate(readAll(certificate_.certificateFile), QSsl::Pem));
    tls.setPrivateKey(QSslKey(readAll(certificate_.keyFile), QSsl::Ec, QSsl::Pem));
    // Clients are not asked for a certificate.
    tls.setPeerVerifyMode(QSslSocket::VerifyNone);
    server_->setSslConfiguration(tls);
    connect(server_, &QTcpServer::pendingConnectionAvailable, this, &TestFeedConnectionHandler::accept);
}

int TestFeedConnectionHandler::listen() {
    // Port 0 lets the system choose a free port, which is read back after listening.
    return server_->listen(QHostAddress::LocalHost, 0) ? server_->serverPort() : 0;
}

void TestFeedConnectionHandler::accept() {
    // Drains every queued connection in one call; each socket is freed once it disconnects.
    while (auto* socket = qobject_cast<QSslSocket*>(server_->nextPendingConnection())) {
        auto head = std::make_shared<QByteArray>();
        connect(socket, &QSslSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QSslSocket::readyRead, socket, [this, socket, head] {
            // After a complete head, further data on that connection is ignored, which is how a
            // silent reply stays unanswered.
            if (head->contains("\r\n\r\n")) return;  // answered, or left silent
            head->append(socket->readAll());
            if (head->size() > kMaxRequestHead) {
                socket->abort();
                return;
            }
            if (!head->contains("\r\n\r\n")) return;
            // From "GET /appcast.xml HTTP/1.1" the second word, "/appcast.xml", is the path; a
            // request line of one word gets "/".
            const QList<QByteArray> words = head->left(head->indexOf("\r\n")).split(' ');
            const std::string path = words.size() >= 2 ? words[1].toStdString() : std::string("/");
            const TestFeedReply reply = handler_(path);
            if (reply.silent) return;
            QByteArray out = QByteArray("HTTP/1.1 ") + QByteArray::number(reply.status) + " " + reason(reply.status) +
                             "\r\nContent-Type: application/xml\r\nContent-Length: " +
                             QByteArray::number(reply.body.size()) + "\r\nConnection: close\r\n\r\n" + reply.body;
            socket->write(out);
            socket->disconnectFromHost();
        });
    }
}

}  // namespace kelvara::testfeed
