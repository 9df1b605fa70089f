#pragma once
// The display-power diagnostics section of the power-flow details: the
// active displays, a plain statement that no independent screen power is
// measured, and the raw candidate values in a collapsed group. Refreshes
// each time it is shown and on its button; no timer.
#include <QWidget>
#include <memory>

#include "app/energy/DisplayPowerDiagnosticsModel.h"

class QPushButton;
class QVBoxLayout;

namespace kelvara::app {

class DisplayPowerDiagnosticsView : public QWidget {
public:
    // read none: the process-wide displays and SMC reader on the main
    // executor's clock. workExecutor: where the read runs (tests).
    explicit DisplayPowerDiagnosticsView(Executor& main, DisplayPowerDiagnosticsModel::Read read = {},
                                         Executor* workExecutor = nullptr, QWidget* parent = nullptr);

    DisplayPowerDiagnosticsModel& model() { return model_; }

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void rebuild();
    void tintRefreshButton();

    DisplayPowerDiagnosticsModel model_;
    Subscription changed_;
    QVBoxLayout* layout_;
    QPushButton* refresh_ = nullptr;
};

}  // namespace kelvara::app
