// kelvara-test-feed: serves an update feed over HTTPS on 127.0.0.1 with a
// certificate made for this run, so a person can try the application's
// update check. Prints the site and the certificate file to hand to the
// application (KELVARA_UPDATE_FEED, KELVARA_UPDATE_CA); runs until stopped.
#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <pthread.h>
#include <csignal>
#include <thread>
#include <cstdio>
#include <string>

#include "app/testfeed/TestFeedServer.h"

using namespace kelvara::testfeed;

namespace {

int usage() {
    std::fprintf(stderr, "用法: kelvara-test-feed --appcast FILE\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    // Stop requests are taken on a thread of their own and handed to the loop.
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGINT);
    sigaddset(&stop, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stop, nullptr);
    QCoreApplication application(argc, argv);
    if (argc != 3 || std::string(argv[1]) != "--appcast") return usage();
    QFile file(QString::fromLocal8Bit(argv[2]));
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "无法读取 %s\n", argv[2]);
        return 1;
    }
    const QByteArray appcast = file.readAll();

    QTemporaryDir dir;
    std::string error;
    auto certificate = dir.isValid() ? TestFeedServer::makeCertificate(dir.path().toStdString(), &error) : std::nullopt;
    if (!certificate) {
        std::fprintf(stderr, "无法生成证书：%s\n", error.c_str());
        return 1;
    }
    TestFeedServer server(*certificate, [appcast](const std::string& path) {
        return path == "/appcast.xml" ? TestFeedReply{200, appcast, false} : TestFeedReply{404, {}, false};
    });
    if (!server.listen()) {
        std::fprintf(stderr, "无法监听 127.0.0.1\n");
        return 1;
    }
    std::printf("KELVARA_UPDATE_FEED=%s\nKELVARA_UPDATE_CA=%s\n", server.site().c_str(),
                certificate->certificateFile.c_str());
    std::fflush(stdout);
    std::thread([stop] {
        int received = 0;
        sigwait(&stop, &received);
        QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
    }).detach();
    return application.exec();
}
