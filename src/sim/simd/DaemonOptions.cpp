/*
 * Turns kelvara-simd's arguments into DaemonOptions, starting from the default root and the
 * Sequoia Apple silicon profile. Every option except --help takes the next argument as its value.
 * An unknown option, a missing value or a bad value fails with a reason. --os-version is applied
 * after the loop, so it overrides the chosen profile's version whatever the order of the options.
 * The root is made absolute and normalised last.
 */
#include "sim/simd/DaemonOptions.h"

#include "base/Format.h"
#include "platform/SimulationRoot.h"
#include "platform/sim/RemoteProtocol.h"

namespace kelvara::sim {

namespace {

// Comma-separated list for error messages, for example {"a","b"} gives "a, b"; an empty list gives
// "".
std::string joined(const std::vector<std::string>& names) {
    std::string out;
    for (const auto& n : names) out += (out.empty() ? "" : ", ") + n;
    return out;
}

// Two or three whole numbers joined by dots, the first from 10 on.
bool isVersion(const std::string& text) {
    // Trace of "15.1": the digits 15 are read (at least 10), the dot is skipped, then 1 is read,
    // giving 2 parts, so it is accepted. "9.1", "15.", "15" and "1234.5" are all rejected. Because
    // each part has at most three digits, stoi cannot overflow.
    int parts = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        std::size_t start = i;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
        if (i == start || i - start > 3) return false;
        if (parts == 0 && std::stoi(text.substr(start, i - start)) < 10) return false;
        ++parts;
        // After a part, anything but a dot is rejected, and so is a dot that ends the text.
        if (i < text.size() && (text[i] != '.' || ++i == text.size())) return false;
    }
    return parts >= 2 && parts <= 3;
}

}  // namespace

std::optional<MachineProfile> DaemonOptions::profileNamed(const std::string& name) {
    if (name == "apple-silicon") return MachineProfile::appleSiliconSequoia();
    return MachineProfile::byName(name);
}

std::string DaemonOptions::usage() {
    std::string names;
    // The usage line separates the names with "|"; error messages use joined's ", ".
    for (const auto& n : MachineProfile::presetNames()) names += (names.empty() ? "" : "|") + n;
    return "usage: kelvara-simd [--root DIR] [--profile " + names + "] [--speed N] [--os-version X.Y]\n";
}

std::optional<DaemonOptions> DaemonOptions::parse(const std::vector<std::string>& args, std::string* error,
                                                  bool* help) {
    auto fail = [&](const std::string& why) -> std::optional<DaemonOptions> {
        if (error) *error = why;
        return std::nullopt;
    };
    DaemonOptions options;
    options.root = platform::SimulationRoot::defaultRoot();
    options.profile = MachineProfile::appleSiliconSequoia();
    std::optional<std::string> osVersion;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--help" || a == "-h") {
            if (help) *help = true;
            // Returns the options parsed so far, without the --os-version override and without
            // normalising the root.
            return options;
        }
        if (a != "--root" && a != "--profile" && a != "--speed" && a != "--os-version") {
            return fail("unknown option: " + a);
        }
        if (i + 1 >= args.size()) return fail(a + " needs a value");
        // Advances i past the value, so the loop's ++i moves on to the next option.
        const std::string& value = args[++i];
        if (a == "--root") {
            if (value.empty()) return fail("--root needs a folder");
            options.root = value;
        } else if (a == "--profile") {
            auto profile = profileNamed(value);
            if (!profile) {
                return fail("unknown profile: " + value + " (one of " + joined(MachineProfile::presetNames()) + ")");
            }
            options.profile = *profile;
        } else if (a == "--os-version") {
            if (!isVersion(value)) return fail("--os-version takes a version such as 12.7 or 15.1, got \"" + value + "\"");
            osVersion = value;
        } else {
            auto speed = platform::sim::remote::parseNumber(value);
            // Rejected when the value is not a number or falls outside kSpeedRange.
            if (!speed || !platform::sim::remote::kSpeedRange.contains(*speed)) {
                return fail(format("--speed takes a number from %g to %g", platform::sim::remote::kSpeedRange.min,
                                   platform::sim::remote::kSpeedRange.max));
            }
            options.speed = *speed;
        }
    }
    if (osVersion) options.profile.osVersion = *osVersion;
    // A relative --root is resolved against the current working directory.
    options.root = std::filesystem::absolute(options.root).lexically_normal();
    return options;
}

}  // namespace kelvara::sim
