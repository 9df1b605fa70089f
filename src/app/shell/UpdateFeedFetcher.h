#pragma once
// Fetches the update feed and reads its items on a thread of its own, so
// the main thread never waits for the network. TLS checks always apply; an
// extra certificate authority is trusted only for a feed on this machine.
// Redirects never go from https to anything less safe; a body larger than
// kMaxBodyBytes is refused.
#include <QByteArray>
#include <QUrl>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/shell/AppcastItem.h"

class QThread;

namespace kelvara::app {

struct UpdateFeedResponse {
    // The request failed; the description is the user's.
    std::optional<std::string> transportError;
    // A 2xx answer within the size bound.
    bool accepted = false;
    std::vector<AppcastItem> items;
};

class UpdateFeedWorker;

class UpdateFeedFetcher {
public:
    static constexpr qint64 kMaxBodyBytes = 4 * 1024 * 1024;

    // Called on the fetcher's thread, exactly once per fetch that is not
    // cancelled.
    using Completion = std::function<void(UpdateFeedResponse)>;

    explicit UpdateFeedFetcher(std::optional<QByteArray> extraCertificateAuthority = std::nullopt);
    ~UpdateFeedFetcher();
    UpdateFeedFetcher(const UpdateFeedFetcher&) = delete;
    UpdateFeedFetcher& operator=(const UpdateFeedFetcher&) = delete;

    std::uint64_t fetch(const QUrl& url, Completion done);
    // Aborts a fetch; its completion is not called.
    void cancel(std::uint64_t id);

private:
    std::unique_ptr<QThread> thread_;
    UpdateFeedWorker* worker_ = nullptr;  // lives on thread_, deleted there
    std::uint64_t nextId_ = 1;
};

}  // namespace kelvara::app
