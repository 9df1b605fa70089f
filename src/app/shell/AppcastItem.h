#pragma once
// One release read from the update feed.
#include <optional>
#include <string>

#include "base/Clock.h"

namespace kelvara::app {

struct AppcastItem {
    std::string version;
    std::optional<std::string> title;
    std::optional<std::string> releaseNotes;
    // As the feed wrote it, when it forms an address.
    std::optional<std::string> downloadURL;
    std::optional<WallTime> publicationDate;
};

}  // namespace kelvara::app
