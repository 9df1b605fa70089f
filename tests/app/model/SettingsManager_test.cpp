/*
 * Checks SettingsManager's loading, defaults, write order and mirroring against two kinds of
 * backing store. SettingsOnDisk builds the store over property-list domains under a temporary
 * simulation root and reads the files back with fresh readers. SettingsWrites uses in-memory
 * domains that append every write, from both the app domain and the system suite, to one shared
 * log. An assignment announces objectWillChange, delivers to observers, stores, then persists, and
 * resetToDefaults does this for each persisted property in a fixed order. Notices are delivered on
 * a manual executor, so tests run it until idle before checking.
 */
#include "app/model/SettingsManager.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>

#include "app/model/SettingsTestSupport.h"
#include "base/Log.h"

using namespace kelvara;
using namespace kelvara::app;
using namespace kelvara::app::testing;
using platform::PropertyValue;
using platform::sim::PlistUserDefaults;
using platform::sim::PlistUserDefaultsProvider;

namespace {

// The app's own preferences domain; the test opens its files and readers under this name.
constexpr const char* kDomain = "com.example.Kelvara";

// Property-list domains under a fresh simulation root.
class SettingsOnDisk : public ::testing::Test {
protected:
    // Built over the standard domain and the battery-menu suite, so the mirror lands in a separate
    // domain file.
    std::shared_ptr<SettingsManager> makeStore() {
        return std::make_shared<SettingsManager>(provider_->standard(), provider_->suite(SettingsManager::kBatteryMenuSuite),
                                                 center_);
    }
    // What a fresh reader of the file sees.
    platform::PropertyDict onDisk(const std::string& domain = kDomain) {
        // Opens the file directly rather than through the store, so only what was persisted shows.
        return PlistUserDefaults(domain, PlistUserDefaults::fileForDomain(domain)).dictionaryRepresentation();
    }
    void seed(const std::string& key, PropertyValue value) {
        // Writes straight to the domain file before any store exists, so the store reads the value
        // when it is built.
        PlistUserDefaults(kDomain, PlistUserDefaults::fileForDomain(kDomain)).set(key, std::move(value));
    }

    // Declared before the provider and center, so it is created before them and destroyed after
    // them.
    TempSimulationRoot root_;
    std::shared_ptr<PlistUserDefaultsProvider> provider_ = std::make_shared<PlistUserDefaultsProvider>(kDomain);
    std::shared_ptr<platform::sim::InProcessNotificationCenter> center_ =
        std::make_shared<platform::sim::InProcessNotificationCenter>();
    // Observers registered on main_ run only when a test calls runUntilIdle.
    ManualExecutor main_;
};

// In-memory domains that log every write in order.
class SettingsWrites : public ::testing::Test {
protected:
    std::unique_ptr<SettingsManager> makeStore(bool withSuite = true) {
        // Passing false gives the store a null suite, leaving nothing to mirror into.
        return std::make_unique<SettingsManager>(app_, withSuite ? suite_ : nullptr, center_);
    }

