#pragma once
// The panel's USB-C ports widget: a header with the technical-details
// switch, then a concise table of the connected ports or one detailed card
// per port. Draws PortsWidgetModel; every text is plain text.
#include <QAbstractButton>
#include <QWidget>

#include "app/model/PowerDisplayState.h"
#include "app/panel/PortsWidgetModel.h"
#include "base/Published.h"
#include "base/Signal.h"

class QVBoxLayout;

namespace kelvara::app {

class SettingsManager;

// A mini switch: a small capsule track with a round knob, the accent colour when on.
class MiniSwitch final : public QAbstractButton {
    Q_OBJECT
public:
    explicit MiniSwitch(QWidget* parent = nullptr);
    QSize sizeHint() const override { return QSize(26, 15); }

protected:
    void paintEvent(QPaintEvent* event) override;
};

class PortsWidgetView final : public QWidget {
    Q_OBJECT
public:
    explicit PortsWidgetView(SettingsManager& settings, QWidget* parent = nullptr);

    // The displayed status: fed by hand, or followed from a published value.
    void setDisplayStatus(const BatteryStatus& status);
    void follow(Published<PowerDisplayState>& display);
    void follow(Published<BatteryStatus>& status);

    const PortsWidgetModel& model() const { return model_; }
    MiniSwitch* detailsSwitch() const { return switch_; }
    QWidget* detailsLabel() const { return detailsLabel_; }
    QWidget* content() const { return content_; }

private:
    void sync(bool details);
    void rebuild();
    QWidget* conciseTable();
    QWidget* detailedCard(const PortsWidgetModel::Card& card);
    void flipDetails();

    SettingsManager& settings_;
    BatteryStatus status_;
    PortsWidgetModel model_;
    bool built_ = false;
    MiniSwitch* switch_ = nullptr;
    QWidget* detailsLabel_ = nullptr;
    QWidget* content_ = nullptr;
    QVBoxLayout* contentLayout_ = nullptr;
    Subscription statusSubscription_;
    Subscription detailsSubscription_;
};

}  // namespace kelvara::app
