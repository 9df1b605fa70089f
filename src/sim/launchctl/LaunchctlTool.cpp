#include "sim/launchctl/LaunchctlTool.h"

#include <filesystem>

namespace kelvara::sim {

LaunchctlTool::LaunchctlTool(Request request, std::FILE* out, std::FILE* err)
    : request_(std::move(request)),
      out_(out),
      err_(err),
      subcommands_{{"bootstrap", &LaunchctlTool::bootstrap},
                   {"bootout", &LaunchctlTool::bootout},
                   {"kickstart", &LaunchctlTool::kickstart}} {}

int LaunchctlTool::usage() {
    std::fputs("usage: launchctl bootstrap system PLIST\n"
               "       launchctl bootout system/LABEL\n"
               "       launchctl kickstart [-k] system/LABEL\n",
               err_);
    return 64;
}

int LaunchctlTool::run(const std::vector<std::string>& args) {
    if (args.empty()) return usage();
    auto it = subcommands_.find(args[0]);
    if (it == subcommands_.end()) {
        std::fprintf(err_, "Unrecognized subcommand: %s\n", args[0].c_str());
        return usage();
    }
    return (this->*(it->second))(std::vector<std::string>(args.begin() + 1, args.end()));
}

std::optional<std::string> LaunchctlTool::systemTarget(const std::string& word) {
    const std::string prefix = "system/";
    if (word.rfind(prefix, 0) != 0 || word.size() == prefix.size()) return std::nullopt;
    return word.substr(prefix.size());
}

int LaunchctlTool::send(const char* verb, const std::string& op, nlohmann::json args) {
    std::string error;
    if (!request_(op, std::move(args), &error)) {
        std::fprintf(err_, "%s failed: %s\n", verb, error.c_str());
        return 1;
    }
    return 0;
}

int LaunchctlTool::bootstrap(const std::vector<std::string>& args) {
    if (args.size() != 2 || args[0] != "system") return usage();
    std::error_code ec;
    auto path = std::filesystem::absolute(args[1], ec);
    if (ec) return usage();
    return send("Bootstrap", "launchctl.bootstrap", {{"plist", path.lexically_normal().string()}});
}

int LaunchctlTool::bootout(const std::vector<std::string>& args) {
    std::optional<std::string> label;
    if (args.size() != 1 || !(label = systemTarget(args[0]))) return usage();
    return send("Boot-out", "launchctl.bootout", {{"label", *label}});
}

int LaunchctlTool::kickstart(const std::vector<std::string>& args) {
    bool kill = args.size() == 2 && args[0] == "-k";
    std::optional<std::string> label;
    if (args.empty() || args.size() != (kill ? 2u : 1u) || !(label = systemTarget(args.back()))) return usage();
    return send("Kickstart", "launchctl.kickstart", {{"label", *label}, {"kill", kill}});
}

}  // namespace kelvara::sim
