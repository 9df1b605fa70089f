#pragma once
// The floating desktop power graph: a frameless panel above ordinary
// windows, shown without activating the application, moved by dragging its
// background and resized from its lower-right corner. It opens where it was
// left ("desktopPowerGraphFrame", y-up origin "x,y"), 260 × 130 every time.
// Window levels and all-Spaces behaviour have no Qt counterpart: a topmost
// tool window stands in.
#include <QWidget>
#include <functional>
#include <memory>

#include "app/shell/DesktopPowerGraphModel.h"
#include "base/Lifetime.h"
#include "platform/UserDefaults.h"

namespace kelvara::app {

class BatteryService;
class DesktopPowerGraphView;

// The panel window: reports moves, the end of a resize and a close by the
// window system.
class DesktopPowerGraphPanel final : public QWidget {
public:
    DesktopPowerGraphPanel();

    std::function<void()> onMoved;
    std::function<void()> onResizeEnded;
    std::function<void()> onWillClose;

    void moveTo(const QPoint& topLeft);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    enum class Drag { none, move, resize };
    Drag drag_ = Drag::none;
    QPoint grab_;
    QSize startSize_;
};

class DesktopPowerGraphController {
public:
    // visibleFrames: the screens' usable areas, the main one first;
    // empty: the real screens.
    using VisibleFrames = std::function<std::vector<ui::Rect>()>;

    explicit DesktopPowerGraphController(std::shared_ptr<platform::UserDefaults> defaults = {},
                                         VisibleFrames visibleFrames = {});
    ~DesktopPowerGraphController();
    DesktopPowerGraphController(const DesktopPowerGraphController&) = delete;
    DesktopPowerGraphController& operator=(const DesktopPowerGraphController&) = delete;

    std::weak_ptr<BatteryService> batteryService;
    std::function<void()> onClose;

    void show();
    void hide();
    ui::Point savedOrigin(ui::Size defaultSize) const;
    // Saves the panel's origin.
    void windowGeometryChanged();
    // The panel is closing by other means than hide().
    void windowWillClose();

    DesktopPowerGraphPanel* panel() const { return panel_.get(); }
    DesktopPowerGraphView* view() const { return view_; }
    // The panel's frame, y-up.
    ui::Rect panelFrame() const;

private:
    void stopObserving();

    std::shared_ptr<platform::UserDefaults> defaults_;
    VisibleFrames visibleFrames_;
    std::unique_ptr<DesktopPowerGraphPanel> panel_;
    std::unique_ptr<DesktopPowerGraphPanel> closedPanel_;
    DesktopPowerGraphView* view_ = nullptr;
    Lifetime lifetime_;
};

}  // namespace kelvara::app