    // Both domains append to this one log, and the suite's entries carry the "suite:" prefix, so
    // the order across domains shows.
    WriteLog log_ = std::make_shared<std::vector<std::string>>();
    std::shared_ptr<RecordingDefaults> app_ = std::make_shared<RecordingDefaults>("", log_);
    std::shared_ptr<RecordingDefaults> suite_ = std::make_shared<RecordingDefaults>("suite:", log_);
    std::shared_ptr<platform::sim::InProcessNotificationCenter> center_ =
        std::make_shared<platform::sim::InProcessNotificationCenter>();
    ManualExecutor main_;
};

TEST_F(SettingsOnDisk, AnEmptyDomainGivesEveryDefaultAndWritesNothing) {
    // Building the store writes nothing: the domain stays empty and its file is never created.
    auto s = makeStore();
    EXPECT_TRUE(onDisk().empty());
    EXPECT_FALSE(std::filesystem::exists(PlistUserDefaults::fileForDomain(kDomain)));

// Streams the property's name into the failure message, so a wrong default names itself.
#define EXPECT_DEFAULT(property, value) EXPECT_EQ(s->property.get(), value) << #property
    EXPECT_DEFAULT(chargeLimit, 80);
    EXPECT_DEFAULT(autoDischargeEnabled, false);
    EXPECT_DEFAULT(dischargeTarget, 70);
    EXPECT_DEFAULT(sailingModeEnabled, false);
    EXPECT_DEFAULT(sailingRange, 5);
    EXPECT_DEFAULT(showDockIcon, false);
    EXPECT_DEFAULT(appearance, AppearanceMode::system);
    EXPECT_DEFAULT(systemMenuBarShowsPercentage, false);
    EXPECT_DEFAULT(useHardwareBatteryPercentage, true);
    EXPECT_DEFAULT(reduceTransparency, false);
    EXPECT_DEFAULT(magsafeLEDMode, MagSafeLEDMode::normal);
    EXPECT_DEFAULT(appLanguage, AppLanguage::system);
    EXPECT_DEFAULT(showPercentageInIcon, false);
    EXPECT_DEFAULT(lowPowerColorEnabled, true);
    EXPECT_DEFAULT(showMaxCapacity, true);
    EXPECT_DEFAULT(showMacOSCapacity, false);
    EXPECT_DEFAULT(showMacOSStatus, false);
    EXPECT_DEFAULT(showCycleCount, true);
    EXPECT_DEFAULT(showTemperature, true);
    EXPECT_DEFAULT(showTimeRemaining, true);
    EXPECT_DEFAULT(showCurrent, false);
    EXPECT_DEFAULT(showVoltage, false);
    EXPECT_DEFAULT(showPower, false);
    EXPECT_DEFAULT(showSystemLoad, false);
    EXPECT_DEFAULT(showAdapterInfo, false);
    EXPECT_DEFAULT(showAdapterCurrent, false);
    EXPECT_DEFAULT(showAdapterVoltage, false);
    EXPECT_DEFAULT(showAdapterPower, false);
    EXPECT_DEFAULT(menuBarItemSpacing, 6);
    EXPECT_DEFAULT(menubarItemOrder, std::vector<std::string>{});
    EXPECT_DEFAULT(hideMenubarIcon, false);
    EXPECT_DEFAULT(completelyDisableSleep, false);
    EXPECT_DEFAULT(showChargeLimitStatus, true);
    EXPECT_DEFAULT(showSailingStatus, true);
    EXPECT_DEFAULT(showCalibrationStatus, true);
    EXPECT_DEFAULT(showSystemCheck, true);
    EXPECT_DEFAULT(menuItemSpacing, 6.0);
    EXPECT_DEFAULT(updateInterval, 5);
    EXPECT_DEFAULT(rightClickBehavior, RightClickBehavior::openMenu);
    EXPECT_DEFAULT(appsEnergyThreshold, EnergyUsageThreshold::medium);
    EXPECT_DEFAULT(showProcessesInHighUsage, false);
    EXPECT_DEFAULT(showHighUsageInPopover, true);
    EXPECT_DEFAULT(showSpecsInPopover, true);
    EXPECT_DEFAULT(showHealthInPopover, false);
    EXPECT_DEFAULT(showPortsInPopover, false);
    EXPECT_DEFAULT(showPortsTechnicalDetails, false);
    EXPECT_DEFAULT(showLevelGraphInPopover, false);
    EXPECT_DEFAULT(popoverStylePreset, "");
    EXPECT_DEFAULT(popoverAnimationEnabled, true);
    EXPECT_DEFAULT(popoverEditMode, false);
    EXPECT_DEFAULT(draggingPopoverWidget, std::nullopt);
    EXPECT_DEFAULT(popoverShowPowerMode, false);
    EXPECT_DEFAULT(popoverShowTempGraph, false);
    EXPECT_DEFAULT(popoverShowWattsGraph, false);
    EXPECT_DEFAULT(popoverShowCapacityGraph, false);
    // The default widget order is the same list as allKeys.
    EXPECT_DEFAULT(popoverWidgetOrder, (std::vector<std::string>{"highUsage", "specs", "powerMode", "health", "ports",
                                                                 "levelGraph", "tempGraph", "wattsGraph",
                                                                 "capacityGraph"}));
    EXPECT_DEFAULT(autoCatchUpMissedTasks, true);
    EXPECT_DEFAULT(stopChargingOnAppQuit, true);
    EXPECT_DEFAULT(stopChargingWhenSleeping, false);
    EXPECT_DEFAULT(showWindowOnLaunch, false);
    EXPECT_DEFAULT(lockSettingsWhileSleepDisabled, false);
    EXPECT_DEFAULT(displayOffWhenInactivePolicy, DisplayOffPolicy::mirrorMacOS);
    EXPECT_DEFAULT(lockScreenWhenClosed, false);
    EXPECT_DEFAULT(lowPowerModePolicy, LowPowerModePolicy::alwaysOff);
    EXPECT_DEFAULT(highPowerModePolicy, LowPowerModePolicy::alwaysOff);
    EXPECT_DEFAULT(backgroundDashboardRefresh, false);
    EXPECT_DEFAULT(magsafeIndicateChargeLimit, true);
    EXPECT_DEFAULT(magsafeBlinkOrangeOnDischarge, true);
    EXPECT_DEFAULT(acceptBetaUpdates, false);
    EXPECT_DEFAULT(accentColorChoice, AccentColorChoice::system);
    EXPECT_DEFAULT(flipDockEnabled, false);
    EXPECT_DEFAULT(showDesktopPowerGraph, false);
    EXPECT_DEFAULT(disableSystemOptimisedCharging, false);
    EXPECT_DEFAULT(flipDockShowsPercentage, true);
    EXPECT_DEFAULT(flipDockPositionOffset, 0.0);
    EXPECT_DEFAULT(flipDockShowOnLaunch, true);
    EXPECT_DEFAULT(autoLaunch, false);
    EXPECT_DEFAULT(lowPowerModeEnabled, false);
    EXPECT_DEFAULT(overheatProtectionEnabled, true);
    EXPECT_DEFAULT(overheatThreshold, 38.0);
    EXPECT_DEFAULT(backgroundUpdateInterval, 5);
    EXPECT_DEFAULT(automaticallyCheckForUpdates, true);
    EXPECT_DEFAULT(updateCheckInterval, 86400);
    // The date has no default and stays empty until set.
    EXPECT_DEFAULT(lastUpdateCheckDate, std::nullopt);
#undef EXPECT_DEFAULT
}

// Each row: one stored object under one key, and what the store makes of it.
struct StoredCase {
    const char* key;
    PropertyValue stored;
    // Runs on a store built over the seeded file and returns true when the stored value was read
    // as the row expects.
    std::function<bool(const SettingsManager&)> holds;
};

TEST_F(SettingsOnDisk, StoredValuesAreReadByTheirKindAndWrongKindsGiveDefaults) {
    // A fixed date given as seconds since the reference date, used by the date row.
    auto when = fromSecondsSinceReferenceDate(790000000.0);
    // Builds an array property from strings.
    auto strings = [](std::vector<std::string> items) {
        platform::PropertyArray a;
        for (auto& s : items) a.push_back(PropertyValue::string(s));
        return PropertyValue::array(std::move(a));
    };
    // A value counts only in its expected kind. chargeLimit takes the integer 90 and the real
    // 75.0, but the string "90", the fraction 75.5 and the out-of-range 1e300 all give 80.
    // Booleans take integers (0 is false, 2 is true) but not the string "false". overheatThreshold
    // takes 40 but not 2^53 + 1, which a double cannot hold exactly.
    const std::vector<StoredCase> cases = {
        {"chargeLimit", PropertyValue::integer(90), [](auto& s) { return s.chargeLimit() == 90; }},
        {"chargeLimit", PropertyValue::string("90"), [](auto& s) { return s.chargeLimit() == 80; }},
        {"chargeLimit", PropertyValue::real(75.0), [](auto& s) { return s.chargeLimit() == 75; }},
        {"chargeLimit", PropertyValue::real(75.5), [](auto& s) { return s.chargeLimit() == 80; }},
        {"chargeLimit", PropertyValue::real(1e300), [](auto& s) { return s.chargeLimit() == 80; }},
        {"autoDischarge", PropertyValue::boolean(true), [](auto& s) { return s.autoDischargeEnabled(); }},
        {"autoDischargeEnabled", PropertyValue::boolean(true), [](auto& s) { return !s.autoDischargeEnabled(); }},
        {"showCycleCount", PropertyValue::integer(0), [](auto& s) { return !s.showCycleCount(); }},
        {"showCycleCount", PropertyValue::integer(2), [](auto& s) { return s.showCycleCount(); }},
        {"showCycleCount", PropertyValue::string("false"), [](auto& s) { return s.showCycleCount(); }},
        {"overheatThreshold", PropertyValue::integer(40), [](auto& s) { return s.overheatThreshold() == 40.0; }},
        {"overheatThreshold", PropertyValue::integer((1LL << 53) + 1),
         [](auto& s) { return s.overheatThreshold() == 38.0; }},
        {"overheatThreshold", PropertyValue::string("40"), [](auto& s) { return s.overheatThreshold() == 38.0; }},
        {"popoverStylePreset", PropertyValue::integer(1), [](auto& s) { return s.popoverStylePreset().empty(); }},
        {"menubarItemOrder", PropertyValue::array({PropertyValue::string("a"), PropertyValue::integer(1)}),
         [](auto& s) { return s.menubarItemOrder().empty(); }},
        {"popoverWidgetOrder", strings({}), [](auto& s) { return s.popoverWidgetOrder() == allKeys(); }},
        {"popoverWidgetOrder", strings({"ports", "clock"}),
         [](auto& s) { return s.popoverWidgetOrder() == std::vector<std::string>{"ports", "clock"}; }},
        {"appearance", PropertyValue::string("dark"), [](auto& s) { return s.appearance() == AppearanceMode::dark; }},
        {"appearance", PropertyValue::string("Dark"),
         [](auto& s) { return s.appearance() == AppearanceMode::system; }},
        {"appearance", PropertyValue::integer(2), [](auto& s) { return s.appearance() == AppearanceMode::system; }},
        {"appLanguage", PropertyValue::string("zh-Hans"),
         [](auto& s) { return s.appLanguage() == AppLanguage::chinese; }},
        {"appsEnergyThreshold", PropertyValue::string("high"),
         [](auto& s) { return s.appsEnergyThreshold() == EnergyUsageThreshold::high; }},
        {"displayOffWhenInactivePolicy", PropertyValue::string(""),
         [](auto& s) { return s.displayOffWhenInactivePolicy() == DisplayOffPolicy::mirrorMacOS; }},
        {"flipDockPositionOffset", PropertyValue::real(-12.5),
         [](auto& s) { return s.flipDockPositionOffset() == -12.5; }},
        {"lastUpdateCheckDate", PropertyValue::date(when), [when](auto& s) { return s.lastUpdateCheckDate() == when; }},
        {"lastUpdateCheckDate", PropertyValue::real(790000000.0),
         [](auto& s) { return !s.lastUpdateCheckDate().has_value(); }},
    };
    // The rows also show that autoDischargeEnabled is stored under "autoDischarge", so the longer
    // key is ignored. One wrong element rejects the whole menubarItemOrder array. An empty widget
    // order falls back to allKeys, while an unknown id such as "clock" is kept. Enum texts are
    // case-sensitive, and the date accepts only a date object.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " = " + describe(c.stored));
        // Wipes the root so each row starts from an empty domain that holds only its seeded key.
        std::filesystem::remove_all(root_.path());
        seed(c.key, c.stored);
        // No suite and no center, since reading needs neither.
        auto store = std::make_shared<SettingsManager>(
            std::make_shared<PlistUserDefaults>(kDomain, PlistUserDefaults::fileForDomain(kDomain)), nullptr, nullptr);
        EXPECT_TRUE(c.holds(*store));
    }
}

