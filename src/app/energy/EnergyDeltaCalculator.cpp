/*
 * Converts cumulative energy counters into mean power per channel between two updates. It keeps
 * the previous update's rows by identity and its uptime. Each row gets exactly one status from a
 * fixed chain of checks, and a watts value only when the counter advanced or held still.
 */
#include "app/energy/EnergyDeltaCalculator.h"

#include <unordered_map>

namespace kelvara::app {

std::optional<double> EnergyDeltaCalculator::divisor(const std::string& unit) {
    if (unit == "J") return 1.0;
    if (unit == "mJ") return 1e3;
    // Micro sign U+00B5 and Greek small mu U+03BC.
    if (unit == "uJ" || unit == "\u00B5J" || unit == "\u03BCJ") return 1e6;
    if (unit == "nJ") return 1e9;
    return std::nullopt;
}

std::vector<EnergyChannelDelta> EnergyDeltaCalculator::update(const std::vector<IOReportChannelRow>& rows,
                                                              std::uint64_t uptime) {
    // Identities are counted first, so any identity seen twice in one update is treated as
    // ambiguous.
    std::unordered_map<std::string, int> counts;
    std::vector<std::string> identities;
    identities.reserve(rows.size());
    for (const auto& row : rows) {
        identities.push_back(row.identity());
        ++counts[identities.back()];
    }
    double window = 0;
    // The window exists only if uptime moved forward. 2 000 000 000 ns gives 2 s, while a window
    // over 30 s is unusable.
    if (previousTime && uptime > *previousTime) window = static_cast<double>(uptime - *previousTime) / 1e9;
    const bool windowUsable = window > 0 && window <= kMaxWindowSeconds;

    std::vector<EnergyChannelDelta> deltas;
    deltas.reserve(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const auto& row = rows[i];
        EnergyChannelDelta delta{identities[i], {}, std::nullopt, window};
        const auto unitDivisor = divisor(row.unit);
        const auto before = previous.find(identities[i]);
        // The earlier sample counts only if it had the same unit, format 1 and a non-negative
        // counter.
        const bool hasUsablePrevious = before != previous.end() && before->second.unit == row.unit &&
                                       before->second.format == 1 && before->second.raw && *before->second.raw >= 0;
        // The checks run in order and the first failure names the status, so a row can show only
        // one reason.
        if (counts[identities[i]] != 1) {
            delta.status = "identityAmbiguous";
        } else if (row.format != 1) {
            delta.status = "unsupportedFormat";
        } else if (!unitDivisor) {
            delta.status = "unknownUnit";
        } else if (!row.raw || *row.raw < 0) {
            delta.status = "invalidCounter";
        } else if (!hasUsablePrevious) {
            delta.status = "baseline";
        } else if (!windowUsable) {
            delta.status = "clockOrGapReset";
        } else if (*row.raw < *before->second.raw) {
            delta.status = "counterReset";
        } else if (*row.raw > *before->second.raw) {
            delta.status = "advancedUnvalidated";
            // The difference in integers first; both are non-negative here.
            const std::int64_t difference = *row.raw - *before->second.raw;
            // For example, 5000 more mJ over 2 s gives 5000 / 1000 / 2 = 2.5 W.
            delta.watts = static_cast<double>(difference) / *unitDivisor / window;
        } else {
            delta.status = "noChangeUnvalidated";
            delta.watts = 0.0;
        }
        deltas.push_back(std::move(delta));
    }

    // The previous rows are replaced wholesale. A channel missing from this update loses its
    // baseline, and ambiguous identities are never kept.
    previous.clear();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (counts[identities[i]] == 1) previous.emplace(identities[i], rows[i]);
    }
    // The time is recorded even if it went backwards, so the next window is measured from here.
    previousTime = uptime;
    return deltas;
}

}  // namespace kelvara::app
