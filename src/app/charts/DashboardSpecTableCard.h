#pragma once
// One of the dashboard's figures tables: a title row, then its rows
// (label left, value right, shrunk a little before it is cut) or, without
// rows, its note. Plainer than the chart cards, with the same hover lift.
#include "app/charts/DashboardHistoryCards.h"
#include "app/charts/DashboardSpecTables.h"

namespace kelvara::app {

class DashboardSpecTableCard final : public DashboardCard {
public:
    DashboardSpecTableCard(const DashboardCardContext& context, QWidget* parent = nullptr);
    void setContent(const SpecTableContent& content);
    const SpecTableContent& shownContent() const { return content_; }

private:
    QWidget* body_ = nullptr;
    dashboard::Symbol* icon_;
    ui::ToneLabel* title_;
    SpecTableContent content_;
    bool filled_ = false;
};

}  // namespace kelvara::app
