/*
 * Reads three independent switches (a process argument, an environment variable and a defaults
 * value) and decides from them whether the panel opens by itself, and with which behaviour.
 */
#include "app/shell/StatusBarDebugSwitches.h"

#include <algorithm>
#include <cstdlib>

namespace kelvara::app {

StatusBarDebugSwitches StatusBarDebugSwitches::read(const std::vector<std::string>& arguments,
                                                    const char* environment, const platform::UserDefaults* defaults) {
    StatusBarDebugSwitches s;
    // Needs an argument equal to kArgument as a whole.
    s.argument = std::find(arguments.begin(), arguments.end(), kArgument) != arguments.end();
    if (environment) s.environment = std::string(environment);
    if (defaults) {
        if (auto value = defaults->object(kDefaultsKey)) {
            if (auto b = value->asBoolean()) s.defaultsFlag = *b;
            // When the value reads both as a Boolean and as an integer, the integer wins because
            // it is checked second. A value of neither kind leaves the flag false.
            if (auto i = value->asInteger()) s.defaultsFlag = *i != 0;
        }
    }
    return s;
}

StatusBarDebugSwitches StatusBarDebugSwitches::fromProcess(const std::vector<std::string>& arguments) {
    // The defaults may come back null; read accepts that.
    const auto defaults = platform::UserDefaults::standard();
    return read(arguments, std::getenv(kEnvironment), defaults.get());
}

std::optional<PopoverBehavior> StatusBarDebugSwitches::autoOpenBehavior() const {
    // The argument wins over the other two. The variable counts only when it is exactly "1", so
    // "true" or "2" do not open the panel.
    if (argument) return PopoverBehavior::transient;
    if (environment == "1") return PopoverBehavior::applicationDefined;
    if (defaultsFlag) return PopoverBehavior::applicationDefined;
    return std::nullopt;
}

}  // namespace kelvara::app