TEST_F(SettingsOnDisk, ConstructionRemovesTheOldMenuBarStyleAndWritesBackTheDate) {
    // An obsolete key, a date stored as text, and a valid value.
    seed("menuBarStyle", PropertyValue::string("compact"));
    seed("lastUpdateCheckDate", PropertyValue::string("yesterday"));
    seed("chargeLimit", PropertyValue::integer(70));
    auto s = makeStore();
    // The cleanup is already in the file once the store is built.
    auto disk = onDisk();
    EXPECT_FALSE(disk.contains("menuBarStyle"));
    EXPECT_FALSE(disk.contains("lastUpdateCheckDate"));  // not a date: absent, and its key removed
    EXPECT_EQ(disk.at("chargeLimit"), PropertyValue::integer(70));

    auto when = fromSecondsSinceReferenceDate(800000000.0);
    // Assigning persists the value as a date object, which a new store reads back.
    s->lastUpdateCheckDate = when;
    EXPECT_EQ(onDisk().at("lastUpdateCheckDate"), PropertyValue::date(when));
    EXPECT_EQ(makeStore()->lastUpdateCheckDate(), when);
}

TEST_F(SettingsWrites, AnAssignmentAnnouncesDeliversStoresThenPersistsEvenWhenUnchanged) {
    auto s = makeStore();
    // Starts the log empty so only this test's writes count.
    log_->clear();
    std::vector<std::string> events;
    // Records, at the announcement, whether the getter still returns true ("old") and how many
    // writes have happened.
    auto will = s->objectWillChange.connect([&] {
        events.push_back("will:" + std::string(s->showCycleCount() ? "old" : "new") + ":writes=" +
                         std::to_string(log_->size()));
    });
    // Records the delivered value next to what the getter returns at that moment.
    auto changes = s->showCycleCount.observeChanges([&](const bool& v) {
        events.push_back(std::string("deliver:") + (v ? "true" : "false") + ":holds=" +
                         (s->showCycleCount() ? "true" : "false") + ":writes=" + std::to_string(log_->size()));
    });
    s->showCycleCount = true;  // the value it already holds
    // Assigning the value already held still announces, delivers and writes once.
    EXPECT_EQ(events, (std::vector<std::string>{"will:old:writes=0", "deliver:true:holds=true:writes=0"}));
    EXPECT_EQ(*log_, std::vector<std::string>{"showCycleCount=true"});

    events.clear();
    s->showCycleCount = false;
    // Delivery gets false while the getter still returns true and no new write has happened: the
    // store updates after observers run and persists last.
    EXPECT_EQ(events, (std::vector<std::string>{"will:old:writes=1", "deliver:false:holds=true:writes=1"}));
    EXPECT_EQ(log_->back(), "showCycleCount=false");
}

