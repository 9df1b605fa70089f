#pragma once
// The platform layer as one object: every Part reaches the system through
// these interfaces, never through the simulation behind them.
#include "platform/Displays.h"
#include "platform/IOKit.h"
#include "platform/SystemEvents.h"
#include "platform/SystemInfo.h"

namespace kelvara::platform {

class Platform {
public:
    virtual ~Platform() = default;
    virtual IOKit& iokit() = 0;
    virtual SystemInfo& systemInfo() = 0;
    virtual SystemEvents& systemEvents() = 0;
    virtual Displays& displays() = 0;

    // The process-wide platform, for the Parts' shared instances. main()
    // (or a test fixture) installs it before anything asks.
    static Platform& current();
    // The installed platform, or null before one is installed.
    static Platform* installed();
    static void setCurrent(Platform* platform);
};

}  // namespace kelvara::platform
