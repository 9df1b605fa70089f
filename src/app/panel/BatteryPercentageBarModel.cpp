/*
 * Computes everything the charge bar shows from BatteryPercentageBarInput, with no Qt: charge
 * state, colours, glyphs, texts and geometry. Pointer and key input map x positions and steps to
 * whole limits clamped to the input's bounds. Previews go out through onLimitPreviewChange_ while
 * dragging and commits through onLimitChange_. draggingLimit_ holds the preview; pointerMoved sets
 * it and pointerReleased clears it.
 */
#include "app/panel/BatteryPercentageBarModel.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "base/Format.h"

namespace kelvara::app {

namespace {

constexpr const char* kDash = "—";

}  // namespace

BatteryPercentageBarModel::BatteryPercentageBarModel(LimitChange onLimitChange,
                                                     LimitPreviewChange onLimitPreviewChange)
    : onLimitChange_(std::move(onLimitChange)), onLimitPreviewChange_(std::move(onLimitPreviewChange)) {}

// Order decides ties: unplugged is always disconnected, even if charging is reported; a charging
// flag or live telemetry above kChargingWatts beats any discharge sign; plugged with no sign at
// all is paused.
MenuBarChargeState BatteryPercentageBarModel::chargeState() const {
    const BatteryStatus& s = input_.status;
    if (!s.isPluggedIn) return MenuBarChargeState::disconnected;
    if (s.isCharging) return MenuBarChargeState::charging;
    if (s.hasLivePowerTelemetry && s.batteryChargePower > kChargingWatts) return MenuBarChargeState::charging;
    if (input_.isDischarging) return MenuBarChargeState::discharging;
    if (s.isBatterySupplyingSystem) return MenuBarChargeState::discharging;
    return MenuBarChargeState::paused;
}

// One colour per state and appearance; the final return only covers a value outside the enum.
ui::Color BatteryPercentageBarModel::fillColor() const {
    const bool dark = input_.appearance == ui::Appearance::dark;
    switch (chargeState()) {
        case MenuBarChargeState::charging:
            return dark ? ui::Color::p3(0.337, 0.659, 0.337) : ui::Color::p3(0.396, 0.769, 0.4);
        case MenuBarChargeState::paused:
            return dark ? ui::Color::p3(0.199, 0.455, 0.862) : ui::Color::p3(0.22745, 0.52549, 1.0);
        case MenuBarChargeState::discharging:
            return dark ? ui::Color::p3(0.83137, 0.55686, 0.2) : ui::Color::p3(0.93333, 0.62745, 0.22745);
        case MenuBarChargeState::disconnected:
            return dark ? ui::Color::p3(0.182, 0.186, 0.183) : ui::Color::white(0.57);
    }
    return ui::Color::white(0.57);
}

BatteryPercentageBarModel::StateGlyph BatteryPercentageBarModel::stateGlyph() const {
    using Kind = GlyphElement::Kind;
    // Plug 11 by 19, followed by a state symbol or a short bar; the disconnected state has no
    // plug, just a 15 by 3 bar.
    const GlyphElement plug{Kind::plug, {}, 0, {11, 19}};
    switch (chargeState()) {
        case MenuBarChargeState::charging: return {{plug, {Kind::symbol, "plus", 10, {}}}, "正在充电"};
        case MenuBarChargeState::paused: return {{plug, {Kind::symbol, "pause.fill", 11, {}}}, "充电已暂停"};
        case MenuBarChargeState::discharging: return {{plug, {Kind::bar, {}, 0, {9, 3}}}, "电池正在放电"};
        case MenuBarChargeState::disconnected: return {{{Kind::bar, {}, 0, {15, 3}}}, "充电器已断开连接"};
    }
    return {};
}

std::string BatteryPercentageBarModel::percentageText() const {
    const double p = input_.status.percentage;
    // NaN or infinite levels show a dash rather than a number.
    if (!std::isfinite(p)) return kDash;
    // + 0.0 turns a rounded -0 into 0.
    return format("%.0f%%", std::round(p) + 0.0);
}

double BatteryPercentageBarModel::fillWidth(double width) const {
    const double p = input_.status.percentage;
    // !(width > 0) also rejects a NaN width. At width 300, level 80 gives 240, and 120 clamps to
    // 100, giving 300.
    if (!std::isfinite(p) || !(width > 0)) return 0;
    return width * std::clamp(p, 0.0, 100.0) / 100;
}

double BatteryPercentageBarModel::limitX(double value, double width) {
    // NaN reads as 0, and the scale runs from kInset to width - kInset, so 50 sits midway; a width
    // under 2·kInset puts every value at kInset.
    const double v = std::isnan(value) ? 0.0 : std::clamp(value, 0.0, 100.0);
    return kInset + v * std::max(width - 2 * kInset, 0.0) / 100;
}

ui::Rect BatteryPercentageBarModel::handle(double width) const {
    // Centred on the shown limit's x and as tall as the bar.
    return {limitX(shownLimit(), width) - kHandleWidth / 2, 0, kHandleWidth, kHeight};
}

bool BatteryPercentageBarModel::hitTest(double x, double y, double width) const {
    // The track grown by kHitOutset on every side, with edges inclusive, so presses just outside
    // it still count.
    const ui::Rect r = track(width);
    return x >= r.minX() - kHitOutset && x <= r.maxX() + kHitOutset && y >= r.minY() - kHitOutset &&
           y <= r.maxY() + kHitOutset;
}

std::pair<double, double> BatteryPercentageBarModel::bounds() const {
    // Bounds that are not numbers fall back to the whole scale.
    const double lower = std::isfinite(input_.lowerBound) ? std::clamp(input_.lowerBound, -1e9, 1e9) : 0.0;
    const double upper = std::isfinite(input_.upperBound) ? std::clamp(input_.upperBound, -1e9, 1e9) : 100.0;
    return {lower, std::max(lower, upper)};
}

int BatteryPercentageBarModel::limitForPointer(double x, double width) const {
    const auto [lower, upper] = bounds();
    // A floor of 1 on the span avoids dividing by zero on narrow bars, and a NaN x falls to the
    // lower bound. With bounds 20 to 80, x midway gives 50, and x at kInset gives 0, clamped up to
    // 20.
    double v = (x - kInset) / std::max(1.0, width - 2 * kInset) * 100;
    if (std::isnan(v)) v = lower;
    return static_cast<int>(std::lround(std::clamp(v, lower, upper)));
}

void BatteryPercentageBarModel::pointerMoved(double x, double width) {
    // Every move sends a fresh preview.
    draggingLimit_ = limitForPointer(x, width);
    if (onLimitPreviewChange_) onLimitPreviewChange_(draggingLimit_);
}

void BatteryPercentageBarModel::pointerReleased(double x, double width) {
    // After the commit, the preview is cleared and reported as nullopt so listeners drop it.
    const int limit = limitForPointer(x, width);
    if (onLimitChange_) onLimitChange_(limit);
    draggingLimit_.reset();
    if (onLimitPreviewChange_) onLimitPreviewChange_(std::nullopt);
}

void BatteryPercentageBarModel::adjust(int step) {
    const auto [lower, upper] = bounds();
    // Widening to 64 bits keeps the sum from overflowing. Bounds truncate toward zero, so 20.7 to
    // 80.9 becomes 20 to 80; limit 80 plus 1 then sends 80 again.
    const std::int64_t wanted = static_cast<std::int64_t>(input_.chargeLimit) + step;
    const auto low = static_cast<std::int64_t>(std::trunc(lower));
    const auto high = static_cast<std::int64_t>(std::trunc(upper));
    if (onLimitChange_) onLimitChange_(static_cast<int>(std::clamp(wanted, low, high)));
}

// Truncates where percentageText rounds: level 79.6 shows "80%" on the bar but 79 in the tooltip
// and the accessibility text.
std::string BatteryPercentageBarModel::cutPercentage() const {
    const double p = input_.status.percentage;
    if (!std::isfinite(p)) return kDash;
    return format("%.0f", std::trunc(p) + 0.0);
}

std::string BatteryPercentageBarModel::accessibilityValue() const {
    // The shown limit, the truncated level and the state text, in that order.
    return format("%d%%；当前电量 %s%%；%s", shownLimit(), cutPercentage().c_str(), stateGlyph().text.c_str());
}

std::string BatteryPercentageBarModel::tooltip() const {
    // The tooltip reports the committed chargeLimit, not a drag preview.
    return format("当前电量 %s%%，充电限制 %d%%。拖动后松开以设置限制", cutPercentage().c_str(), input_.chargeLimit);
}

}  // namespace kelvara::app
