/*
 * Makes a throwaway certificate with the openssl tool and runs a TestFeedConnectionHandler on a
 * thread of its own. listen asks that thread for a port, and site builds the address from the
 * stored port. The handler is deleted on its own thread when the thread finishes, which the
 * destructor waits for.
 */
#include "app/testfeed/TestFeedServer.h"

#include <QFile>
#include <QHostAddress>
#include <QProcess>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslSocket>
#include <QThread>

#include "app/testfeed/TestFeedConnectionHandler.h"

namespace kelvara::testfeed {

std::optional<TestFeedCertificate> TestFeedServer::makeCertificate(const std::filesystem::path& dir,
                                                                   std::string* error) {
    // Both files go into the given directory and are left there for the caller.
    TestFeedCertificate made{dir / "feed-ca.pem", dir / "feed-key.pem"};
    QProcess openssl;
    openssl.setProcessChannelMode(QProcess::MergedChannels);
    openssl.start(QStringLiteral("openssl"),
                  {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("ec"),
                   QStringLiteral("-pkeyopt"), QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes"),
                   QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1"),
                   QStringLiteral("-addext"), QStringLiteral("subjectAltName=IP:127.0.0.1"), QStringLiteral("-keyout"),
                   QString::fromStdString(made.keyFile.string()), QStringLiteral("-out"),
                   QString::fromStdString(made.certificateFile.string())});
    // Not starting, not finishing within 60 seconds, crashing or a non-zero exit each count as
    // failure. The tool's merged output and the process error text become the reason.
    if (!openssl.waitForStarted() || !openssl.waitForFinished(60000) || openssl.exitStatus() != QProcess::NormalExit ||
        openssl.exitCode() != 0) {
        if (error) *error = "openssl: " + openssl.readAll().toStdString() + openssl.errorString().toStdString();
        return std::nullopt;
    }
    return made;
}

TestFeedServer::TestFeedServer(const TestFeedCertificate& certificate, Handler handler)
    : thread_(std::make_unique<QThread>()) {
    server_ = new TestFeedConnectionHandler(certificate, std::move(handler));
    server_->moveToThread(thread_.get());
    // Deleting on finished lets the handler and its server be destroyed on their own thread.
    QObject::connect(thread_.get(), &QThread::finished, server_, &QObject::deleteLater);
    thread_->start();
}

TestFeedServer::~TestFeedServer() {
    thread_->quit();
    thread_->wait();
}

bool TestFeedServer::listen() {
    int port = 0;
    // Blocks until the handler's thread has tried listening, so port_ is set when this returns; a
    // blocking queued call from that same thread would never return.
    QMetaObject::invokeMethod(server_, [this, &port] { port = server_->listen(); }, Qt::BlockingQueuedConnection);
    port_ = port;
    return port_ != 0;
}

// Before a successful listen this gives port 0.
std::string TestFeedServer::site() const { return "https://127.0.0.1:" + std::to_string(port_); }

}  // namespace kelvara::testfeed