TEST_F(SettingsWrites, TransientPropertiesAreNeverWritten) {
    auto s = makeStore();
    log_->clear();
    s->popoverEditMode = true;
    s->draggingPopoverWidget = std::string("ports");
    // Neither of these transient properties adds a line to the log.
    EXPECT_TRUE(log_->empty());
}

TEST_F(SettingsWrites, ThePreferencesResetLeavesAloneArePersistedUnderTheirKeys) {
    auto s = makeStore();
    log_->clear();
    // Thirteen preferences that resetToDefaults leaves alone, each written under its own key, with
    // enum and string values quoted.
    s->showAdapterCurrent = true;
    s->showAdapterVoltage = true;
    s->showAdapterPower = true;
    s->menuBarItemSpacing = 9;
    s->appsEnergyThreshold = EnergyUsageThreshold::low;
    s->showProcessesInHighUsage = true;
    s->showHighUsageInPopover = false;
    s->showSpecsInPopover = false;
    s->showHealthInPopover = true;
    s->showLevelGraphInPopover = true;
    s->popoverStylePreset = std::string("powerUser");
    s->popoverAnimationEnabled = false;
    s->autoCatchUpMissedTasks = false;
    const std::vector<std::string> written = {
        "showAdapterCurrent=true",      "showAdapterVoltage=true",       "showAdapterPower=true",
        "menuBarItemSpacing=9",         "appsEnergyThreshold=\"low\"",   "showProcessesInHighUsage=true",
        "showHighUsageInPopover=false", "showSpecsInPopover=false",      "showHealthInPopover=true",
        "showLevelGraphInPopover=true", "popoverStylePreset=\"powerUser\"", "popoverAnimationEnabled=false",
        "autoCatchUpMissedTasks=false",
    };
    EXPECT_EQ(*log_, written);

    // The reset writes none of them and they keep their values.
    s->draggingPopoverWidget = std::string("specs");
    log_->clear();
    s->resetToDefaults();
    for (const auto& line : *log_) {
        for (const auto& w : written) EXPECT_NE(line, w);
        // No line may even start with this key, whatever value follows it.
        EXPECT_NE(line.rfind("showAdapterCurrent", 0), 0u);
    }
    EXPECT_TRUE(s->showAdapterCurrent() && s->showAdapterVoltage() && s->showAdapterPower());
    EXPECT_EQ(s->menuBarItemSpacing(), 9);
    EXPECT_EQ(s->appsEnergyThreshold(), EnergyUsageThreshold::low);
    EXPECT_TRUE(s->showProcessesInHighUsage());
    EXPECT_FALSE(s->showHighUsageInPopover() || s->showSpecsInPopover());
    EXPECT_TRUE(s->showHealthInPopover() && s->showLevelGraphInPopover());
    EXPECT_EQ(s->popoverStylePreset(), "powerUser");
    EXPECT_FALSE(s->popoverAnimationEnabled() || s->autoCatchUpMissedTasks());
    EXPECT_EQ(s->draggingPopoverWidget(), "specs");
}

