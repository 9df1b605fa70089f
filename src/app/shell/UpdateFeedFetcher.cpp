#include "app/shell/UpdateFeedFetcher.h"

#include <QThread>

#include "app/shell/UpdateFeedWorker.h"

namespace kelvara::app {

UpdateFeedFetcher::UpdateFeedFetcher(std::optional<QByteArray> extraCertificateAuthority)
    : thread_(std::make_unique<QThread>()) {
    thread_->setObjectName(QStringLiteral("com.kelvara.update-feed"));
    worker_ = new UpdateFeedWorker(std::move(extraCertificateAuthority));
    worker_->moveToThread(thread_.get());
    thread_->start();
}

UpdateFeedFetcher::~UpdateFeedFetcher() {
    // The worker and its network objects end on their own thread; without
    // an application object nothing reaches that thread, and nothing was
    // ever started there: it goes once the thread has ended.
    bool deleted = false;
    QMetaObject::invokeMethod(
        worker_, [worker = worker_, &deleted] {
            delete worker;
            deleted = true;
        },
        Qt::BlockingQueuedConnection);
    thread_->quit();
    thread_->wait();
    if (!deleted) delete worker_;
}

std::uint64_t UpdateFeedFetcher::fetch(const QUrl& url, Completion done) {
    const std::uint64_t id = nextId_++;
    QMetaObject::invokeMethod(worker_, [worker = worker_, id, url, done = std::move(done)]() mutable {
        worker->start(id, url, std::move(done));
    });
    return id;
}

void UpdateFeedFetcher::cancel(std::uint64_t id) {
    QMetaObject::invokeMethod(worker_, [worker = worker_, id] { worker->cancel(id); });
}

}  // namespace kelvara::app
