#pragma once
// The power-flow diagram's rules without drawing: its inputs and view state,
// the derived figures, the layout choice, the forks, the texts, the delayed
// battery node and the sweep clock with its frame tick. Main thread only;
// every timer runs on the executor it is given.
#include <array>
#include <functional>
#include <optional>
#include <string>

#include "app/charts/PowerFlowForkLayout.h"
#include "app/charts/PowerFlowGeometry.h"
#include "app/charts/PowerFlowSweepContext.h"
#include "app/energy/PowerFlowComponents.h"
#include "app/energy/PowerFlowOutputLayout.h"
#include "app/model/PowerDisplayState.h"
#include "base/Executor.h"
#include "base/Timer.h"

namespace kelvara::app {

enum class PowerFlowLayoutChoice {
    single,       // source tile, one band, MacBook
    chargeFork,   // source tile, bands into the battery and the MacBook
    jointSupply,  // battery and adapter into the MacBook
};

class PowerFlowSankeyModel {
public:
    static constexpr double kBatteryNodeDelay = 1.5;
    static constexpr double kSweepFrameInterval = 1.0 / 30;

    enum class Change {
        content,      // figures or layout: redraw, animated when the flow moved
        batteryNode,  // the battery node came or went
        details,      // showingDetails changed
        sweepFrame,   // the streak moved
    };

    explicit PowerFlowSankeyModel(Executor& main, PowerFlowGeometry geometry = {});
    ~PowerFlowSankeyModel();
    PowerFlowSankeyModel(const PowerFlowSankeyModel&) = delete;
    PowerFlowSankeyModel& operator=(const PowerFlowSankeyModel&) = delete;

    // Inputs.
    void setDisplay(const PowerDisplayState& display);
    void setReduceMotion(bool on);
    // Stops the streak where the clock would have it at this fraction of its
    // pass. Screenshots and tests only: no host sets it.
    void setFrozenSweepProgress(std::optional<double> progress);
    // The width the row is given; a width that is not positive stops the tick.
    void setWidth(double width);
    // Shown on screen (its window visible and not minimised) or not.
    void appear();
    void disappear();

    // User actions.
    void toggleExpanded();
    void openDetails();
    // The details popup closed, for whatever reason.
    void closeDetails();

    std::function<void(Change)> onChange;

    // State.
    const PowerDisplayState& display() const { return display_; }
    const PowerFlowGeometry& geometry() const { return geometry_; }
    bool isVisible() const { return visible_; }
    bool batteryNodeShown() const { return batteryNodeShown_; }
    bool expanded() const { return expanded_; }
    bool showingDetails() const { return showingDetails_; }
    bool reduceMotion() const { return reduceMotion_; }
    std::optional<MonoTime> sweepOrigin() const { return sweepOrigin_; }
    std::optional<double> frozenSweepProgress() const { return frozenProgress_; }
    bool sweepTicking() const { return tick_.isActive(); }
    MonoTime now() const { return main_.now(); }

    // Derived, recomputed on every call.
    bool live() const;
    MenuBarPowerFlow flow() const;
    PowerFlowComponents components() const;
    bool flowing() const;
    bool batteryNodeCondition() const;
    PowerFlowLayoutChoice layoutChoice() const;
    PowerFlowNode sourceNode() const;
    double zoneWidth(double width) const;
    std::string sourceHelp() const;
    std::optional<std::string> dataNotice() const;
    PowerFlowForkLayout chargeFork() const;
    PowerFlowForkLayout jointFork() const;
    PowerFlowOutputLayout tailFork() const;
    std::string deviceHelp() const;
    std::string deviceAccessibilityValue() const;
    // The seven flow values the figures animate on, absent as 0, as their
    // labels write them: a change no label shows moves nothing.
    std::array<std::string, 7> animationKey() const;
    PowerFlowSweepContext sweepContext(double width) const;

private:
    void notify(Change change);
    void syncSweep();
    void syncTick();
    void startBatteryNodeTask();

    Executor& main_;
    PowerFlowGeometry geometry_;
    PowerDisplayState display_;
    bool reduceMotion_ = false;
    std::optional<double> frozenProgress_;
    double width_ = 0;
    bool visible_ = false;

    bool batteryNodeShown_ = false;
    bool expanded_ = true;
    bool showingDetails_ = false;
    std::optional<MonoTime> sweepOrigin_;

    TaskId batteryNodeTask_ = 0;
    std::optional<bool> batteryNodeTaskKey_;
    Timer tick_;
};

}  // namespace kelvara::app