TEST_F(SettingsWrites, ResetAssignsInItsFixedOrderAndRunsTheMirror) {
    auto s = makeStore();
    // Gives the reset a transient to clear, which it clears without writing.
    s->popoverEditMode = true;
    int announced = 0;
    auto will = s->objectWillChange.connect([&] { ++announced; });
    int posted = 0;
    // Counts the notice posted when the percentage switch is assigned.
    auto note = center_->observe(SettingsManager::kShowPercentDidChange, main_, [&](const std::string&) { ++posted; });
    log_->clear();

    s->resetToDefaults();
    main_.runUntilIdle();

    // The reset assigns each persisted property in this order. The suite mirror comes right after
    // systemMenuBarShowsPercentage, and the empty date is a removal rather than a write. The 70
    // lines are 69 property assignments plus the mirror.
    const std::vector<std::string> expected = {
        "chargeLimit=80", "autoDischarge=false", "dischargeTarget=70", "sailingMode=false", "sailingRange=5",
        "showDockIcon=false", "appearance=\"system\"", "systemMenuBarShowsPercentage=false",
        "suite:ShowPercent=false", "useHardwareBatteryPercentage=true", "reduceTransparency=false",
        "magsafeLEDMode=\"normal\"", "appLanguage=\"system\"", "showPercentageInIcon=false",
        "lowPowerColorEnabled=true", "showMaxCapacity=true", "showMacOSCapacity=false", "showMacOSStatus=false",
        "showCycleCount=true", "showTemperature=true", "showTimeRemaining=true", "showCurrent=false",
        "showVoltage=false", "showPower=false", "showSystemLoad=false", "showAdapterInfo=false",
        "showChargeLimitStatus=true", "showSailingStatus=true", "showCalibrationStatus=true", "showSystemCheck=true",
        "menuItemSpacing=6.0", "updateInterval=5", "rightClickBehavior=\"openMenu\"", "menubarItemOrder=[]",
        "hideMenubarIcon=false", "completelyDisableSleep=false", "flipDockEnabled=false",
        "showDesktopPowerGraph=false", "disableSystemOptimisedCharging=false", "flipDockShowsPercentage=true",
        "flipDockPositionOffset=0.0", "flipDockShowOnLaunch=true", "autoLaunch=false", "lowPowerMode=false",
        "overheatProtection=true", "overheatThreshold=38.0", "backgroundUpdateInterval=5",
        "automaticallyCheckForUpdates=true", "updateCheckInterval=86400", "remove lastUpdateCheckDate",
        "acceptBetaUpdates=false", "accentColorChoice=\"system\"", "stopChargingOnAppQuit=true",
        "stopChargingWhenSleeping=false", "showWindowOnLaunch=false", "lockSettingsWhileSleepDisabled=false",
        "displayOffWhenInactivePolicy=\"mirrorMacOS\"", "lockScreenWhenClosed=false",
        "lowPowerModePolicy=\"alwaysOff\"", "highPowerModePolicy=\"alwaysOff\"", "backgroundDashboardRefresh=false",
        "magsafeIndicateChargeLimit=true", "magsafeBlinkOrangeOnDischarge=true", "popoverShowPowerMode=false",
        "popoverShowTempGraph=false", "popoverShowWattsGraph=false", "popoverShowCapacityGraph=false",
        "showPortsInPopover=false", "showPortsTechnicalDetails=false",
        "popoverWidgetOrder=[\"highUsage\",\"specs\",\"powerMode\",\"health\",\"ports\",\"levelGraph\","
        "\"tempGraph\",\"wattsGraph\",\"capacityGraph\"]",
    };
    EXPECT_EQ(*log_, expected);
    // The 69 logged assignments plus the unlogged popoverEditMode give 70 announcements; the
    // mirror's suite write adds none.
    EXPECT_EQ(announced, 70);
    EXPECT_FALSE(s->popoverEditMode());
    EXPECT_EQ(posted, 1);  // posted although "ShowPercent" was already false
}

