/*
 * Keeps the installed platform as an atomic, non-owning pointer read two ways: current() for code
 * that requires one, installed() for code that may run before installation.
 */
#include "platform/Platform.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace kelvara::platform {

namespace {
std::atomic<Platform*> g_currentPlatform{nullptr};
}

Platform& Platform::current() {
    Platform* p = g_currentPlatform.load();
    // Without an installed platform, reports on stderr and aborts instead of returning a
    // reference.
    if (!p) {
        std::fprintf(stderr, "[Platform] no platform installed\n");
        std::abort();
    }
    return *p;
}

Platform* Platform::installed() { return g_currentPlatform.load(); }

void Platform::setCurrent(Platform* platform) { g_currentPlatform.store(platform); }

const char* systemEventName(SystemEvent event) {
    switch (event) {
        case SystemEvent::PowerSourceChanged: return "powerSourceChanged";
        case SystemEvent::WillSleep: return "willSleep";
        case SystemEvent::DidWake: return "didWake";
        case SystemEvent::LidClosed: return "lidClosed";
        case SystemEvent::LidOpened: return "lidOpened";
        case SystemEvent::PowerStateChanged: return "powerStateChanged";
        case SystemEvent::ClockChanged: return "clockChanged";
    }
    // Reached only for a value outside the named enumerators, e.g. one cast from an integer.
    return "unknown";
}

}  // namespace kelvara::platform
