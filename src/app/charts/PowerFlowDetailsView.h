#pragma once
// The power-flow details: a 350 × 600 scrolling list of the inputs, the
// whole-Mac load, the charging flow, the outputs, the channel breakdown, the
// display diagnostics, the USB notice and a closing note. Rebuilt for each
// new snapshot; the scroll position, the open breakdown groups and the
// diagnostics (their reading and their open group) stay.
#include <QScrollArea>
#include <set>

#include "app/charts/PowerFlowDetailsContent.h"
#include "base/Executor.h"

class QVBoxLayout;

namespace kelvara::app {

class DisplayPowerDiagnosticsView;
class PowerChannelBreakdownView;

class PowerFlowDetailsView final : public QScrollArea {
    Q_OBJECT
public:
    static constexpr int kWidth = 350;
    static constexpr int kHeight = 600;

    explicit PowerFlowDetailsView(Executor& main, QWidget* parent = nullptr);

    void setComponents(const PowerFlowComponents& components);
    // Keeps the scroll bar this far from the top and bottom edges.
    void setScrollBarEndInset(int inset);
    const PowerFlowDetailsContent& content() const { return content_; }
    PowerChannelBreakdownView* breakdown() const { return breakdown_; }
    DisplayPowerDiagnosticsView* diagnostics() const { return diagnostics_; }

private:
    Executor& main_;
    PowerFlowDetailsContent content_;
    std::set<PowerChannelCategory> openGroups_;
    PowerChannelBreakdownView* breakdown_ = nullptr;
    QWidget* body_;
    QVBoxLayout* column_;
    DisplayPowerDiagnosticsView* diagnostics_;
    QWidget* scrollBarTop_;
    QWidget* scrollBarBottom_;
};

}  // namespace kelvara::app
