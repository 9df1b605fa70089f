/*
 * Tests the battery service's history series and the JSON file they are saved to. ScriptedPlatform
 * forwards to a simulated machine but swaps in a battery registry entry built from a Reading, so
 * each test controls exactly what a refresh sees. The fixture builds the service against a
 * temporary directory and the manual executor: make creates it and runs its first refresh, publish
 * swaps the entry, refreshes and drains the executor, and savedLevels reads the file back. The
 * tests cover the per-series sampling steps, when dashboard series record, which power figure is
 * kept, save pacing, the file format, tolerant loading with damaged files kept aside, and the
 * 1800-sample cap.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

#include "app/model/BatteryHistoryFile.h"
#include "app/model/BatteryService.h"
#include "base/Log.h"
#include "base/ManualExecutor.h"
#include "platform/sim/InProcessPlatform.h"
#include "support/ForwardingPlatform.h"
#include "sim/Machine.h"

using namespace kelvara;
using app::BatteryService;
using platform::PropertyDict;
using platform::PropertyValue;

namespace {

// The simulated Mac with its battery entry replaced by the test's.
class ScriptedPlatform final : public kelvara::testing::ForwardingPlatform {
public:
    using ForwardingPlatform::ForwardingPlatform;
    // Only the AppleSmartBattery class is replaced; every other registry lookup goes to the
    // simulated machine.
    std::vector<PropertyDict> matchingEntryProperties(const std::string& serviceClass) override {
        if (serviceClass == "AppleSmartBattery") return {battery};
        return ForwardingPlatform::matchingEntryProperties(serviceClass);
    }

    // Returned as the single battery entry; tests overwrite it before each refresh they want to
    // read it.
    PropertyDict battery;
};

// The defaults give a plugged-in battery at 16000 of 20000 mAh, which is 80 %.
struct Reading {
    std::int64_t charge = 16000;  // mAh of 20000: 80 %
    std::int64_t cycles = 100;
    bool plugged = true;
    bool liveTelemetry = true;
    std::int64_t amperage = 0;  // mA at 12 V
};

// CurrentCapacity is charge / 200, so the default 16000 gives 80, in step with the raw 16000 /
// 20000. Temperature 3050 is read back as 30.5 in the history test below.
PropertyDict entry(const Reading& r) {
    PropertyDict d{
        {"AppleRawCurrentCapacity", PropertyValue::integer(r.charge)},
        {"AppleRawMaxCapacity", PropertyValue::integer(20000)},
        {"DesignCapacity", PropertyValue::integer(25000)},
        {"CurrentCapacity", PropertyValue::integer(r.charge / 200)},
        {"CycleCount", PropertyValue::integer(r.cycles)},
        {"Temperature", PropertyValue::integer(3050)},
        {"Voltage", PropertyValue::integer(12000)},
        {"Amperage", PropertyValue::integer(r.amperage)},
        {"ExternalConnected", PropertyValue::boolean(r.plugged)},
    };
    // Plugged in, the watts sample is SystemPowerIn (30000 gives 30 W); on battery it is
    // BatteryPower (18000 gives 18 W). Without this block no watts sample is taken.
    if (r.liveTelemetry) {
        d["PowerTelemetryData"] = PropertyValue::dict({{"SystemPowerIn", PropertyValue::integer(30000)},
                                                       {"SystemLoad", PropertyValue::integer(12000)},
                                                       {"BatteryPower", PropertyValue::integer(18000)}});
    }
    return d;
}

std::string readText(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeText(const std::filesystem::path& file, const std::string& text) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

// Builds the older bare-array file form: sample i has at = i and percentage 50 + i % 40, so i = 41
// gives 51.
std::string levelSamples(int count) {
    std::string text = "[";
    for (int i = 0; i < count; ++i) {
        if (i) text += ',';
        text += R"({"at":)" + std::to_string(i) + R"(,"percentage":)" + std::to_string(50 + i % 40) + "}";
    }
    return text + "]";
}

struct BatteryHistoryTest : ::testing::Test {
    BatteryHistoryTest() {
        std::string pattern = (std::filesystem::temp_directory_path() / "kelvara-history-XXXXXX").string();
        // mkdtemp replaces the XXXXXX in the writable buffer in place, giving each test its own
        // directory.
        dir = mkdtemp(pattern.data());
        file = dir / "Application Support" / "Kelvara" / "level-history.json";
        // An empty Reading takes every default, so the service starts on the 80 % plugged-in
        // entry.
        platform.battery = entry({});
    }
    ~BatteryHistoryTest() override {
        // The service goes first, so it no longer refers to the directory when the directory is
        // removed.
        service.reset();
        std::filesystem::remove_all(dir);
    }

    // Queue work runs on main and the history goes to the temp file; running until idle lets the
    // load and first sample finish before the test looks.
    void make(std::function<app::ReferenceBehaviorState()> behavior = {}) {
        app::BatteryServiceHooks hooks;
        hooks.queueExecutor = &main;
        hooks.historyFile = file;
        hooks.referenceBehavior = std::move(behavior);
        service = std::make_unique<BatteryService>(main, platform, nullptr, settings, std::move(hooks));
        main.runUntilIdle();
    }

    void publish(const Reading& r) {
        platform.battery = entry(r);
        service->refreshNow();
        main.runUntilIdle();
    }

    // Level samples in the file, or -1 when there is none.
    int savedLevels() {
        // -1 tells a missing file apart from a file holding zero level samples.
        if (!std::filesystem::exists(file)) return -1;
        return static_cast<int>(nlohmann::json::parse(readText(file)).at("level").size());
    }

    std::filesystem::path dir;
    std::filesystem::path file;
    ManualExecutor main;
    sim::Machine machine;
    platform::sim::InProcessPlatform simulated{machine, false, main};
    ScriptedPlatform platform{simulated};
    std::shared_ptr<app::SettingsManager> settings = std::make_shared<app::SettingsManager>(nullptr, nullptr, nullptr);
    // Declared last, so it is destroyed before the executor, platforms and settings it was built
    // from.
    std::unique_ptr<BatteryService> service;
};

}  // namespace

// Each series records a new sample only when its value moves by at least its step: the level step
// is 0.01 %, and cycles record on any change.
TEST_F(BatteryHistoryTest, EachSeriesSkipsChangesSmallerThanItsStep) {
    make();
    struct Step {
        std::int64_t charge;
        std::int64_t cycles;
        std::size_t levels;
        std::size_t cycleSamples;
    } steps[] = {
        {16000, 100, 1, 1},  // 80.000 %
        {16001, 100, 1, 1},  // 80.005 %: under the 0.01 step
        {16002, 100, 2, 1},  // 80.01 %
        {16010, 101, 3, 2},  // one more cycle
    };
    for (const Step& s : steps) {
        publish({.charge = s.charge, .cycles = s.cycles});
        EXPECT_EQ(service->levelHistory().size(), s.levels) << s.charge;
        EXPECT_EQ(service->cycleHistory().size(), s.cycleSamples) << s.charge;
    }
    // Stamped with the registry read that produced the status.
    EXPECT_EQ(service->levelHistory().back().at, service->status().timestamp);
    // 30.5 comes from the entry's Temperature of 3050.
    EXPECT_DOUBLE_EQ(service->capacityHistory().back().value, 80.0);
    EXPECT_DOUBLE_EQ(service->temperatureHistory().back().value, 30.5);
}

TEST_F(BatteryHistoryTest, NoChargeLevelRecordsNothingAndSavesNothing) {
    // A charge of 0 gives a 0 % status, which the service treats as no level at all.
    platform.battery = entry({.charge = 0});
    make();
    EXPECT_EQ(service->status().percentage, 0);
    EXPECT_TRUE(service->levelHistory().empty());
    EXPECT_TRUE(service->cycleHistory().empty());
    EXPECT_FALSE(std::filesystem::exists(file));
}

// Level always records; the four dashboard series are skipped only when a behaviour hook with
// preferences reports the dashboard hidden and background refresh off.
TEST_F(BatteryHistoryTest, DashboardSeriesRecordOnlyWhenTheDashboardIsWanted) {
    struct Case {
        const char* name;
        bool hasHook;
        bool hasSettings;
        bool background;
        bool visible;
        bool dashboardSeries;
    } cases[] = {
        {"no behaviour service", false, false, false, false, true},
        {"behaviour service without preferences", true, false, false, false, true},
        {"hidden, background refresh off", true, true, false, false, false},
        {"hidden, background refresh on", true, true, true, false, true},
        {"visible", true, true, false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto preferences = std::make_shared<app::SettingsManager>(nullptr, nullptr, nullptr);
        preferences->backgroundDashboardRefresh = c.background;
        std::function<app::ReferenceBehaviorState()> hook;
        if (c.hasHook) {
            hook = [&] { return app::ReferenceBehaviorState{c.hasSettings ? preferences : nullptr, c.visible}; };
        }
        // Dropping the service and its file makes each case start from an empty history, so the
        // first refresh is the only sample.
        service.reset();
        std::filesystem::remove(file);
        make(hook);
        EXPECT_EQ(service->levelHistory().size(), 1u);
        const std::size_t expected = c.dashboardSeries ? 1 : 0;
        EXPECT_EQ(service->temperatureHistory().size(), expected);
        EXPECT_EQ(service->wattsHistory().size(), expected);
        EXPECT_EQ(service->capacityHistory().size(), expected);
        EXPECT_EQ(service->cycleHistory().size(), expected);
    }
}

// Plugged in, the sample is the adapter input, 30 W. On battery it is the magnitude of
// BatteryPower, 18 W, which also equals -1500 mA at 12 V. Without live telemetry no sample is
// kept, even with an amperage.
TEST_F(BatteryHistoryTest, PowerSampleIsTheAdapterInputOrTheBatteryPowerMagnitude) {
    struct Case {
        const char* name;
        Reading reading;
        std::optional<double> watts;
    } cases[] = {
        {"plugged in", {.plugged = true}, 30.0},
        {"on battery", {.plugged = false, .amperage = -1500}, 18.0},
        {"no live telemetry", {.plugged = false, .liveTelemetry = false, .amperage = -1500}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform.battery = entry(c.reading);
        service.reset();
        std::filesystem::remove(file);
        make();
        if (c.watts) {
            ASSERT_EQ(service->wattsHistory().size(), 1u);
            EXPECT_DOUBLE_EQ(service->wattsHistory().back().value, *c.watts);
        } else {
            EXPECT_TRUE(service->wattsHistory().empty());
        }
    }
}

TEST_F(BatteryHistoryTest, SavesAtMostOnceAMinuteOnTheMonotonicClockOneAtATime) {
    make();
    // The first sample is saved at once, giving one level sample in the file.
    EXPECT_EQ(savedLevels(), 1) << "the first sample saves at once";

    main.advance(seconds(10));
    publish({.charge = 16100});
    EXPECT_EQ(savedLevels(), 1) << "10 s later: no write";

    // The wall clock set back an hour must not hold saves back.
    main.manualClock().setWall(main.wallNow() - std::chrono::hours(1));
    // 51 s more makes 61 s on the monotonic clock since the first save, so the next refresh asks
    // for a save even though the wall clock was set back.
    main.advance(seconds(51));
    platform.battery = entry({.charge = 16200});
    service->refreshNow();  // a save is now in flight, not yet run
    // Moves the clock past another minute without running the queued save, so the refresh below
    // finds a save still in flight.
    main.manualClock().advance(seconds(61));
    platform.battery = entry({.charge = 16300});
    service->refreshNow();  // no second save while one is in flight
    EXPECT_EQ(main.pendingCount(), 1u);
    main.runUntilIdle();
    // The file holds the three samples copied when the save was asked (16000, 16100, 16200), while
    // memory already has the fourth.
    EXPECT_EQ(savedLevels(), 3) << "the copy taken when the save was asked";
    EXPECT_EQ(service->levelHistory().size(), 4u);

    publish({.charge = 16400});
    // 61 s have passed since the last save was asked, so this refresh saves all five samples.
    EXPECT_EQ(savedLevels(), 5);
}

TEST_F(BatteryHistoryTest, SavedFileIsCompactWithAllFiveMembersInReferenceDateSeconds) {
    writeText(file, R"({"level":[{"at":1000,"percentage":70}]})");
    make();
    const std::string text = readText(file);
    // Compact output has no space, newline or tab anywhere.
    EXPECT_EQ(text.find_first_of(" \n\t"), std::string::npos) << text.substr(0, 200);
    auto json = nlohmann::json::parse(text);
    for (const char* member : {"level", "temperature", "watts", "capacity", "cycles"}) {
        EXPECT_TRUE(json.contains(member)) << member;
    }
    ASSERT_EQ(json["level"].size(), 2u);
    EXPECT_EQ(json["level"][0], nlohmann::json::parse(R"({"at":1000,"percentage":70})")) << "oldest first";
    // New samples are written as seconds since the reference date of the status timestamp and
    // placed after the loaded ones.
    EXPECT_DOUBLE_EQ(json["level"][1]["at"].get<double>(), secondsSinceReferenceDate(service->status().timestamp));
    EXPECT_DOUBLE_EQ(json["cycles"][0]["value"].get<double>(), 100);
}

TEST_F(BatteryHistoryTest, LoadsEitherFormAndKeepsAnyOtherFileAside) {
    struct Case {
        const char* name;
        std::string text;
        std::size_t level, temperature, watts, capacity, cycles;
        bool keptAside;
    } cases[] = {
        {"only level", R"({"level":[{"at":1,"percentage":50}]})", 1, 0, 0, 0, 0, false},
        {"older bare array", levelSamples(2), 2, 0, 0, 0, 0, false},
        {"any order, white space, null and foreign members",
         "{ \"future\": {\"x\": [1, \"\\u00e9\\\"\", true, null]},\n \"level\": null,\n"
         " \"cycles\": [ {\"value\": 3, \"note\": \"x\", \"at\": -2.5e3} ], \"watts\": [] }",
         0, 0, 0, 0, 1, false},
        {"watts is a number", R"({"level":[{"at":1,"percentage":50}],"watts":5})", 0, 0, 0, 0, 0, true},
        {"sample without its value", R"({"level":[{"at":1}]})", 0, 0, 0, 0, 0, true},
        {"time no clock holds", R"({"level":[{"at":1e300,"percentage":50}]})", 0, 0, 0, 0, 0, true},
        {"trailing text", R"({"level":[]} x)", 0, 0, 0, 0, 0, true},
        {"not JSON", "level-history", 0, 0, 0, 0, 0, true},
        {"empty", "", 0, 0, 0, 0, 0, true},
        {"deeply nested foreign member", "{\"x\":" + std::string(100, '[') + std::string(100, ']') + "}", 0, 0, 0, 0,
         0, true},
        {"larger than the cap",
         std::string(app::BatteryHistoryFile::kMaxReadSize, ' ') + R"({"level":[{"at":1,"percentage":50}]})", 0, 0,
         0, 0, 0, true},
    };
    // A file that fails to load is renamed to this path and load returns nothing, so the original
    // path no longer exists.
    std::filesystem::path aside = file;
    aside += ".corrupt";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clearing the aside copy per case keeps one case's renamed file from satisfying the next
        // case's check.
        std::filesystem::remove(aside);
        writeText(file, c.text);
        auto loaded = app::BatteryHistoryFile(file).load();
        EXPECT_EQ(loaded.has_value(), !c.keptAside);
        const app::BatteryHistories h = loaded.value_or(app::BatteryHistories{});
        EXPECT_EQ(h.level.size(), c.level);
        EXPECT_EQ(h.temperature.size(), c.temperature);
        EXPECT_EQ(h.watts.size(), c.watts);
        EXPECT_EQ(h.capacity.size(), c.capacity);
        EXPECT_EQ(h.cycles.size(), c.cycles);
        EXPECT_EQ(std::filesystem::exists(aside), c.keptAside);
        EXPECT_EQ(std::filesystem::exists(file), !c.keptAside);
        if (c.keptAside) {
            EXPECT_EQ(readText(aside), c.text) << "kept as it was";
        }
    }
    auto bare = app::BatteryHistoryFile(file);
    // The bare-array form keeps fractional and negative values: -2.5e3 reads as 2500 s before the
    // reference date and 61.25 stays exact.
    writeText(file, R"([{"at":-2.5e3,"percentage":61.25}])");
    auto loaded = bare.load();
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->level, (std::vector<app::LevelSample>{{fromSecondsSinceReferenceDate(-2500), 61.25}}));
}

TEST_F(BatteryHistoryTest, SeriesKeepTheNewest1800Samples) {
    // 2500 samples load, and the newest 1800 are kept: 2500 - 1800 = 700 is the first kept time
    // and 2499 the last.
    writeText(file, levelSamples(2500));
    platform.battery = entry({.charge = 0});  // nothing recorded on top
    make();
    ASSERT_EQ(service->levelHistory().size(), 1800u);
    EXPECT_EQ(service->levelHistory().front().at, fromSecondsSinceReferenceDate(700));
    EXPECT_EQ(service->levelHistory().back().at, fromSecondsSinceReferenceDate(2499));

    // An 80 % sample is added at the end, pushing out the oldest, so the front moves from 700 to
    // 701.
    publish({});
    ASSERT_EQ(service->levelHistory().size(), 1800u);
    EXPECT_EQ(service->levelHistory().front().at, fromSecondsSinceReferenceDate(701));
    EXPECT_EQ(service->levelHistory().back().percentage, 80.0);
}

TEST_F(BatteryHistoryTest, DamagedFileIsLoggedOnceKeptBesideEarlierCopiesAndReplacedByTheNextSave) {
    std::filesystem::path earlier = file;
    earlier += ".corrupt";
    // An earlier .corrupt copy already exists, so the damaged file must go to .corrupt.1 and the
    // earlier copy must stay untouched.
    writeText(earlier, "an earlier copy");
    writeText(file, R"({"level":[{"at":1,"percentage":50}],"watts":5})");
    LogCapture log;
    make();
    std::filesystem::path aside = file;
    aside += ".corrupt.1";
    EXPECT_EQ(readText(earlier), "an earlier copy");
    EXPECT_EQ(readText(aside), R"({"level":[{"at":1,"percentage":50}],"watts":5})");
    EXPECT_EQ(service->levelHistory().size(), 1u) << "only this run's sample";
    // The damaged content is not merged: the file is replaced by this run's single sample, saved
    // at once.
    EXPECT_EQ(savedLevels(), 1);
    main.advance(seconds(61));
    publish({.charge = 16100});
    EXPECT_EQ(savedLevels(), 2);
    // The damaged file is reported in the log exactly once, counted by lines naming the history
    // file.
    int lines = 0;
    for (const auto& line : log.lines()) lines += line.find("level-history.json") != std::string::npos;
    EXPECT_EQ(lines, 1);
}

TEST_F(BatteryHistoryTest, SaveNowWritesWhateverTheSpacing) {
    make();
    publish({.charge = 16100});
    EXPECT_EQ(savedLevels(), 1);
    // A forced save ignores the one-minute spacing; its future is ready once the executor has run
    // the write.
    auto written = service->saveHistoryNow();
    main.runUntilIdle();
    EXPECT_EQ(written.wait_for(std::chrono::seconds(0)), std::future_status::ready);
    EXPECT_EQ(savedLevels(), 2);
}
