/*
 * Pure helpers behind the desktop power graph. They pick the recent finite samples in order,
 * format the latest reading, and map samples to points in a width × height box. They also read and
 * write the saved origin as the text "x,y".
 */
#include "app/shell/DesktopPowerGraphModel.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>

#include "base/Format.h"

namespace kelvara::app {

namespace {

std::optional<double> finiteNumber(const std::string& piece) {
    // strtod would skip leading blanks, so they are refused here; callers pass only non-empty
    // pieces, which front() needs.
    if (std::isspace(static_cast<unsigned char>(piece.front()))) return std::nullopt;
    const char* begin = piece.c_str();
    char* end = nullptr;
    const double value = std::strtod(begin, &end);
    // No digits, trailing characters, infinities and NaN all reject the piece.
    if (end == begin || *end != '\0' || !std::isfinite(value)) return std::nullopt;
    return value;
}

bool meets(const ui::Rect& a, const ui::Rect& b) {
    // The comparisons are strict, so rectangles that only touch along an edge do not meet.
    return a.minX() < b.maxX() && b.minX() < a.maxX() && a.minY() < b.maxY() && b.minY() < a.maxY();
}

}  // namespace

std::vector<double> DesktopPowerGraphModel::samples(const std::vector<MetricSample>& history) {
    std::vector<double> values;
    // Walks newest first, skips non-finite values and stops at kMaxSamples; the reverse below then
    // restores oldest-to-newest order.
    for (auto it = history.rbegin(); it != history.rend() && values.size() < kMaxSamples; ++it) {
        if (std::isfinite(it->value)) values.push_back(it->value);
    }
    std::reverse(values.begin(), values.end());
    return values;
}

std::string DesktopPowerGraphModel::currentText(const std::vector<MetricSample>& history) {
    for (auto it = history.rbegin(); it != history.rend(); ++it) {
        // One decimal: 12.34 gives "12.3 W".
        if (std::isfinite(it->value)) return format("%.1f W", it->value);
    }
    return "--";
}

std::vector<ui::Point> DesktopPowerGraphModel::graphPath(const std::vector<double>& samples, double width,
                                                         double height) {
    if (samples.empty()) return {};
    // The history keeps a value only when it moves, so a steady load leaves
    // one sample: it is a flat line across the graph.
    if (samples.size() == 1) return {{0, height / 2}, {width, height / 2}};
    const auto [lo, hi] = std::minmax_element(samples.begin(), samples.end());
    const double span = std::max(*hi - *lo, kMinimumSpan);
    // A range narrower than the minimum span sits in the middle, not on an edge.
    const double bottom = *lo - (span - (*hi - *lo)) / 2;
    std::vector<ui::Point> points;
    const double last = static_cast<double>(samples.size() - 1);
    // x spreads the points evenly from 0 to width, and y falls as the value rises.
    for (std::size_t i = 0; i < samples.size(); ++i) {
        points.push_back({width * static_cast<double>(i) / last, height * (1 - (samples[i] - bottom) / span)});
    }
    return points;
}

ui::Point DesktopPowerGraphModel::savedOrigin(const std::optional<std::string>& stored, ui::Size size,
                                              const std::optional<ui::Rect>& mainVisibleFrame,
                                              const std::vector<ui::Rect>& visibleFrames) {
    if (stored) {
        std::vector<double> numbers;
        std::size_t start = 0;
        // Empty or unreadable pieces are skipped, so "100,,200" and "100,x,200" both give (100,
        // 200); exactly two numbers must remain.
        while (start <= stored->size()) {
            const auto comma = stored->find(',', start);
            const std::string piece = stored->substr(start, comma == std::string::npos ? std::string::npos : comma - start);
            if (!piece.empty()) {
                if (auto number = finiteNumber(piece)) numbers.push_back(*number);
            }
            if (comma == std::string::npos) break;
            start = comma + 1;
        }
        if (numbers.size() == 2) {
            // The origin is tested with the panel's size, so it counts if any part of the panel
            // would overlap a visible frame.
            const ui::Rect frame{numbers[0], numbers[1], size.width, size.height};
            // A panel that no screen shows could never be reached again.
            if (std::any_of(visibleFrames.begin(), visibleFrames.end(), [&](const ui::Rect& v) { return meets(frame, v); })) {
                return {numbers[0], numbers[1]};
            }
        }
    }
    if (mainVisibleFrame) {
        // The default sits 24 in from the right edge and 120 below the top of the main visible
        // frame, in y-up terms.
        return {mainVisibleFrame->maxX() - size.width - 24, mainVisibleFrame->maxY() - size.height - 120};
    }
    return kFallbackOrigin;
}

std::optional<std::string> DesktopPowerGraphModel::originKey(ui::Point origin) {
    // Far beyond any screen, and beyond what a whole number can hold.
    constexpr double kLimit = 1e12;
    // The comparison is negated so that NaN fails as well.
    if (!(std::fabs(origin.x) < kLimit) || !(std::fabs(origin.y) < kLimit)) return std::nullopt;
    // Values are truncated toward zero: (100.9, -12.7) is saved as "100,-12".
    return format("%lld,%lld", static_cast<long long>(std::trunc(origin.x)), static_cast<long long>(std::trunc(origin.y)));
}

}  // namespace kelvara::app
