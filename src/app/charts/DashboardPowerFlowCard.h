#pragma once
// The dashboard's first card: a row of chips with the adapter, the Mac,
// the battery and the parts of the load, over the power-flow diagram that
// the panel shows too, with the same constants.
#include "app/charts/DashboardHistoryCards.h"
#include "app/charts/DashboardSpecTables.h"
#include "app/charts/PowerFlowSankeyView.h"
#include "app/ui/ToneLabel.h"

namespace kelvara::app {

class DashboardPowerFlowCard final : public DashboardCard {
public:
    static constexpr double kLiftScale = 1.02;

    DashboardPowerFlowCard(const DashboardCardContext& context, QWidget* parent = nullptr);
    void sync(const PowerDisplayState& display);

    const std::vector<DashboardChip>& shownChips() const { return chips_; }
    PowerFlowSankeyView* diagram() const { return diagram_; }

private:
    QHBoxLayout* chipsRow_;
    PowerFlowSankeyView* diagram_;
    std::vector<DashboardChip> chips_;
    std::vector<ui::ToneLabel*> values_;  // each chip's figure
    bool filled_ = false;
};

}  // namespace kelvara::app
