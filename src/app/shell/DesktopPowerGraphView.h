#pragma once
// The desktop power graph's content: the header with the newest power and,
// while the pointer is over the panel, a close button; below it the recent
// power as an orange line on a faint orange area.
#include <QWidget>
#include <functional>
#include <memory>

#include "base/Signal.h"

class QToolButton;

namespace kelvara::app {

class BatteryService;

class DesktopPowerGraphView final : public QWidget {
public:
    DesktopPowerGraphView(std::shared_ptr<BatteryService> batteryService, std::function<void()> onClose,
                          QWidget* parent = nullptr);

    bool hovered() const { return hovered_; }
    void setHovered(bool hovered);
    QToolButton* closeButton() const { return closeButton_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    std::weak_ptr<BatteryService> batteryService_;
    QToolButton* closeButton_ = nullptr;
    bool hovered_ = false;
    Subscription history_;
};

}  // namespace kelvara::app
