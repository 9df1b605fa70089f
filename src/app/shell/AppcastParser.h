#pragma once
// Reads the items of an update feed (an RSS document in the appcast
// dialect). Element names are compared lower-cased, attribute names exactly
// as written; prefixed names arrive as written ("sparkle:version"). A parse
// error keeps the items completed before it. Text inside CDATA sections
// counts as character data.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/shell/AppcastItem.h"

class QXmlStreamAttributes;

namespace kelvara::app {

class AppcastParser {
public:
    std::vector<AppcastItem> parse(std::string_view document);

    // "EEE, d MMM yyyy HH:mm:ss zzz", "d MMM yyyy HH:mm:ss zzz",
    // "yyyy-MM-dd'T'HH:mm:ssZ" or "yyyy-MM-dd" (UTC), in that order. A date
    // beyond what WallTime holds is none.
    static std::optional<WallTime> parseDate(std::string_view text);

private:
    void elementStarted(const std::string& name, const QXmlStreamAttributes& attributes);
    void elementEnded(const std::string& name);

    std::vector<AppcastItem> items_;
    std::optional<std::string> currentVersion_;
    std::optional<std::string> currentTitle_;
    std::optional<std::string> currentDownloadURL_;
    std::optional<std::string> currentReleaseNotes_;
    std::optional<std::string> currentPubDate_;
    std::optional<std::string> currentElement_;
    std::string currentElementContent_;
    bool inItem_ = false;
};

}  // namespace kelvara::app
