/*
 * Does the network work for UpdateFeedFetcher on the worker's thread. start issues a GET and
 * records it in pending_ under the fetcher's id. A progress handler aborts oversized bodies.
 * finished turns the reply into an UpdateFeedResponse and calls the completion once. cancel
 * removes the entry first, so that completion is never called. The access manager is created on
 * the first start, which runs on the worker's thread, so it belongs there.
 */
#include "app/shell/UpdateFeedWorker.h"

#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QSslCertificate>
#include <QSslConfiguration>

#include "app/shell/AppcastParser.h"
#include "app/shell/UpdateFeedAddress.h"

namespace kelvara::app {

namespace {

// What the user reads after "检查更新失败：".
std::string describeNetworkError(QNetworkReply::NetworkError error) {
    // Any code not listed, including an abort, gets the generic text.
    switch (error) {
        case QNetworkReply::ConnectionRefusedError: return "无法连接到服务器";
        case QNetworkReply::RemoteHostClosedError: return "服务器断开了连接";
        case QNetworkReply::HostNotFoundError: return "找不到服务器";
        case QNetworkReply::TimeoutError: return "请求超时";
        case QNetworkReply::SslHandshakeFailedError: return "无法建立安全连接";
        case QNetworkReply::InsecureRedirectError: return "服务器重定向到不安全的地址";
        case QNetworkReply::TooManyRedirectsError: return "重定向次数过多";
        case QNetworkReply::NetworkSessionFailedError:
        case QNetworkReply::TemporaryNetworkFailureError:
        case QNetworkReply::UnknownNetworkError: return "网络连接已中断";
        default: return "网络错误";
    }
}

}  // namespace

UpdateFeedWorker::UpdateFeedWorker(std::optional<QByteArray> extraCertificateAuthority)
    : extraCertificateAuthority_(std::move(extraCertificateAuthority)) {}

UpdateFeedWorker::~UpdateFeedWorker() {
    // Disconnecting before the abort keeps the abort's finished signal from reaching a worker
    // being destroyed; pending completions are dropped uncalled.
    for (auto& [id, pending] : pending_) {
        if (pending.reply) {
            pending.reply->disconnect(this);
            pending.reply->abort();
        }
    }
}

void UpdateFeedWorker::start(std::uint64_t id, const QUrl& url, UpdateFeedFetcher::Completion done) {
    if (!network_) network_ = std::make_unique<QNetworkAccessManager>();
    QNetworkRequest request(url);
    // The extra authority applies only to a loopback URL; with no authority configured, every feed
    // gets the same handling.
    const bool local = extraCertificateAuthority_ && UpdateFeedAddress::isLoopback(url);
    // A local feed trusted through an extra authority may not send us
    // elsewhere; any other feed may move, but never to plain http.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         local ? QNetworkRequest::SameOriginRedirectPolicy : QNetworkRequest::NoLessSafeRedirectPolicy);
    // One small document: plain HTTP/1.1, so a stalled check never holds
    // back the next one on a shared connection.
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    if (local) {
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        // The extra certificates are added to the default roots, not put in their place.
        tls.addCaCertificates(QSslCertificate::fromData(*extraCertificateAuthority_, QSsl::Pem));
        request.setSslConfiguration(tls);
    }
    QNetworkReply* reply = network_->get(request);
    // The reply is held as a QPointer, so it reads null if the reply is deleted elsewhere, which
    // the handlers check.
    pending_[id] = Pending{reply, std::move(done), false};
    connect(reply, &QNetworkReply::downloadProgress, this, [this, id](qint64 received, qint64 total) {
        auto it = pending_.find(id);
        if (it == pending_.end() || !it->second.reply) return;
        // Either the bytes so far or the announced total can trip the bound. Total is -1 when the
        // length is unknown, so then only received counts; a Content-Length of 5 MiB aborts at the
        // first progress signal.
        if (received > UpdateFeedFetcher::kMaxBodyBytes || total > UpdateFeedFetcher::kMaxBodyBytes) {
            it->second.tooLarge = true;
            it->second.reply->abort();
        }
    });
    // An abort from the size check also arrives here, with tooLarge set.
    connect(reply, &QNetworkReply::finished, this, [this, id] { finished(id); });
}

void UpdateFeedWorker::cancel(std::uint64_t id) {
    auto it = pending_.find(id);
    if (it == pending_.end()) return;
    // The entry is taken out before the abort, so nothing can complete it, and its completion is
    // destroyed without being called.
    Pending pending = std::move(it->second);
    pending_.erase(it);
    if (pending.reply) {
        pending.reply->disconnect(this);
        pending.reply->abort();
        pending.reply->deleteLater();
    }
}

void UpdateFeedWorker::finished(std::uint64_t id) {
    auto it = pending_.find(id);
    // No entry means the fetch was cancelled.
    if (it == pending_.end()) return;
    Pending pending = std::move(it->second);
    pending_.erase(it);
    QNetworkReply* reply = pending.reply;
    if (!reply) return;
    // The reply is freed on a later turn of this thread's loop, after it has been read below.
    reply->deleteLater();

    UpdateFeedResponse response;
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const int code = status.isValid() ? status.toInt() : 0;
    // A bad status or an oversized body gives accepted false with no transport error. A 404 lands
    // here even though the reply also carries an error, so the checker reports a failed request
    // rather than a network fault.
    if (pending.tooLarge || (status.isValid() && (code < 200 || code > 299))) {
        response.accepted = false;
    } else if (reply->error() != QNetworkReply::NoError) {
        response.transportError = describeNetworkError(reply->error());
    } else {
        // Reading one byte past the bound catches a body that exceeded it without tripping the
        // progress check; a reply with no HTTP status is also left unaccepted.
        const QByteArray body = reply->read(UpdateFeedFetcher::kMaxBodyBytes + 1);
        response.accepted = status.isValid() && body.size() <= UpdateFeedFetcher::kMaxBodyBytes;
        if (response.accepted) {
            response.items =
                AppcastParser().parse(std::string_view(body.constData(), static_cast<std::size_t>(body.size())));
        }
    }
    // The completion runs here on the worker's thread, once per fetch that reached finished.
    pending.done(std::move(response));
}

}  // namespace kelvara::app
