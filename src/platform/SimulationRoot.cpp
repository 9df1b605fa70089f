/*
 * Keeps the process-wide root in a function-local static, set from defaultRoot() on first use and
 * replaced by setCurrent, both under one mutex. Paths are mapped under that root, and the home
 * folder is root/Users/user.
 */
#include "platform/SimulationRoot.h"

#include <cstdlib>
#include <mutex>

namespace kelvara::platform {

namespace {

std::mutex& rootMutex() {
    static std::mutex m;
    return m;
}

std::filesystem::path& rootStorage() {
    // Initialised only once, on the first call, so the environment is read at that moment and not
    // at start-up.
    static std::filesystem::path root = SimulationRoot::defaultRoot();
    return root;
}

}  // namespace

std::filesystem::path SimulationRoot::defaultRoot() {
    // An empty variable counts as unset and falls through to the next choice.
    if (const char* env = std::getenv("KELVARA_SIM_ROOT"); env && *env) return env;
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::filesystem::path(xdg) / "kelvara" / "sim";
    const char* home = std::getenv("HOME");
    // With neither variable set nor HOME, this gives /tmp/.local/share/kelvara/sim.
    return std::filesystem::path(home && *home ? home : "/tmp") / ".local" / "share" / "kelvara" / "sim";
}

const std::filesystem::path& SimulationRoot::current() {
    std::lock_guard lock(rootMutex());
    return rootStorage();
}

void SimulationRoot::setCurrent(const std::filesystem::path& root) {
    std::lock_guard lock(rootMutex());
    rootStorage() = root;
}

std::filesystem::path SimulationRoot::homeFolder() { return current() / "Users" / "user"; }

std::filesystem::path SimulationRoot::map(const std::string& macPath) {
    std::filesystem::path rel;
    std::filesystem::path base;
    if (macPath.rfind("~/", 0) == 0) {
        base = homeFolder();
        rel = macPath.substr(2);
    } else if (macPath == "~") {
        return homeFolder();
    } else {
        base = current();
        // relative_path drops the leading slash: "/Library/X" becomes "Library/X".
        rel = std::filesystem::path(macPath).relative_path();
    }
    // Any ".." component refuses the whole path: "/../etc" gives an empty path.
    for (const auto& part : rel) {
        if (part == "..") return {};
    }
    return base / rel;
}

}  // namespace kelvara::platform
