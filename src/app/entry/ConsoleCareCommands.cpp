/*
 * Runs the console's care commands through the same calls the battery-care page's controls make,
 * against the delegate's charge engine and preferences. A ClamshellSwitch is built over two
 * closures that reach the helper link, and a connection to its change signal prints each new
 * status message. handle dispatches on the command word and falls back to the help line.
 */
#include "app/entry/ConsoleCareCommands.h"

#include <cstdio>
#include <cstdlib>

#include "app/settings/ChargeLimitCardModel.h"
#include "app/settings/EnergyManagementCardModel.h"
#include "base/EnumText.h"

namespace kelvara::app {

ConsoleCareCommands::ConsoleCareCommands(Executor& main, AppDelegate& delegate)
    : delegate_(delegate),
      // The helper link exists once the application has launched.
      clamshell_(main, {[&delegate](std::function<void(std::optional<bool>)> done) {
                            delegate.xpcClient().getClamshellSleepDisabled(std::move(done));
                        },
                        [&delegate](bool disabled, std::function<void(bool, std::string)> done) {
                            delegate.xpcClient().setClamshellSleepDisabled(disabled, std::move(done));
                        }}) {
    // The lid-closed switch's message, printed when a new answer brings one.
    changed_ = clamshell_.changed.connect([this] {
        const auto& message = clamshell_.clamshellStatusMessage();
        // An absent message, or one equal to the last printed, is skipped, so an answer that
        // repeats prints once.
        if (!message || message == lastMessage_) return;
        lastMessage_ = message;
        std::printf("%s\n", message->c_str());
        std::fflush(stdout);
    });
}

const char* ConsoleCareCommands::help() {
    return "care limit N | care lowpower alwaysOff|alwaysOn|batteryOnly|adapterOnly | care lid on|off";
}

std::string ConsoleCareCommands::handle(const std::string& what, const std::string& value) {
    if (what == "limit") {
        char* end = nullptr;
        const double limit = std::strtod(value.c_str(), &end);
        // An empty value, or trailing text such as "80%" (end left on '%'), answers with the help
        // line instead of moving the slider.
        if (value.empty() || *end != '\0') return help();
        ChargeLimitCardModel::sliderMoved(delegate_.chargeService(), limit);
        return "";
    }
    if (what == "lowpower") {
        auto policy = fromRawText<LowPowerModePolicy>(value);
        if (!policy) return help();
        EnergyManagementCardModel::lowPowerChosen(delegate_.chargeService(), delegate_.settings(), *policy);
        return "";
    }
    if (what == "lid" && (value == "on" || value == "off")) {
        // Each request prints its answer, also one that repeats the last.
        lastMessage_.reset();
        clamshell_.switchFlipped(value == "on");
        // The console shows no dialog, so a switch that asks for confirmation is confirmed right
        // away.
        if (clamshell_.showClamshellConfirmation()) clamshell_.confirm();
        return "";
    }
    return help();
}

}  // namespace kelvara::app
