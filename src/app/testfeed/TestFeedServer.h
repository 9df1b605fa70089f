#pragma once
// A small HTTPS server on 127.0.0.1 for trying the update checker without
// the network: a certificate made on the spot with the openssl tool (no key
// is kept anywhere else) and one answer per request path. It runs on a
// thread of its own.
#include <QByteArray>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class QThread;

namespace kelvara::testfeed {

struct TestFeedCertificate {
    std::filesystem::path certificateFile;  // PEM; also the authority to trust
    std::filesystem::path keyFile;
};

struct TestFeedReply {
    int status = 200;
    QByteArray body;
    // Accept the request and never answer it.
    bool silent = false;
};

class TestFeedConnectionHandler;

class TestFeedServer {
public:
    // Called on the server's thread for each request path.
    using Handler = std::function<TestFeedReply(const std::string& path)>;

    // A fresh self-signed certificate for 127.0.0.1 in dir; none (and the
    // reason in error) when openssl fails.
    static std::optional<TestFeedCertificate> makeCertificate(const std::filesystem::path& dir, std::string* error);

    TestFeedServer(const TestFeedCertificate& certificate, Handler handler);
    ~TestFeedServer();
    TestFeedServer(const TestFeedServer&) = delete;
    TestFeedServer& operator=(const TestFeedServer&) = delete;

    // Listens on 127.0.0.1 at a free port; false when that failed.
    bool listen();
    // "https://127.0.0.1:PORT".
    std::string site() const;

private:
    std::unique_ptr<QThread> thread_;
    TestFeedConnectionHandler* server_ = nullptr;  // lives on thread_
    int port_ = 0;
};

}  // namespace kelvara::testfeed
