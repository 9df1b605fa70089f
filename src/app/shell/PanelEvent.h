#pragma once
// An input event as the panel's in-application monitor sees it.
#include <optional>

namespace kelvara::app {

struct PanelEvent {
    enum class Kind { leftMouseDown, rightMouseDown, keyDown };
    static constexpr int kEscapeKeyCode = 53;

    Kind kind = Kind::leftMouseDown;
    const void* window = nullptr;     // none: no window
    std::optional<int> windowLevel;  // none: the window has no level (counts as 0)
    int keyCode = 0;
    // The focused control asked to handle this key itself (Escape ending an
    // edit in a text field), ahead of the panel.
    bool takenByFocus = false;

    bool isKey() const { return kind == Kind::keyDown; }
};

enum class EventDisposition { pass, swallow };

}  // namespace kelvara::app
