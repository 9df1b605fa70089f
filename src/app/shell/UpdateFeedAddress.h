#pragma once
// Where the update feed is read: "/appcast.xml" on the configured site,
// which must be https with a host and carry no query or fragment. The site
// and an extra certificate authority for a local feed come from the process
// (the "UpdateFeedSite" default, KELVARA_UPDATE_FEED, KELVARA_UPDATE_CA).
#include <QByteArray>
#include <QUrl>
#include <optional>
#include <string>

#include "platform/UserDefaults.h"

namespace kelvara::app {

struct UpdateFeedAddress {
    static constexpr const char* kDefaultSite = "https://kelvara.app";
    static constexpr const char* kSiteDefaultsKey = "UpdateFeedSite";
    static constexpr const char* kFeedPath = "/appcast.xml";

    // The feed's address on a site; none when the site is unusable.
    static std::optional<QUrl> feedURL(const std::string& site);
    // The site: KELVARA_UPDATE_FEED, else the stored default, else ours.
    static std::string configuredSite(const platform::UserDefaults* defaults);
    // PEM certificates named by KELVARA_UPDATE_CA; none when unset or
    // unreadable.
    static std::optional<QByteArray> configuredCertificateAuthority();
    // Only a feed on this machine may be trusted through an extra authority.
    static bool isLoopback(const QUrl& url);
};

}  // namespace kelvara::app
