/*
 * Tests how PowerBehaviorController persists its sleep configuration in sleep-behavior.plist under
 * the rig's config directory. A missing or mistyped file falls back to the defaults without
 * logging. A configuration call is saved as a binary plist that the next controller loads. A
 * failed save leaves the new settings in force. Concurrent configure calls leave the file equal to
 * memory with no stray files.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <thread>
#include <vector>

#include <plist/plist.h>

#include "HelperServiceFixture.h"
#include "base/Log.h"
#include "helper/SleepBehaviorFile.h"

using namespace kelvara;
using namespace kelvara::helper;
using namespace kelvara::helper::test;

namespace {

// Wraps the body in a minimal XML plist dict, so each case varies only the keys.
void writeXml(const std::filesystem::path& path, const std::string& body) {
    std::ofstream(path) << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>" << body
                        << "</dict></plist>\n";
}

std::filesystem::path fileIn(const HelperServiceRig& rig) { return rig.configDir.path() / "sleep-behavior.plist"; }

}  // namespace

TEST(SleepConfiguration, MissingOrInvalidFilesGiveTheDefaultsSilently) {
    struct Case {
        const char* what;
        std::string body;  // empty: no file
    };
    // Any missing key or wrong value type yields the defaults {false, false, 80} as a whole, not a
    // mix with the valid keys, and logs nothing.
    const Case cases[] = {
        {"no file", ""},
        {"limit missing", "<key>stopChargingOnSleep</key><true/><key>preventSleepAboveLimit</key><true/>"},
        {"limit a string",
         "<key>stopChargingOnSleep</key><true/><key>preventSleepAboveLimit</key><true/>"
         "<key>chargeLimit</key><string>70</string>"},
        {"flag an integer",
         "<key>stopChargingOnSleep</key><integer>1</integer><key>preventSleepAboveLimit</key><true/>"
         "<key>chargeLimit</key><integer>70</integer>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        HelperServiceRig rig;
        if (!c.body.empty()) writeXml(fileIn(rig), c.body);
        LogCapture log;
        PowerBehaviorController power(*rig.smc, rig.configDir.path());
        EXPECT_EQ(power.config(), (PowerBehaviorController::Config{false, false, 80}));
        EXPECT_TRUE(log.lines().empty());
    }
}

TEST(SleepConfiguration, AConfigurationCallIsSavedAsThreeBinaryKeysAndLoadedAtTheNextStart) {
    HelperServiceRig rig;
    // A limit of 150 is kept as given, neither clamped nor rejected.
    rig.service->configureSleepBehaviorWithStopChargingOnSleep(true, false, 150, [](bool, std::string) {});
    EXPECT_EQ(rig.power->config(), (PowerBehaviorController::Config{true, false, 150}));

    std::ifstream in(fileIn(rig), std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_TRUE(plist_is_binary(bytes.data(), static_cast<std::uint32_t>(bytes.size())));
    plist_t root = nullptr;
    plist_from_bin(bytes.data(), static_cast<std::uint32_t>(bytes.size()), &root);
    ASSERT_TRUE(root);
    // Three entries, one for each Config field.
    EXPECT_EQ(plist_dict_get_size(root), 3u);
    plist_free(root);

    LogCapture log;
    // A fresh controller on the same directory must load what the service call saved and log the
    // loaded values.
    PowerBehaviorController restarted(*rig.smc, rig.configDir.path());
    EXPECT_EQ(restarted.config(), (PowerBehaviorController::Config{true, false, 150}));
    EXPECT_TRUE(log.contains("[KelvaraHelper] 已加载持久化睡眠配置（停充: 开, 防睡眠: 关, 限制: 150%）"));

    // Negative limits survive the trip as well.
    rig.power->configure({false, true, -5});
    EXPECT_EQ(SleepBehaviorFile::load(fileIn(rig)), (PowerBehaviorController::Config{false, true, -5}));
}

TEST(SleepConfiguration, AFailedSaveKeepsTheConfigurationInForceAndStillRepliesYes) {
    HelperServiceRig rig;
    // A directory in place of the file makes the save fail.
    std::filesystem::create_directory(fileIn(rig));  // a folder where the file should go
    LogCapture log;
    std::optional<bool> ok;
    rig.service->configureSleepBehaviorWithStopChargingOnSleep(false, true, 90, [&](bool f, std::string) { ok = f; });
    EXPECT_EQ(ok, true);
    EXPECT_EQ(rig.power->config(), (PowerBehaviorController::Config{false, true, 90}));
    EXPECT_TRUE(log.contains("[KelvaraHelper] 持久化睡眠配置失败: "));
}

TEST(SleepConfiguration, ConcurrentCallsLeaveTheFileEqualToMemory) {
    HelperServiceRig rig;
    std::vector<std::thread> callers;
    for (int t = 0; t < 4; ++t) {
        // Four threads make 25 calls each with distinct limits (t*100+i). A lost or interleaved
        // save would leave the file different from the final in-memory state.
        callers.emplace_back([&, t] {
            for (int i = 0; i < 25; ++i) rig.power->configure({t % 2 == 0, i % 2 == 0, t * 100 + i});
        });
    }
    for (auto& c : callers) c.join();
    EXPECT_EQ(SleepBehaviorFile::load(fileIn(rig)), rig.power->config());
    std::size_t leftovers = 0;
    // Any other entry in the directory fails the test, so saves must leave nothing behind besides
    // the plist.
    for (const auto& entry : std::filesystem::directory_iterator(rig.configDir.path())) {
        leftovers += entry.path().filename() != "sleep-behavior.plist";
    }
    EXPECT_EQ(leftovers, 0u);
}
