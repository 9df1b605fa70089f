/*
 * Pure rules used by the breakdown view. isStale and staleAt judge a sample's age against
 * kCurrentFor. groups sorts readings into kOrder's categories. rowValue and summary choose the
 * text for a row and for a group, and stale overrides both.
 */
#include "app/charts/PowerChannelBreakdown.h"

#include <algorithm>

#include "app/charts/PowerWattsText.h"
#include "app/ui/StringTable.h"

namespace kelvara::app {

namespace {

// Sets the order of the groups. A reading whose category is missing here never gets a group.
constexpr PowerChannelCategory kOrder[] = {
    PowerChannelCategory::cpu,     PowerChannelCategory::gpu,    PowerChannelCategory::ane,
    PowerChannelCategory::memory,  PowerChannelCategory::display, PowerChannelCategory::peripheral,
    PowerChannelCategory::media,   PowerChannelCategory::system, PowerChannelCategory::network,
    PowerChannelCategory::audio,   PowerChannelCategory::storage, PowerChannelCategory::unknown,
};

}  // namespace

bool PowerChannelBreakdown::isStale(std::optional<WallTime> sampledAt, WallTime now) {
    if (!sampledAt) return true;
    // Age in seconds. It is negative when the sample is dated after now.
    const double age = Duration(now - *sampledAt).count();
    // Both bounds are strict. A sample 3.0 s old is still current and one 3.5 s old is stale; a
    // sample 4 s ahead of now is also stale.
    return age > kCurrentFor || age < -kCurrentFor;
}

std::optional<WallTime> PowerChannelBreakdown::staleAt(std::optional<WallTime> sampledAt, WallTime now) {
    if (isStale(sampledAt, now)) return std::nullopt;
    // The sample's date plus 3 s. For example, a sample taken at t turns stale just after t + 3 s.
    return *sampledAt + std::chrono::duration_cast<WallTime::duration>(Duration(kCurrentFor));
}

std::vector<PowerChannelBreakdown::Group> PowerChannelBreakdown::groups(
    const std::vector<PowerChannelReading>& channels) {
    std::vector<Group> out;
    // Makes one pass over all channels per category, keeping the readings in input order within
    // each group.
    for (auto category : kOrder) {
        Group g{category, "", {}};
        for (const auto& r : channels) {
            if (r.category == category) g.readings.push_back(r);
        }
        if (g.readings.empty()) continue;
        g.header = ui::localizedFormat("%@ · %lld通道",
                                       {ui::localized(title(category)), std::to_string(g.readings.size())});
        out.push_back(std::move(g));
    }
    return out;
}

std::string PowerChannelBreakdown::stateText(PowerChannelState state) { return ui::localized(stateKey(state)); }

const char* PowerChannelBreakdown::stateKey(PowerChannelState state) {
    switch (state) {
        case PowerChannelState::fresh: return "本窗口有更新";
        case PowerChannelState::noChange: return "本窗口未更新";
        case PowerChannelState::baseline: return "等待第二个样本";
        case PowerChannelState::reset: return "计数复位 / 重建基线";
        case PowerChannelState::unsupported: return "格式或单位不支持";
        case PowerChannelState::invalid: return "样本无效";
    }
    // Reached only for a value outside the enumerators.
    return "样本无效";
}

std::string PowerChannelBreakdown::rowValue(const PowerChannelReading& r, bool stale) {
    if (stale) return ui::localized(kStale);
    // A reading without watts shows its state instead, so an unmeasured channel never reads as a
    // number.
    if (!r.watts) return stateText(r.state);
    return detailWattsText(r.watts);
}

std::string PowerChannelBreakdown::summary(const std::vector<PowerChannelReading>& readings, bool stale) {
    if (stale) return ui::localized(kStale);
    if (readings.empty()) return ui::localized("未提供");
    const auto has = [&](PowerChannelState s) {
        return std::any_of(readings.begin(), readings.end(), [&](const auto& r) { return r.state == s; });
    };
    double sum = 0;
    bool counted = false;
    for (const auto& r : readings) {
        // Only included, fresh readings are summed. An included, fresh reading without watts still
        // counts but adds nothing.
        if (!r.included || r.state != PowerChannelState::fresh) continue;
        counted = true;
        if (r.watts) sum += *r.watts;
    }
    // Nothing was counted. A fresh but excluded reading takes precedence, then any noChange
    // reading, then the first reading's state. For example, {fresh but excluded, noChange} gives
    // the range-pending text.
    if (!counted) {
        if (has(PowerChannelState::fresh)) return ui::localized("范围待确认");
        if (has(PowerChannelState::noChange)) return stateText(PowerChannelState::noChange);
        return stateText(readings.front().state);
    }
    return detailWattsText(sum);
}

}  // namespace kelvara::app
