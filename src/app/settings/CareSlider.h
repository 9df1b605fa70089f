#pragma once
// A horizontal slider over whole steps that reports only what the user
// does: every value the thumb reaches, as it reaches it. Showing a
// published value never reports it, and a value outside the range is shown
// at the nearest end.
#include <QSlider>
#include <functional>

namespace kelvara::app {

class CareSlider final : public QSlider {
public:
    explicit CareSlider(std::function<void(double)> onUserValue, QWidget* parent = nullptr);

    // An empty range (maximum below minimum) draws a disabled slider.
    void show(int minimum, int maximum, int step, int value);

private:
    std::function<void(double)> onUserValue_;
    int step_ = 1;
    bool syncing_ = false;
};

}  // namespace kelvara::app
