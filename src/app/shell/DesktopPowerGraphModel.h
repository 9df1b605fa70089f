#pragma once
// The desktop power graph's rules: the drawn samples, the header's number,
// the line through the samples, and where a new panel opens. Screen
// rectangles are y-up; the graph's points are measured from its top-left.
#include <optional>
#include <string>
#include <vector>

#include "app/model/BatteryHistory.h"
#include "app/ui/Point.h"
#include "app/ui/Rect.h"

namespace kelvara::app {

struct DesktopPowerGraphModel {
    static constexpr const char* kFrameKey = "desktopPowerGraphFrame";
    static constexpr ui::Size kSize{260, 130};
    static constexpr std::size_t kMaxSamples = 120;
    static constexpr double kMinimumSpan = 1;
    static constexpr ui::Point kFallbackOrigin{100, 100};

    // The newest 120 finite values, oldest first.
    static std::vector<double> samples(const std::vector<MetricSample>& history);
    // The newest finite value as "%.1f W"; "--" without one.
    static std::string currentText(const std::vector<MetricSample>& history);
    // The line's points in a width × height area: none without samples, a
    // flat line through the middle for one, and a range below the minimum
    // span centred vertically.
    static std::vector<ui::Point> graphPath(const std::vector<double>& samples, double width, double height);

    // The stored origin when it holds exactly two finite numbers and a
    // panel of that size there meets a visible frame; else the default
    // (top-right of the main visible frame), else (100, 100).
    static ui::Point savedOrigin(const std::optional<std::string>& stored, ui::Size size,
                                 const std::optional<ui::Rect>& mainVisibleFrame,
                                 const std::vector<ui::Rect>& visibleFrames);
    // "x,y", each truncated toward zero; none for a non-finite origin.
    static std::optional<std::string> originKey(ui::Point origin);
};

}  // namespace kelvara::app
