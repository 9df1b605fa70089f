#pragma once
// The flip dock: a small floating pill with the battery symbol and level,
// above the bottom of the main screen's visible frame. It unfolds upwards
// when shown and folds down when hidden; a long press enters edit mode, in
// which a horizontal drag moves it and reports the offset. The window is
// frameless, on top, shown without activating the application (window
// levels, all Spaces and the HUD material have no Qt counterpart: a topmost
// tool window with a translucent dark fill stands in).
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

#include "app/shell/FlipDockContentView.h"
#include "app/shell/FlipDockModel.h"
#include "base/Executor.h"
#include "base/Lifetime.h"

class QVariantAnimation;

namespace kelvara::app {

class FlipDockController {
public:
    // visibleFrame: the main screen's usable area now; empty: the screens'.
    explicit FlipDockController(Executor& main, std::function<std::optional<ui::Rect>()> visibleFrame = {});
    ~FlipDockController();
    FlipDockController(const FlipDockController&) = delete;
    FlipDockController& operator=(const FlipDockController&) = delete;

    bool isEnabled = false;
    bool showsPercentage = true;
    double positionOffset = 0;
    std::function<void(double)> onPositionChanged;
    double batteryPercentage = 0;
    bool isCharging = false;

    void show();
    void hide();
    void setupPanel();
    void updateWindowPosition();
    void animateFlipOpen();

    QWidget* panel() const { return panel_.get(); }
    FlipDockContentView* contentView() const { return contentView_; }
    bool isInEditMode() const { return isInEditMode_; }
    bool isDragging() const { return isDragging_; }
    // The frame last given to the panel (y-up).
    const ui::Rect& panelFrame() const { return frame_; }

private:
    ui::Rect currentVisibleFrame() const;
    void setFrame(const ui::Rect& frame);
    void enterEditMode();
    void leaveEditMode();
    void pan(PanState state, ui::Point translation);
    void animateFrame(const ui::Rect& from, const ui::Rect& to, double duration, bool opening);

    Executor& main_;
    std::function<std::optional<ui::Rect>()> visibleFrame_;
    std::unique_ptr<QWidget> panel_;
    FlipDockContentView* contentView_ = nullptr;
    QVariantAnimation* animation_ = nullptr;  // the panel's child
    ui::Rect frame_;
    bool isInEditMode_ = false;
    bool isDragging_ = false;
    double dragStartOffset_ = 0;
    // A close completes only if nothing newer happened meanwhile.
    int generation_ = 0;
    TaskId closeTask_ = 0;
    Lifetime lifetime_;
};

}  // namespace kelvara::app