TEST_F(SettingsWrites, ThePercentageSwitchIsMirroredIntoTheSystemSuiteAndAnnounced) {
    std::vector<std::string> notes;
    auto sub = center_->observe(SettingsManager::kShowPercentDidChange, main_,
                                [&](const std::string& n) { notes.push_back(n); });
    auto s = makeStore();
    log_->clear();
    // The app write comes first, then the suite write; the notice reaches the observer only when
    // main_ runs.
    s->systemMenuBarShowsPercentage = true;
    main_.runUntilIdle();
    EXPECT_EQ(*log_, (std::vector<std::string>{"systemMenuBarShowsPercentage=true", "suite:ShowPercent=true"}));
    // The notice uses the system battery menu's ShowPercentDidChange name.
    EXPECT_EQ(notes, std::vector<std::string>{"com.apple.menuextra.battery.ShowPercentDidChange"});

    // Without the system suite nothing is mirrored, but the notice still goes out.
    auto noSuite = makeStore(false);
    log_->clear();
    // Both stores post to the shared center, so the second store's notice is added to the first.
    noSuite->systemMenuBarShowsPercentage = false;
    main_.runUntilIdle();
    EXPECT_EQ(*log_, std::vector<std::string>{"systemMenuBarShowsPercentage=false"});
    EXPECT_EQ(notes.size(), 2u);
}

