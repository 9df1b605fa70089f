#pragma once
// The rules of the power-channel breakdown: staleness of the sample, the
// groups by category, the row values and the group summaries.
#include <optional>
#include <string>
#include <vector>

#include "app/model/PowerChannelReading.h"
#include "base/Clock.h"

namespace kelvara::app {

struct PowerChannelBreakdown {
    static constexpr double kCurrentFor = 3.0;  // seconds
    static constexpr const char* kHeading = "系统通道归类";
    static constexpr const char* kNote = "根通道与子项只选一层合计；下列原始样本已包含在上方分类中，不再额外相加。";
    static constexpr const char* kStale = "样本已过期";

    struct Group {
        PowerChannelCategory category;
        std::string header;  // "CPU · 2通道"
        std::vector<PowerChannelReading> readings;
    };

    // Stale without a date, older than 3 s, or more than 3 s ahead of now
    // (a clock set back must not keep a sample current).
    static bool isStale(std::optional<WallTime> sampledAt, WallTime now);
    // When a current sample turns stale; none when it already is.
    static std::optional<WallTime> staleAt(std::optional<WallTime> sampledAt, WallTime now);

    // The categories that occur, in declaration order; readings in input order.
    static std::vector<Group> groups(const std::vector<PowerChannelReading>& channels);
    static std::string stateText(PowerChannelState state);
    static const char* stateKey(PowerChannelState state);
    static std::string rowValue(const PowerChannelReading& reading, bool stale);
    static std::string summary(const std::vector<PowerChannelReading>& readings, bool stale);
};

}  // namespace kelvara::app
