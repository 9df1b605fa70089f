#pragma once
// The accessibility setting that asks for less motion: animations jump to
// their end and moving highlights stand still. Publishes every change.
#include "base/Published.h"

namespace kelvara::ui {

class ReduceMotionSource {
public:
    virtual ~ReduceMotionSource() = default;
    Published<bool> reduceMotion{false};
};

}  // namespace kelvara::ui
