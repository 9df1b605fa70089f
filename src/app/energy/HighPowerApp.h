#pragma once
// One row of the high-usage list: an application (or, in per-process mode,
// one process) and the mean power it drew over the last sampling window.
#include <cmath>
#include <optional>
#include <string>

#include "platform/FileIcon.h"

namespace kelvara::app {

struct HighPowerApp {
    // The bundle path; in per-process mode "pid:" and the process id.
    std::string id;
    std::string name;
    double watts = 0;
    // The outermost ".app" directory of the executable's path.
    std::optional<std::string> bundlePath;
    // The bundle's icon at 32 × 32 points; none until the list is applied.
    std::optional<platform::FileIcon> icon;

    // Views redraw only for a visible change: the path and icon are not
    // compared, and watts within 0.05 W count as the same.
    friend bool operator==(const HighPowerApp& a, const HighPowerApp& b) {
        return a.id == b.id && a.name == b.name && std::fabs(a.watts - b.watts) < 0.05;
    }
};

}  // namespace kelvara::app
