/*
 * Takes one blocking diagnostic snapshot. It lists the active displays through the platform's
 * display interface, orders and numbers them, probes a fixed table of SMC keys through the
 * inventory reader, and stamps the result with wall time. Injected displays or SMC readers replace
 * the installed platform's, and without either the matching part is skipped.
 */
#include "app/energy/DisplayPowerReader.h"

#include <algorithm>

#include "platform/Platform.h"

namespace kelvara::app {

std::string DisplayPowerCapability::title() const {
    return "显示器 " + std::to_string(ordinal) + "（" + (builtIn ? "内置" : "外接") + "）";
}

const std::vector<DisplayPowerReader::Candidate>& DisplayPowerReader::candidates() {
    static const std::vector<Candidate> keys{
        {"PDBR", "背光候选"},
        {"PBwo", "背光候选"},
        {"PZD1", "归属未确认"},
        {"PBLR", "归属未确认"},
    };
    return keys;
}

DisplayPowerDiagnosticSnapshot DisplayPowerReader::snapshot(const Clock& clock, platform::Displays* displays,
                                                            SMCInventoryReader* smc) {
    if (!displays && platform::Platform::installed()) displays = &platform::Platform::installed()->displays();
    DisplayPowerDiagnosticSnapshot result;

    std::vector<std::uint32_t> ids;
    // The code starts as failure, so with no display interface at all the snapshot reports a
    // topology error.
    int code = platform::Displays::kFailure;
    if (displays) {
        std::uint32_t count = 0;
        // The first call passes no buffer and only asks for the count. The second call fills a
        // buffer of that size.
        code = displays->getActiveDisplayList(0, nullptr, &count);
        // A zero count leaves the code as success with no ids, giving an empty list and no error.
        if (code == platform::Displays::kSuccess && count > 0) {
            ids.assign(count, 0);
            std::uint32_t filled = 0;
            code = displays->getActiveDisplayList(count, ids.data(), &filled);
            // A display plugged in between the two calls cannot have been
            // written into the room allocated for the first count.
            ids.resize(std::min(filled, count));
        }
    }
    result.topologyError = code != platform::Displays::kSuccess;
    if (!result.topologyError) {
        std::vector<std::pair<std::uint32_t, bool>> sorted;
        // Here `displays` is non-null, because success can only come from a call on it.
        for (auto id : ids) sorted.emplace_back(id, displays->isMain(id));
        // The main display sorts first, then the rest by ascending id. For example ids 2, 9 and 5
        // with 5 the main display give 5, 2, 9, numbered 1, 2, 3 below.
        std::stable_sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) {
            if (a.second != b.second) return a.second;
            return a.first < b.first;
        });
        for (std::size_t i = 0; i < sorted.size(); ++i) {
            result.displays.push_back(
                {sorted[i].first, static_cast<int>(i) + 1, displays->isBuiltin(sorted[i].first)});
        }
    }

    // Without a platform (a view drawn on its own) there is no SMC to ask.
    if (smc || platform::Platform::installed()) {
        // The shared reader is reached only when a platform is installed.
        SMCInventoryReader& reader = smc ? *smc : SMCInventoryReader::shared();
        for (const auto& c : candidates()) {
            // Each table key yields one metadata entry, in table order, whatever its probe result.
            result.candidates.push_back(reader.probeTelemetryKey(c.key, std::string(c.domainHint)));
        }
    }
    result.sampledAt = clock.wallNow();
    return result;
}

}  // namespace kelvara::app
