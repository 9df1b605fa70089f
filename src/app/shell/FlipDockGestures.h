#pragma once
// Turns the pill's mouse events into its three gestures: a press held
// still for 1.0 s is a long press, a release without movement is a click
// (but not the release that ends a long press), and movement is a pan.
#include <functional>

#include "app/ui/Point.h"
#include "base/Executor.h"
#include "base/Lifetime.h"

namespace kelvara::app {

enum class PanState { began, changed, ended };

class FlipDockGestures {
public:
    // Movement beyond this many points makes a press a pan.
    static constexpr double kPanThreshold = 3;

    explicit FlipDockGestures(Executor& main) : main_(main) {}
    ~FlipDockGestures() { main_.cancel(longPressTask_); }

    std::function<void()> onLongPress;
    std::function<void()> onClick;
    // The translation from the press, x right, y down (as the view sees it).
    std::function<void(PanState, ui::Point)> onPan;

    void pressed(ui::Point at);
    void moved(ui::Point at);
    void released(ui::Point at);

private:
    Executor& main_;
    bool pressing_ = false;
    bool panning_ = false;
    bool longPressFired_ = false;
    ui::Point start_;
    TaskId longPressTask_ = 0;
    Lifetime lifetime_;
};

}  // namespace kelvara::app
