/*
 * Builds the feed address from a site, picks the site and an extra certificate authority from the
 * environment or user defaults, and tells whether a URL names this machine.
 */
#include "app/shell/UpdateFeedAddress.h"

#include <QFile>
#include <QHostAddress>
#include <cstdlib>

namespace kelvara::app {

std::optional<QUrl> UpdateFeedAddress::feedURL(const std::string& site) {
    const QUrl base(QString::fromStdString(site), QUrl::StrictMode);
    if (!base.isValid() || base.scheme() != QLatin1String("https") || base.host().isEmpty() || base.hasQuery() ||
        base.hasFragment() || !base.userInfo().isEmpty()) {
        return std::nullopt;
    }
    QUrl feed = base;
    QString path = base.path();
    if (path.endsWith(QLatin1Char('/'))) path.chop(1);
    feed.setPath(path + QLatin1String(kFeedPath));
    return feed;
}

std::string UpdateFeedAddress::configuredSite(const platform::UserDefaults* defaults) {
    // The environment variable wins only when it is set and non-empty; a stored default that is
    // not a string is skipped.
    if (const char* site = std::getenv("KELVARA_UPDATE_FEED"); site && *site) return site;
    if (defaults) {
        if (auto stored = defaults->object(kSiteDefaultsKey); stored && stored->isString()) return *stored->asString();
    }
    return kDefaultSite;
}

std::optional<QByteArray> UpdateFeedAddress::configuredCertificateAuthority() {
    const char* path = std::getenv("KELVARA_UPDATE_CA");
    if (!path || !*path) return std::nullopt;
    QFile file(QString::fromLocal8Bit(path));
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    // A certificate file is small; anything larger is not one.
    return file.read(1 << 20);
}

bool UpdateFeedAddress::isLoopback(const QUrl& url) {
    const QString host = url.host();
    if (host == QLatin1String("localhost")) return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

}  // namespace kelvara::app
