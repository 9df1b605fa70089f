#pragma once
// What the status item's rules need of the view hosting the panel content.
#include <optional>

#include "app/ui/Size.h"

namespace kelvara::app {

class StatusBarContentHost {
public:
    virtual ~StatusBarContentHost() = default;
    // The content's measured size when offered proposal; none when it
    // cannot be measured.
    virtual std::optional<ui::Size> fittingSize(ui::Size proposal) = 0;
    virtual void layoutIfNeeded() = 0;
    // Makes the window that holds the content the key window.
    virtual void makeKeyWindow() = 0;
};

}  // namespace kelvara::app
