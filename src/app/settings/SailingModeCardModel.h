#pragma once
// The sailing-mode card: its switch, the cycle's status row, and the band
// set with one difference slider whose upper bound follows the charge limit.
#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "app/charge/SailingPhase.h"
#include "app/settings/Tone.h"

namespace kelvara::app {

class ChargeService;

struct SailingModeCardInput {
    bool enabled = false;
    bool paused = false;
    std::optional<std::string> pauseReason;
    SailingPhase phase = SailingPhase::idle;
    std::int64_t upper = 80;
    std::int64_t lower = 75;
    std::int64_t chargeLimit = 80;
};

struct SailingModeCardState {
    bool switchOn = false;
    bool showsStatus = false;
    Tone dotTone;
    std::string statusText;
    Tone statusTone;
    std::int64_t difference = 5;
    int sliderValue = 5;  // the difference, at the nearest end of 1...30
    std::string differenceText;  // "5 %"
    std::string targetText;      // "→ 将航海至 75 %."
    std::array<Tone, 100> bar;   // rangeColor of 0...99
};

struct SailingModeCardModel {
    static constexpr const char* kSymbol = "sailboat";
    static constexpr Tone kSymbolTone{Tint::blue};
    static constexpr double kSymbolSize = 24;
    static constexpr const char* kTitle = "航海模式";
    static constexpr const char* kDescription = "在上下限之间循环使用电池，延长电池寿命";
    static constexpr const char* kPausedPrefix = "已暂停：";
    static constexpr const char* kDifferenceLabel = "差异:";
    static constexpr int kSliderMinimum = 1;
    static constexpr int kSliderMaximum = 30;
    static constexpr int kBarSegments = 100;
    // The engine keeps the bounds at least this far apart.
    static constexpr std::int64_t kMinimumBand = 2;
    static constexpr std::int64_t kLowestBound = 20;

    static SailingModeCardInput read(const ChargeService& chargeService);
    static SailingModeCardState make(const SailingModeCardInput& input);
    static std::string sailingStatusText(SailingPhase phase, std::int64_t upper, std::int64_t lower);
    // The range bar's segment for percentage i.
    static Tone rangeColor(int i, std::int64_t lower, std::int64_t upper);

    static void setEnabled(ChargeService& chargeService, bool on);
    // A value the difference slider reached: the upper bound follows the
    // charge limit, the lower one sits the difference below it. When the
    // limit has dropped under the current lower bound's reach, the lower
    // bound moves first, or the engine would keep the upper one above the
    // limit.
    static void differenceChanged(ChargeService& chargeService, double value);
};

}  // namespace kelvara::app