TEST_F(SettingsOnDisk, TheMirrorLandsInTheSystemDomainFile) {
    auto s = makeStore();
    s->systemMenuBarShowsPercentage = true;
    // A fresh reader of the suite's domain file finds the mirrored key, and the app domain keeps
    // its own key.
    EXPECT_EQ(onDisk(SettingsManager::kBatteryMenuSuite).at("ShowPercent"), PropertyValue::boolean(true));
    EXPECT_EQ(onDisk().at("systemMenuBarShowsPercentage"), PropertyValue::boolean(true));
}

TEST_F(SettingsOnDisk, ADamagedPreferencesFileGivesDefaultsAndIsKeptAside) {
    auto file = PlistUserDefaults::fileForDomain(kDomain);
    std::filesystem::create_directories(file.parent_path());
    // A truncated plist that cannot be parsed.
    std::ofstream(file) << "<plist><dict><key>chargeLimit</key><integer>70";
    LogCapture log;
    auto s = makeStore();
    EXPECT_EQ(s->chargeLimit(), 80);
    // The parse failure is logged under the [UserDefaults] tag.
    EXPECT_TRUE(log.contains("[UserDefaults]"));
    // After this write the damaged text sits in a .corrupt file beside the domain file, and the
    // domain file holds the new value.
    s->chargeLimit = 75;
    std::ifstream aside(file.string() + ".corrupt");
    std::string kept((std::istreambuf_iterator<char>(aside)), std::istreambuf_iterator<char>());
    EXPECT_EQ(kept, "<plist><dict><key>chargeLimit</key><integer>70");
    EXPECT_EQ(onDisk().at("chargeLimit"), PropertyValue::integer(75));
}

