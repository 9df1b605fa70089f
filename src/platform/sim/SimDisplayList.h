#pragma once
// The display calls answered from one copy of the simulated Mac's display
// list, as both the in-process and the remote platform do.
#include <algorithm>
#include <vector>

#include "platform/Displays.h"
#include "sim/MachineDisplays.h"

namespace kelvara::platform::sim {

struct SimDisplayList {
    std::vector<kelvara::sim::SimDisplay> displays;
    bool topologyError = false;

    int get(std::uint32_t maxDisplays, std::uint32_t* list, std::uint32_t* count) const {
        if (topologyError) return Displays::kFailure;
        const auto total = static_cast<std::uint32_t>(displays.size());
        if (!list) {
            if (count) *count = total;
            return Displays::kSuccess;
        }
        const std::uint32_t n = std::min(maxDisplays, total);
        for (std::uint32_t i = 0; i < n; ++i) list[i] = displays[i].id;
        if (count) *count = n;
        return Displays::kSuccess;
    }
    bool isBuiltin(std::uint32_t id) const {
        return std::any_of(displays.begin(), displays.end(), [&](const auto& d) { return d.id == id && d.builtIn; });
    }
    bool isMain(std::uint32_t id) const {
        return std::any_of(displays.begin(), displays.end(), [&](const auto& d) { return d.id == id && d.main; });
    }
};

}  // namespace kelvara::platform::sim
