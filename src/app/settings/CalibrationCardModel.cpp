/*
 * Turns ChargeService and BatteryService readings into a plain state for the calibration card, and
 * passes the card's start, stop and target actions back to ChargeService. read takes a snapshot of
 * the services. make derives every text, flag and slider value from that snapshot alone, so it
 * also works on a default input. The phase text, step lights and date come from the static helpers
 * that make calls.
 */
#include "app/settings/CalibrationCardModel.h"

#include <algorithm>
#include <cmath>
#include <ctime>

#include "app/charge/ChargeService.h"
#include "app/settings/CareFigures.h"
#include "app/ui/StringTable.h"
#include "base/Format.h"

namespace kelvara::app {

// Aggregate initialisation is positional, so these values must follow the field order of
// CalibrationCardInput. Reordering either side would silently mix up fields of the same type.
CalibrationCardInput CalibrationCardModel::read(const ChargeService& c, const BatteryService& b) {
    return {c.isCalibrating(),       c.calibrationPhase(), c.calibrationProgress(), c.calibrationDischargeTarget(),
            c.lastCalibrationDate(), c.chargeLimit(),      b.status().isPluggedIn};
}

std::string CalibrationCardModel::calibrationPhaseText(CalibrationPhase phase, std::int64_t target) {
    switch (phase) {
        case CalibrationPhase::idle: return ui::localized("待校准");
        case CalibrationPhase::charging: return ui::localized("正在充电至 100%");
        case CalibrationPhase::holding: return ui::localized("保持电量稳定中");
        case CalibrationPhase::discharging:
            // The cast keeps the argument matched to %lld whatever type std::int64_t is; a target
            // of 20 prints as 20 followed by a percent sign.
            return format(ui::localized("正在放电至 %lld%%").c_str(), static_cast<long long>(target));
        case CalibrationPhase::chargingBack: return ui::localized("正在充回原限制");
        case CalibrationPhase::completed: return ui::localized("校准完成");
    }
    // Reached only for a value outside the listed enumerators, which gives empty text.
    return {};
}

std::array<CalibrationStep, 5> CalibrationCardModel::calibrationPhases(CalibrationPhase phase) {
    using P = CalibrationPhase;
    // Phases compare by their order: a step is lit from the phase that ends it on.
    const auto from = [phase](P first) { return static_cast<int>(phase) >= static_cast<int>(first); };
    // The first step is lit from holding, not from charging, so no dot is lit while charging or
    // idle. Discharging lights the first three, and completed lights all five.
    return {{{ui::localized("充电"), from(P::holding)},
             {ui::localized("保持"), from(P::holding)},
             {ui::localized("放电"), from(P::discharging)},
             {ui::localized("充回"), from(P::chargingBack)},
             {ui::localized("完成"), from(P::completed)}}};
}

std::string CalibrationCardModel::formattedDate(WallTime date) {
    const std::time_t t = std::chrono::system_clock::to_time_t(date);
    std::tm local{};
    // Converts in the process's local time zone; tm_year counts from 1900 and tm_mon from 0, hence
    // the offsets below.
    localtime_r(&t, &local);
    return format("%d年%d月%d日 %02d:%02d", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                  local.tm_min);
}

CalibrationCardState CalibrationCardModel::make(const CalibrationCardInput& in) {
    CalibrationCardState s;
    s.running = in.isCalibrating;
    // A finite value is clamped to 0..100, so 130 becomes 100. NaN or infinity passes through
    // untouched so the next lines can tell it apart.
    const double progress = std::isfinite(in.progress) ? std::clamp(in.progress, 0.0, 100.0) : in.progress;
    // Gives 0 for a non-finite progress, and careFigure below prints its dash in that case.
    s.progressFraction = std::isfinite(progress) ? progress / 100.0 : 0.0;
    s.phaseText = calibrationPhaseText(in.phase, in.dischargeTarget);
    s.progressText = careFigure("%.0f%%", progress);
    s.steps = calibrationPhases(in.phase);
    const auto percent = [](std::int64_t v) { return format("%lld%%", static_cast<long long>(v)); };
    s.flow = {{{"plus", Tint::green, ui::localized("充电至"), "100%"},
               {"pause.fill", Tint::blue, ui::localized("保持"), ui::localized("稳定")},
               {"minus", Tint::orange, ui::localized("放电至"), percent(in.dischargeTarget)},
               {"arrow.uturn.down", Tint::purple, ui::localized("充回至"), percent(in.chargeLimit)}}};
    // Left empty when there is no date, which makes the view hide the whole last-run row.
    if (in.lastCalibrationDate) s.lastRunText = ui::localized(kLastRunPrefix) + formattedDate(*in.lastCalibrationDate);
    // Only the slider position is clamped to 10..50; targetText shows the raw target, so a target
    // of 5 puts the thumb at 10 while the text reads 5%.
    s.targetSliderValue =
        static_cast<int>(std::clamp<std::int64_t>(in.dischargeTarget, kTargetMinimum, kTargetMaximum));
    s.targetText = percent(in.dischargeTarget);
    // Start is enabled only while plugged in, and the adapter hint shows in exactly the other
    // case.
    s.startEnabled = in.isPluggedIn;
    s.showsAdapterHint = !in.isPluggedIn;
    return s;
}

void CalibrationCardModel::start(ChargeService& chargeService) { chargeService.startCalibration(); }

void CalibrationCardModel::stop(ChargeService& chargeService) { chargeService.stopCalibration(); }

void CalibrationCardModel::targetMoved(ChargeService& chargeService, double value) {
    // NaN and infinity are dropped; other values are truncated toward zero, so 24.9 sets 24.
    if (std::isfinite(value)) chargeService.setCalibrationDischargeTarget(static_cast<std::int64_t>(std::trunc(value)));
}

}  // namespace kelvara::app
