// The profile names kelvara-simd offers are the names the machine reports.
#include <gtest/gtest.h>

#include <regex>

#include <nlohmann/json.hpp>

#include "sim/SimdTestDaemon.h"

namespace kelvara::sim::testing {
namespace {

TEST(SimdProfileName, EveryOfferedProfileIsReportedByTheNameItWasOfferedUnder) {
    auto help = runProgram({KELVARA_SIMD_BINARY, "--help"});
    std::smatch offered;
    // The capture takes everything after "--profile " up to the next "]", so a usage fragment
    // "[--profile a|b|c]" gives "a|b|c", which the loop below splits on '|'.
    ASSERT_TRUE(std::regex_search(help.out, offered, std::regex("--profile ([^\\]]+)\\]"))) << help.out;
    std::vector<std::string> names;
    std::stringstream list(offered[1].str());
    for (std::string name; std::getline(list, name, '|');) names.push_back(name);
    // Exactly three offered names are expected; a usage text listing more or fewer fails here.
    ASSERT_EQ(names.size(), 3u) << help.out;
    for (const auto& name : names) {
        SCOPED_TRACE(name);
        SimdTestDaemon daemon({"--speed", "0", "--profile", name});
        ASSERT_TRUE(daemon.ready()) << daemon.startupLog();
        auto status = nlohmann::json::parse(daemon.tool({"status", "--json"}).out, nullptr, false);
        EXPECT_EQ(status.value("profile", ""), name);
    }
    // "apple-silicon" is accepted though not offered, and the daemon reports it under the offered
    // name "apple-silicon-15".
    SimdTestDaemon olderName({"--speed", "0", "--profile", "apple-silicon"});
    ASSERT_TRUE(olderName.ready()) << olderName.startupLog();
    auto status = nlohmann::json::parse(olderName.tool({"status", "--json"}).out, nullptr, false);
    EXPECT_EQ(status.value("profile", ""), "apple-silicon-15");
}

}  // namespace
}  // namespace kelvara::sim::testing
