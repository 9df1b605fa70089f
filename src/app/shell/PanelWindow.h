#pragma once
// What the menu-bar panel needs of its window, so that its rules run
// without a display. Frames are y-up screen rectangles.
#include "app/ui/Rect.h"

namespace kelvara::app {

class PanelWindow {
public:
    virtual ~PanelWindow() = default;
    virtual ui::Rect frame() const = 0;
    virtual void setFrame(const ui::Rect& frame) = 0;
    virtual void setContentSize(ui::Size size) = 0;
    virtual bool isVisible() const = 0;
    virtual void setAlpha(double alpha) = 0;
    // Moves the alpha to target over duration seconds (0: at once).
    virtual void animateAlpha(double target, double duration) = 0;
    virtual void makeKeyAndOrderFront() = 0;
    virtual void orderOut() = 0;
    virtual int level() const = 0;
    // The identity events name the window by.
    virtual const void* identity() const = 0;
};

}  // namespace kelvara::app
