#pragma once
// The test feed server's side on its own thread.
#include <QObject>
#include <QSslServer>

#include "app/testfeed/TestFeedServer.h"

namespace kelvara::testfeed {

class TestFeedConnectionHandler final : public QObject {
    Q_OBJECT
public:
    TestFeedConnectionHandler(const TestFeedCertificate& certificate, TestFeedServer::Handler handler);

    // The port, or 0 when listening failed.
    int listen();

private:
    void accept();

    TestFeedCertificate certificate_;
    TestFeedServer::Handler handler_;
    QSslServer* server_;  // a child, so it moves threads with its parent
};

}  // namespace kelvara::testfeed
