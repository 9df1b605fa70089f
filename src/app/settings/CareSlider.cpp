/*
 * A horizontal slider that snaps the thumb to multiples of a step from the minimum and passes each
 * user value to its callback. show sets the range, step and value with syncing_ raised, so
 * programmatic changes are never reported.
 */
#include "app/settings/CareSlider.h"

#include <cmath>

#include "app/ui/ControlStyle.h"

namespace kelvara::app {

CareSlider::CareSlider(std::function<void(double)> onUserValue, QWidget* parent)
    : QSlider(Qt::Horizontal, parent), onUserValue_(std::move(onUserValue)) {
    ui::applyControlStyle(this);
    setTracking(true);
    connect(this, &QSlider::valueChanged, this, [this](int value) {
        // Changes made inside show are not passed on to the callback.
        if (syncing_) return;
        // The thumb stops on the steps only.
        const int snapped = minimum() + int(std::lround(double(value - minimum()) / step_)) * step_;
        // If the snapped value would pass the maximum, the raw value stays and is reported.
        if (snapped != value && snapped <= maximum()) {
            setValue(snapped);
            return;
        }
        if (onUserValue_) onUserValue_(double(value));
    });
}

void CareSlider::show(int minimum, int maximum, int step, int value) {
    syncing_ = true;
    // A step of zero or less is treated as 1, which also keeps the snapping division in the
    // handler above defined.
    step_ = step > 0 ? step : 1;
    const bool empty = maximum < minimum;
    // An empty range collapses to the minimum alone, and the slider is disabled.
    setRange(minimum, empty ? minimum : maximum);
    setSingleStep(step_);
    setPageStep(step_);
    // QSlider clamps the value into the range, which shows an outside value at the nearest end.
    setValue(value);
    setEnabled(!empty);
    syncing_ = false;
}

}  // namespace kelvara::app
