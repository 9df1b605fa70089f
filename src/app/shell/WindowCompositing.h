#pragma once
// Whether the windowing system blends translucent windows over what lies
// below them. Without it the transparent parts of a window show as black,
// so a rounded window needs a mask instead.
namespace kelvara::app {

class WindowCompositing {
public:
    WindowCompositing() = delete;

    // Asked again each time: an X11 compositing manager can come and go.
    static bool available();
};

}  // namespace kelvara::app
