#pragma once
// Which battery picture the status item shows, and the cache of the
// pictures already drawn. Pictures are opaque here: the view layer makes
// and draws them.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/charge/ChargeMode.h"
#include "app/model/BatteryStatus.h"
#include "app/shell/MenuBarIconModel.h"

namespace kelvara::app {

// A drawn picture; compared by identity only.
class StatusItemImage {
public:
    virtual ~StatusItemImage() = default;
};
using StatusItemImagePtr = std::shared_ptr<const StatusItemImage>;

struct StatusItemIconState {
    double percentage = 0;
    MenuBarIconFlags flags;
    std::string cacheKey;

    static StatusItemIconState make(const BatteryStatus& status, ChargeMode mode, bool lowPowerColorEnabled,
                                    bool showPercentageInIcon);
};

// Keeps pictures by key; once it holds maxSize entries, an insertion first
// drops the evictCount oldest.
class StatusItemIconCache {
public:
    static constexpr std::size_t kMaxSize = 20;
    static constexpr std::size_t kEvictCount = 10;

    StatusItemImagePtr find(const std::string& key) const;
    void insert(const std::string& key, StatusItemImagePtr image);
    void clear() { entries_.clear(); }
    std::size_t size() const { return entries_.size(); }
    bool contains(const std::string& key) const;

private:
    std::vector<std::pair<std::string, StatusItemImagePtr>> entries_;  // oldest first
};

}  // namespace kelvara::app
