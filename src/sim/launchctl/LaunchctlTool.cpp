/*
 * Parses launchctl-style arguments and turns each accepted subcommand into one request through the
 * injected Request callable, writing only usage or failure text to err. run looks the first word
 * up in a table of member pointers built in the constructor and hands the remaining words to that
 * member. bootstrap, bootout and kickstart forward an absolute plist path or a label taken from
 * "system/LABEL". load first reads the agent's property list itself and checks that its program is
 * executable before sending anything, while unload sends only the path. Every request goes through
 * send, which turns a failure into status 1.
 */
#include "sim/launchctl/LaunchctlTool.h"

#include <unistd.h>

#include <plist/plist.h>

#include <filesystem>

#include "base/PlistLimits.h"
#include "base/PlistText.h"

namespace kelvara::sim {

LaunchctlTool::LaunchctlTool(Request request, std::FILE* err)
    : request_(std::move(request)),
      err_(err),
      subcommands_{{"bootstrap", &LaunchctlTool::bootstrap},
                   {"bootout", &LaunchctlTool::bootout},
                   {"kickstart", &LaunchctlTool::kickstart},
                   {"load", &LaunchctlTool::load},
                   {"unload", &LaunchctlTool::unload}} {}

int LaunchctlTool::usage() {
    std::fputs("usage: launchctl bootstrap system PLIST\n"
               "       launchctl bootout system/LABEL\n"
               "       launchctl kickstart [-k] system/LABEL\n"
               "       launchctl load PLIST\n"
               "       launchctl unload PLIST\n",
               err_);
    // 64 is the EX_USAGE status from sysexits, the bad-arguments status run documents.
    return 64;
}

int LaunchctlTool::run(const std::vector<std::string>& args) {
    if (args.empty()) return usage();
    auto it = subcommands_.find(args[0]);
    if (it == subcommands_.end()) {
        std::fprintf(err_, "Unrecognized subcommand: %s\n", args[0].c_str());
        return usage();
    }
    // The words after the subcommand are copied into a new vector, so each subcommand sees its own
    // words from index 0, e.g. "kickstart -k system/x" gives {"-k", "system/x"}.
    return (this->*(it->second))(std::vector<std::string>(args.begin() + 1, args.end()));
}

std::optional<std::string> LaunchctlTool::systemTarget(const std::string& word) {
    const std::string prefix = "system/";
    // rfind at position 0 is a prefix test; a bare "system/" is refused so the returned label is
    // never empty.
    if (word.rfind(prefix, 0) != 0 || word.size() == prefix.size()) return std::nullopt;
    return word.substr(prefix.size());
}

int LaunchctlTool::send(const char* verb, const std::string& op, nlohmann::json args) {
    std::string error;
    // The callable fills error on failure, and the verb prefixes it, e.g. "Kickstart failed: ...".
    if (!request_(op, std::move(args), &error)) {
        std::fprintf(err_, "%s failed: %s\n", verb, error.c_str());
        return 1;
    }
    return 0;
}

int LaunchctlTool::bootstrap(const std::vector<std::string>& args) {
    if (args.size() != 2 || args[0] != "system") return usage();
    std::error_code ec;
    // A relative plist path is resolved against this process's working directory; lexically_normal
    // then drops "." and ".." segments without touching the filesystem.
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
    // Accepts exactly "system/LABEL" or "-k system/LABEL"; a lone "-k" fails because args.back()
    // is then "-k", which lacks the system/ prefix.
    if (args.empty() || args.size() != (kill ? 2u : 1u) || !(label = systemTarget(args.back()))) return usage();
    return send("Kickstart", "launchctl.kickstart", {{"label", *label}, {"kill", kill}});
}

namespace {

struct AgentJob {
    std::string label;
    std::string program;
};

// An agent's list, as a daemon's, names a label, a program and its
// arguments: a few KiB, two or three levels deep.
constexpr PlistLimits kAgentLimits{256 * 1024, 16};

// The label and the first program argument of an agent's property list.
std::optional<AgentJob> readAgent(const std::filesystem::path& path) {
    // Both the read and the parse go through kAgentLimits, and either step failing gives nullopt.
    auto bytes = kAgentLimits.readFile(path);
    if (!bytes) return std::nullopt;
    plist_t root = kAgentLimits.parse(*bytes);
    if (!root) return std::nullopt;
    // A node plistString cannot read as text becomes an empty string, which the checks below treat
    // as absent.
    auto text = [](plist_t node) { return plistString(node).value_or(""); };
    AgentJob job;
    if (plist_get_node_type(root) == PLIST_DICT) {
        job.label = text(plist_dict_get_item(root, "Label"));
        plist_t arguments = plist_dict_get_item(root, "ProgramArguments");
        if (arguments && plist_get_node_type(arguments) == PLIST_ARRAY && plist_array_get_size(arguments) > 0) {
            job.program = text(plist_array_get_item(arguments, 0));
        }
    }
    plist_free(root);
    // A root that is not a dictionary leaves the label empty and is rejected here too; root is
    // already freed, and job holds its own strings.
    if (job.label.empty()) return std::nullopt;
    return job;
}

}  // namespace

int LaunchctlTool::load(const std::vector<std::string>& args) {
    if (args.size() != 1) return usage();
    std::error_code ec;
    const auto path = std::filesystem::absolute(args[0], ec).lexically_normal();
    if (ec) return usage();
    auto job = readAgent(path);
    if (!job) {
        std::fprintf(err_, "Load failed: %s: no valid property list\n", path.c_str());
        return 1;
    }
    // launchd could not start what it names at login.
    if (job->program.empty() || std::filesystem::is_directory(job->program, ec) ||
        ::access(job->program.c_str(), X_OK) != 0) {
        std::fprintf(err_, "Load failed: %s: program is not executable\n", job->program.c_str());
        return 1;
    }
    // Only a job with a label and an executable first program argument reaches the request; unload
    // sends the plist path normalized the same way.
    return send("Load", "loginitems.load", {{"label", job->label}, {"plist", path.string()}, {"program", job->program}});
}

int LaunchctlTool::unload(const std::vector<std::string>& args) {
    if (args.size() != 1) return usage();
    std::error_code ec;
    const auto path = std::filesystem::absolute(args[0], ec).lexically_normal();
    if (ec) return usage();
    return send("Unload", "loginitems.unload", {{"plist", path.string()}});
}

}  // namespace kelvara::sim
