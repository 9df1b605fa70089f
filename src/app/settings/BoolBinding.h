#pragma once
// A two-way binding to a boolean owned elsewhere: a control reads it to
// draw and writes it only on user input, never while it redraws.
#include <functional>

#include "base/Published.h"

namespace kelvara::app {

struct BoolBinding {
    std::function<bool()> get;
    std::function<void(bool)> set;

    static BoolBinding to(Published<bool>& value) {
        return {[&value] { return value.get(); }, [&value](bool on) { value = on; }};
    }
};

}  // namespace kelvara::app
