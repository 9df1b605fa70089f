/*
 * Drives LaunchctlTool's load and unload with a stub sender that records each operation and its
 * JSON arguments and answers with an empty object. A load must reject, without sending anything,
 * an agent whose program is a folder, whose program file lacks execute permission, or whose label
 * or program holds a NUL or a byte that is not UTF-8. A valid agent sends loginitems.load with its
 * label and program. An unload sends loginitems.unload with the property list's path.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "sim/launchctl/LaunchctlTool.h"

namespace kelvara::sim {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

// An agent whose program is the given path.
fs::path writeAgent(const fs::path& dir, const std::string& program,
                    const std::string& label = "com.kelvara.Kelvara.launcher") {
    // Every call overwrites the same agent.plist in dir, so each run of the tool reads only the
    // agent written just before it.
    const auto plist = dir / "agent.plist";
    std::ofstream(plist) << "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>Label</key><string>" << label
                         << "</string><key>ProgramArguments</key><array><string>" << program
                         << "</string></array></dict></plist>";
    return plist;
}

TEST(LaunchctlAgentsTest, LoadsOnlyAnAgentWhoseProgramCanRun) {
    // Naming the folder after the process id gives two test processes separate folders.
    const fs::path dir = fs::temp_directory_path() / ("kelvara-launchctl-" + std::to_string(::getpid()));
    fs::create_directories(dir / "Kelvara.app");
    std::vector<std::pair<std::string, nlohmann::json>> sent;
    LaunchctlTool tool(
        [&](const std::string& op, nlohmann::json args, std::string*) -> std::optional<nlohmann::json> {
            sent.emplace_back(op, args);
            return nlohmann::json::object();
        },
        stderr);

    // The expected exit status of a refused load is 1, and the stub sees no call.
    EXPECT_EQ(tool.run({"load", writeAgent(dir, (dir / "Kelvara.app").string()).string()}), 1);  // a folder
    const auto script = dir / "Kelvara";
    std::ofstream(script) << "#!/bin/sh\n";
    EXPECT_EQ(tool.run({"load", writeAgent(dir, script.string()).string()}), 1);  // not executable
    EXPECT_TRUE(sent.empty());

    ::chmod(script.c_str(), 0755);
    const auto plist = writeAgent(dir, script.string());
    EXPECT_EQ(tool.run({"load", plist.string()}), 0);
    EXPECT_EQ(tool.run({"unload", plist.string()}), 0);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].first, "loginitems.load");
    EXPECT_EQ(sent[0].second["label"], "com.kelvara.Kelvara.launcher");
    EXPECT_EQ(sent[0].second["program"], script.string());
    EXPECT_EQ(sent[1].first, "loginitems.unload");
    EXPECT_EQ(sent[1].second["plist"], plist.string());

    // Text that is not text fails the load, as a file that is no property list does.
    sent.clear();
    // The s suffix keeps each embedded NUL inside the std::string; a plain literal would end at
    // the NUL and write an ordinary agent.
    const std::pair<std::string, std::string> damaged[] = {
        {"com.kelvara.Kelvara\0launcher"s, script.string()},
        {"com.kelvara.Kelvara.launcher", script.string() + "\0/x"s},
        {"com.kelvara.Kelvara.launcher\xFF", script.string()},
    };
    for (const auto& [label, program] : damaged) {
        EXPECT_EQ(tool.run({"load", writeAgent(dir, program, label).string()}), 1)
            << testing::PrintToString(label + program);
    }
    // A damaged label or program must stop the load before anything is sent.
    EXPECT_TRUE(sent.empty());
    fs::remove_all(dir);
}

}  // namespace
}  // namespace kelvara::sim
