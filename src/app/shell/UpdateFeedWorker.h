#pragma once
// The fetcher's side on its own thread: one network access manager and the
// replies in flight.
#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <map>
#include <memory>

#include "app/shell/UpdateFeedFetcher.h"

class QNetworkAccessManager;

namespace kelvara::app {

class UpdateFeedWorker final : public QObject {
    Q_OBJECT
public:
    explicit UpdateFeedWorker(std::optional<QByteArray> extraCertificateAuthority);
    ~UpdateFeedWorker() override;

    void start(std::uint64_t id, const QUrl& url, UpdateFeedFetcher::Completion done);
    void cancel(std::uint64_t id);

private:
    struct Pending {
        QPointer<QNetworkReply> reply;
        UpdateFeedFetcher::Completion done;
        bool tooLarge = false;
    };
    void finished(std::uint64_t id);

    std::optional<QByteArray> extraCertificateAuthority_;
    std::unique_ptr<QNetworkAccessManager> network_;
    std::map<std::uint64_t, Pending> pending_;
};

}  // namespace kelvara::app
