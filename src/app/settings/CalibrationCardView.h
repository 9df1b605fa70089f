/*
 * Declares the calibration card, which builds its widgets once and redraws them from a
 * CalibrationCardState on each sync; the accessors expose inner widgets, for example to tests,
 * without passing ownership.
 */
#pragma once
// The calibration card, drawn from its state: the running view while a run
// is active, the idle view otherwise.
#include <array>

#include "app/settings/CalibrationCardModel.h"
#include "app/settings/SettingsCard.h"

class QProgressBar;

namespace kelvara::app {

class BatteryCareModel;
class CareButton;
class CareSlider;
class DotView;
class TintLabel;

class CalibrationCardView final : public SettingsCard {
public:
    explicit CalibrationCardView(BatteryCareModel& model, QWidget* parent = nullptr);
    void sync(const CalibrationCardState& state);

    // The returned widgets belong to the card through Qt parenting and stay valid only while the
    // card exists.
    QWidget* runningView() const { return running_; }
    QWidget* idleView() const { return idle_; }
    CareButton* startButton() const { return start_; }
    CareButton* stopButton() const { return stop_; }
    CareSlider* targetSlider() const { return target_; }
    QProgressBar* progressBar() const { return progress_; }

private:
    // One calibration step in the running view: its dot and the name label under it.
    struct Dot {
        DotView* dot;
        TintLabel* name;
    };
    QWidget* running_;
    QProgressBar* progress_;
    TintLabel* phase_;
    TintLabel* percent_;
    // Five entries, matching CalibrationCardState::steps.
    std::array<Dot, 5> dots_;
    CareButton* stop_;
    QWidget* idle_;
    // Four entries, matching CalibrationCardState::flow; only the value labels are kept, since the
    // titles never change.
    std::array<TintLabel*, 4> flowValues_;
    QWidget* lastRun_;
    TintLabel* lastRunText_;
    CareSlider* target_;
    TintLabel* targetText_;
    CareButton* start_;
    TintLabel* hint_;
};

}  // namespace kelvara::app
