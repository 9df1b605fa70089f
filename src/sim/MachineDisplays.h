#pragma once
// The simulated Mac's active displays: the built-in screen by default,
// external ones plugged in from the command line, and a switch that makes
// reading the display list fail. Thread-safe.
#include <cstdint>
#include <mutex>
#include <vector>

namespace kelvara::sim {

struct SimDisplay {
    std::uint32_t id = 0;
    bool builtIn = false;
    bool main = false;
};

class MachineDisplays {
public:
    static constexpr std::uint32_t kBuiltInId = 1;

    MachineDisplays() : displays_{{kBuiltInId, true, true}} {}

    std::vector<SimDisplay> list() const {
        std::lock_guard lock(mutex_);
        return displays_;
    }
    // Replaces a display of the same id. A new main display takes the role
    // from the others.
    void add(SimDisplay display) {
        std::lock_guard lock(mutex_);
        if (display.main) {
            for (auto& d : displays_) d.main = false;
        }
        for (auto& d : displays_) {
            if (d.id == display.id) {
                d = display;
                return;
            }
        }
        displays_.push_back(display);
    }
    bool remove(std::uint32_t id) {
        std::lock_guard lock(mutex_);
        for (auto it = displays_.begin(); it != displays_.end(); ++it) {
            if (it->id == id) {
                displays_.erase(it);
                return true;
            }
        }
        return false;
    }
    bool topologyError() const {
        std::lock_guard lock(mutex_);
        return topologyError_;
    }
    void setTopologyError(bool failing) {
        std::lock_guard lock(mutex_);
        topologyError_ = failing;
    }

private:
    mutable std::mutex mutex_;
    std::vector<SimDisplay> displays_;
    bool topologyError_ = false;
};

}  // namespace kelvara::sim
