/*
 * Wraps an inner Platform and acts as its own IOKit. The system info, system events and displays
 * accessors hand back the inner platform's objects, and each IOKit call is passed unchanged to the
 * inner platform's IOKit. Because iokit() returns this object, a subclass can override a single
 * IOKit method to supply its own results while every other call still reaches the inner platform.
 */
#pragma once
// The simulated Mac's platform as the service sees it, with the battery
// registry read left to the test: everything else goes to the inner one.
#include <string>
#include <vector>

#include "platform/IOKit.h"
#include "platform/Platform.h"

namespace kelvara::testing {

class ForwardingPlatform : public platform::Platform, public platform::IOKit {
public:
    explicit ForwardingPlatform(platform::Platform& inner) : inner_(inner) {}

    // Returning this object rather than the inner IOKit routes all IOKit traffic through the
    // overridable methods below.
    IOKit& iokit() override { return *this; }
    platform::SystemInfo& systemInfo() override { return inner_.systemInfo(); }
    platform::SystemEvents& systemEvents() override { return inner_.systemEvents(); }
    platform::Displays& displays() override { return inner_.displays(); }

    platform::kern_return_t serviceOpen(const std::string& c, std::uint32_t t, platform::io_connect_t* out) override {
        return inner_.iokit().serviceOpen(c, t, out);
    }
    platform::kern_return_t serviceClose(platform::io_connect_t c) override { return inner_.iokit().serviceClose(c); }
    platform::kern_return_t callStructMethod(platform::io_connect_t c, std::uint32_t s, const void* in, std::size_t n,
                                             void* out, std::size_t* m) override {
        return inner_.iokit().callStructMethod(c, s, in, n, out, m);
    }
    std::vector<platform::PropertyDict> matchingEntryProperties(const std::string& serviceClass) override {
        return inner_.iokit().matchingEntryProperties(serviceClass);
    }

private:
    // Held by reference: the inner platform must outlive this wrapper.
    platform::Platform& inner_;
};

}  // namespace kelvara::testing
