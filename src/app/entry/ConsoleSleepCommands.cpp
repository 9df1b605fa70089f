/*
 * Turns one typed sleep command and its argument into a call on the sleep service, a change to the
 * stored settings or a request to the helper, and returns the text to print. "sleepmode" takes a
 * mode name. Every other command here takes only "on" or "off". An unknown command, or a wrong
 * argument, yields nothing, so the caller can go on to its next handler.
 */
#include "app/entry/ConsoleSleepCommands.h"

#include <cstdio>

namespace kelvara::app {

std::optional<std::string> sleepCommand(AppDelegate& delegate, const std::string& command,
                                        const std::string& argument) {
    if (command == "sleepmode") {
        auto mode = sleepModeFromRaw(argument);
        // A name that sleepModeFromRaw rejects gets the usage line rather than nothing, so any
        // "sleepmode" line is claimed here.
        if (!mode) return "sleepmode continue|stopCharging|preventSleep";
        delegate.sleepService().setSleepMode(*mode);
        return "";
    }
    // This is checked before the command name, so "sleepstop maybe" returns nothing and passes on
    // to later handlers instead of getting a usage message.
    if (argument != "on" && argument != "off") return std::nullopt;
    const bool on = argument == "on";
    auto& settings = delegate.settings();
    if (command == "sleepstop") {
        delegate.sleepService().setStopChargingOnSleep(on);
    } else if (command == "keepdisplay") {
        // "on" keeps the display on; "off" goes back to mirroring the system's behaviour.
        settings.displayOffWhenInactivePolicy = on ? DisplayOffPolicy::keepOn : DisplayOffPolicy::mirrorMacOS;
    } else if (command == "nosleep") {
        settings.completelyDisableSleep = on;
    } else if (command == "lidlock") {
        settings.lockScreenWhenClosed = on;
    } else if (command == "sleeppause") {
        settings.stopChargingWhenSleeping = on;
    } else if (command == "clamshell") {
        // The helper answers with its own message, shown as it comes.
        delegate.xpcClient().setClamshellSleepDisabled(on, [](bool, std::string message) {
            // The result arrives only when the helper calls back, after this function has already
            // returned "".
            std::printf("%s\n", message.c_str());
            std::fflush(stdout);
        });
    } else {
        return std::nullopt;
    }
    return "";
}

}  // namespace kelvara::app
