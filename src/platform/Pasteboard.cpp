/*
 * Keeps the general pasteboard in a mutex-guarded shared pointer; general() returns a copy, so a
 * pasteboard in use outlives its replacement.
 */
#include "platform/Pasteboard.h"

#include <mutex>

namespace kelvara::platform {

namespace {
std::mutex g_pasteboardMutex;
std::shared_ptr<Pasteboard> g_general;
}  // namespace

std::shared_ptr<Pasteboard> Pasteboard::general() {
    std::lock_guard lock(g_pasteboardMutex);
    return g_general;
}

void Pasteboard::setGeneral(std::shared_ptr<Pasteboard> pasteboard) {
    std::lock_guard lock(g_pasteboardMutex);
    g_general = std::move(pasteboard);
}

}  // namespace kelvara::platform
