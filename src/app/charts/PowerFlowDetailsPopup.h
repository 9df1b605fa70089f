#pragma once
// The popup that holds the power-flow details beside the diagram's window,
// in that window's appearance and with its corners (beside a panel on glass,
// on that glass). Esc or a click elsewhere closes it; whatever closes it,
// onClosed is told.
#include <QFrame>
#include <functional>
#include <optional>

#include "app/charts/PowerFlowDetailsPlacement.h"
#include "app/energy/PowerFlowComponents.h"
#include "base/Executor.h"

namespace kelvara::app {

class PowerFlowDetailsView;

class PowerFlowDetailsPopup final : public QFrame {
    Q_OBJECT
public:
    PowerFlowDetailsPopup(Executor& main, QWidget* anchor);

    void setComponents(const PowerFlowComponents& components);
    // anchor: the global point at the middle of the column's trailing edge.
    void showBeside(QPoint anchor);
    PowerFlowDetailsView* details() const { return details_; }
    double cornerRadius() const { return cornerRadius_; }

    std::function<void()> onClosed;

protected:
    void hideEvent(QHideEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    PowerFlowDetailsView* details_;
    double cornerRadius_ = PowerFlowDetailsHost::kWindowCornerRadius;
    std::optional<QColor> glassSurface_;
};

}  // namespace kelvara::app
