/*
 * Implements pmset's two accepted forms. -g reads the battery and adapter low-power flags with
 * pmset.get and prints them; -a, -b or -c with lowpowermode sends pmset.set for the matching
 * scope. liveText shows only the flag of the power source in use and customText shows both, each
 * line built by settingLine with the name left-aligned in 20 columns.
 */
#include "sim/pmset/PmsetTool.h"

#include "base/Format.h"

namespace kelvara::sim {

namespace {

std::string settingLine(const char* name, bool value) { return format(" %-20s %d\n", name, value ? 1 : 0); }

}  // namespace

std::string PmsetTool::liveText(bool lowPowerMode) {
    return "System-wide power settings:\nCurrently in use:\n" + settingLine("lowpowermode", lowPowerMode);
}

std::string PmsetTool::customText(bool battery, bool adapter) {
    return "Battery Power:\n" + settingLine("lowpowermode", battery) + "AC Power:\n" +
           settingLine("lowpowermode", adapter);
}

int PmsetTool::usage() {
    std::fputs("usage: pmset -g [live|custom]\n       pmset -a|-b|-c lowpowermode 0|1\n", err_);
    return 1;
}

int PmsetTool::run(const std::vector<std::string>& args) {
    std::string error;
    if (!args.empty() && args[0] == "-g") {
        if (args.size() > 2) return usage();
        // A bare -g means live.
        const std::string what = args.size() == 2 ? args[1] : "live";
        if (what != "live" && what != "custom") return usage();
        auto reply = request_("pmset.get", nlohmann::json::object(), &error);
        if (!reply) {
            std::fprintf(err_, "pmset: %s\n", error.c_str());
            return 1;
        }
        bool battery = reply->value("battery", false);
        bool adapter = reply->value("adapter", false);
        bool onBattery = reply->value("onBattery", false);
        // live shows the current source's flag: onBattery true picks the battery flag, otherwise
        // the adapter's.
        std::string text = what == "live" ? liveText(onBattery ? battery : adapter) : customText(battery, adapter);
        std::fputs(text.c_str(), out_);
        return 0;
    }
    if (args.size() == 3 && (args[0] == "-a" || args[0] == "-b" || args[0] == "-c")) {
        if (args[1] != "lowpowermode") {
            std::fprintf(err_, "pmset: unsupported setting %s\n", args[1].c_str());
            return 1;
        }
        // Only the literal words 0 and 1 are accepted, so "true" or "01" print usage.
        if (args[2] != "0" && args[2] != "1") return usage();
        // -a maps to the scope "all", -b to "battery" and -c to "adapter".
        const char* scope = args[0] == "-a" ? "all" : args[0] == "-b" ? "battery" : "adapter";
        if (!request_("pmset.set", {{"scope", scope}, {"enabled", args[2] == "1"}}, &error)) {
            std::fprintf(err_, "pmset: %s\n", error.c_str());
            return 1;
        }
        return 0;
    }
    return usage();
}

}  // namespace kelvara::sim