TEST_F(SettingsOnDisk, AppInstanceIsWeakAndSharedIsASeparateStoreOverTheSameDomain) {
    // No store is registered at the start.
    EXPECT_FALSE(SettingsManager::appInstance());
    auto delegateStore = makeStore();
    // The store is held only weakly, so it stays reachable only while the test owns it.
    SettingsManager::setAppInstance(delegateStore);
    EXPECT_EQ(SettingsManager::appInstance(), delegateStore);

    // shared() builds its store from the global provider and the default center, so both are set
    // first.
    platform::UserDefaults::setProvider(provider_);
    platform::DistributedNotificationCenter::setDefaultCenter(center_);
    auto shared = SettingsManager::shared();
    // Repeated calls return the same store, and that store is not the app instance.
    EXPECT_EQ(SettingsManager::shared(), shared);
    EXPECT_NE(shared, delegateStore);

    shared->highPowerModePolicy = LowPowerModePolicy::batteryOnly;
    EXPECT_EQ(onDisk().at("highPowerModePolicy"), PropertyValue::string("batteryOnly"));
    // A write through one store does not change the other store's in-memory value.
    EXPECT_EQ(delegateStore->highPowerModePolicy(), LowPowerModePolicy::alwaysOff);

    // Both write the same domain without losing each other's keys.
    delegateStore->chargeLimit = 60;
    auto disk = onDisk();
    EXPECT_EQ(disk.at("chargeLimit"), PropertyValue::integer(60));
    EXPECT_EQ(disk.at("highPowerModePolicy"), PropertyValue::string("batteryOnly"));

    // Dropping the test's only owner empties appInstance, showing that it held no ownership.
    delegateStore.reset();
    EXPECT_FALSE(SettingsManager::appInstance());
    // Clears the globals so that later tests start without them.
    platform::UserDefaults::setProvider(nullptr);
    platform::DistributedNotificationCenter::setDefaultCenter(nullptr);
}

}  // namespace
