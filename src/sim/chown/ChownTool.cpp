/*
 * Parses chown's OWNER[:GROUP] argument, then asks kelvara-simd once per following path to record
 * that owner and group. A failure is reported for that file only, the loop moves on, and the exit
 * status becomes 1.
 */
#include "sim/chown/ChownTool.h"

#include <filesystem>

namespace kelvara::sim {

int ChownTool::run(const std::vector<std::string>& args) {
    if (args.size() < 2) {
        std::fputs("usage: chown owner[:group] file ...\n", err_);
        return 1;
    }
    const std::string& owner = args[0];
    auto colon = owner.find(':');
    const std::string user = owner.substr(0, colon);
    // Without a colon the group is empty; "root:" is refused below because a colon promises a
    // group, and ":wheel" is refused for its empty user.
    const std::string group = colon == std::string::npos ? "" : owner.substr(colon + 1);
    if (user.empty() || (colon != std::string::npos && group.empty())) {
        std::fprintf(err_, "chown: %s: illegal user name\n", owner.c_str());
        return 1;
    }
    int status = 0;
    for (std::size_t i = 1; i < args.size(); ++i) {
        std::error_code ec;
        // Each path is made absolute against the tool's working directory and normalised before it
        // is sent.
        auto path = std::filesystem::absolute(args[i], ec).lexically_normal();
        std::string error;
        if (ec || !request_("file.chown", {{"path", path.string()}, {"user", user}, {"group", group}}, &error)) {
            // ec takes precedence, and a path that could not be made absolute is never sent.
            std::fprintf(err_, "chown: %s: %s\n", args[i].c_str(), ec ? ec.message().c_str() : error.c_str());
            status = 1;
        }
    }
    return status;
}

}  // namespace kelvara::sim
