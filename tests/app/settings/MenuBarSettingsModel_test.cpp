/*
 * Tests MenuBarSettingsModel in two layers. Its static calls take only a SettingsManager and a
 * BatteryStatus: selectedItems turns the display flags and the stored order into id/text segments,
 * and previewSpacing, clearAll and resetToDefaults are checked the same way. The MenuBarPageTest
 * fixture then builds a model instance over the settings, battery and engine of a
 * ChargeEngineTest, to check slider values and labels, the status chips and the drag state.
 */
#include "app/settings/MenuBarSettingsModel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "app/charge/ChargeServiceFixture.h"
#include "app/model/SettingsManager.h"

namespace kelvara::app {
namespace {

using Ids = std::vector<std::string>;

// Sets every flag the page shows, in one go. showMacOSStatus is a condition rather than an item,
// so switching it on adds no segment.
void allFlags(SettingsManager& s, bool on) {
    for (auto* p : {&s.showPercentageInIcon, &s.showMaxCapacity, &s.showCycleCount, &s.showTemperature,
                    &s.showTimeRemaining, &s.showCurrent, &s.showVoltage, &s.showPower, &s.showAdapterCurrent,
                    &s.showAdapterVoltage, &s.showAdapterPower, &s.showMacOSStatus}) {
        *p = on;
    }
}

// Each value shows one formatting rule. 72.5 gives "73%", 31.26 gives "31.3°", 135 minutes gives
// "2h15m" and -1234 amperage gives "1.23A", so the current's sign is dropped. 12.345 gives
// "12.35V" and -15.6 W gives "16W".
BatteryStatus sample() {
    BatteryStatus s;
    s.percentage = 72.5;
    s.healthPercentage = 91.5;
    s.cycleCount = 123;
    s.temperature = 31.26;
    s.isPluggedIn = false;
    s.timeToEmpty = 135;
    s.amperage = -1234;
    s.voltage = 12.345;
    s.power = -15.6;
    s.adapterCurrent = 3.25;
    s.adapterVoltage = 20.04;
    s.adapterWattage = 96;
    return s;
}

TEST(MenuBarSettingsModel, SelectedItemsTextsAndConditions) {
    SettingsManager settings(nullptr, nullptr, nullptr);
    allFlags(settings, true);
    const std::vector<MenubarSegment> all{
        {"percentage", "73%"},      {"maxCapacity", "容量 92%"},   {"cycles", "循环 123"},
        {"temp", "31.3°"},          {"time", "2h15m"},             {"current", "1.23A"},
        {"voltage", "12.35V"},      {"power", "16W"},              {"adapterCurrent", "3.25A"},
        {"adapterVoltage", "20.0V"}, {"adapterPower", "96W"},
    };
    // The stored order is empty, so all eleven items come out in the model's own order.
    EXPECT_EQ(MenuBarSettingsModel::selectedItems(settings, sample()), all);

    // Conditions that fail drop their item; adapter power and a zero current stay.
    BatteryStatus s = sample();
    // -0.5 shows as "-1%", not "-0%". A temperature of 0.5, a voltage of 0.1 and a zero or
    // negative adapter current or voltage each drop their item.
    s.percentage = -0.5;  // halves away from zero
    s.temperature = 0.5;
    s.voltage = 0.1;
    s.adapterCurrent = 0;
    s.adapterVoltage = -1;
    s.adapterWattage = 0;
    s.amperage = 0;
    // With live telemetry the power item reads batteryChargePower, so -7.6 gives "8W" and the
    // -15.6 in power is ignored.
    s.hasLivePowerTelemetry = true;
    s.batteryChargePower = -7.6;
    Ids ids;
    std::vector<std::string> texts;
    for (const auto& item : MenuBarSettingsModel::selectedItems(settings, s)) {
        ids.push_back(item.id);
        texts.push_back(item.text);
    }
    EXPECT_EQ(ids, (Ids{"percentage", "maxCapacity", "cycles", "time", "current", "power", "adapterPower"}));
    EXPECT_EQ(texts, (Ids{"-1%", "容量 92%", "循环 123", "2h15m", "0.00A", "8W", "0W"}));
}

// NaN and infinity both give the dash placeholder instead of dropping the item, and maxCapacity
// keeps its "容量 " prefix around it.
TEST(MenuBarSettingsModel, NonFiniteReadingsShowAPlaceholder) {
    SettingsManager settings(nullptr, nullptr, nullptr);
    allFlags(settings, false);
    for (auto* p : {&settings.showPercentageInIcon, &settings.showMaxCapacity, &settings.showTemperature,
                    &settings.showVoltage, &settings.showPower, &settings.showAdapterCurrent}) {
        *p = true;
    }
    BatteryStatus s = sample();
    const double inf = std::numeric_limits<double>::infinity();
    s.percentage = std::nan("");
    s.healthPercentage = inf;
    s.temperature = inf;
    s.voltage = inf;
    s.power = std::nan("");
    s.adapterCurrent = inf;
    const std::vector<MenubarSegment> expected{
        {"percentage", "—"}, {"maxCapacity", "容量 —"}, {"temp", "—"},
        {"voltage", "—"},    {"power", "—"},           {"adapterCurrent", "—"},
    };
    EXPECT_EQ(MenuBarSettingsModel::selectedItems(settings, s), expected);
}

TEST(MenuBarSettingsModel, NothingSelectedWithOnlyTheMacOSConditionOn) {
    SettingsManager settings(nullptr, nullptr, nullptr);
    allFlags(settings, false);
    settings.showMacOSStatus = true;
    EXPECT_TRUE(MenuBarSettingsModel::selectedItems(settings, sample()).empty());
}

// Ids in the stored order come first. Selected items it does not list follow in the model's own
// order, so "cycles" ends up last.
TEST(MenuBarSettingsModel, SelectedItemsFollowTheStoredOrder) {
    SettingsManager settings(nullptr, nullptr, nullptr);
    allFlags(settings, false);
    settings.showPercentageInIcon = true;
    settings.showCycleCount = true;
    settings.showTimeRemaining = true;
    settings.menubarItemOrder = Ids{"time", "percentage"};
    Ids ids;
    for (const auto& item : MenuBarSettingsModel::selectedItems(settings, sample())) ids.push_back(item.id);
    EXPECT_EQ(ids, (Ids{"time", "percentage", "cycles"}));
}

// Spacings below 3 are drawn with a gap of 2; from 3 up, the gap equals the spacing.
TEST(MenuBarSettingsModel, PreviewGapIsTheSpacingFromThreeOn) {
    const std::vector<std::pair<std::int64_t, double>> cases{{0, 2}, {1, 2}, {2, 2}, {3, 3}, {12, 12}};
    for (auto [spacing, gap] : cases) EXPECT_EQ(MenuBarSettingsModel::previewSpacing(spacing), gap) << spacing;
}

// Every value here is set away from its default, so the test can see which of them each call
// leaves alone.
TEST(MenuBarSettingsModel, PageResetAndClearSetTheirOwnValuesAndKeepTheOrder) {
    SettingsManager settings(nullptr, nullptr, nullptr);
    settings.menubarItemOrder = Ids{"cycles", "percentage"};
    settings.hideMenubarIcon = true;
    settings.updateInterval = 17;
    settings.menuBarItemSpacing = 11;
    allFlags(settings, true);

    // clearAll switches the display flags off and leaves the spacing as it was.
    MenuBarSettingsModel::clearAll(settings);
    EXPECT_FALSE(settings.showPercentageInIcon());
    EXPECT_TRUE(settings.lowPowerColorEnabled());          // untouched by clear
    EXPECT_TRUE(settings.useHardwareBatteryPercentage());  // untouched by clear
    EXPECT_EQ(settings.menuBarItemSpacing(), 11);

    // resetToDefaults turns percentage on and maxCapacity off and sets the spacing to 6. Neither
    // call touches the order, the hidden icon or the update interval.
    MenuBarSettingsModel::resetToDefaults(settings);
    EXPECT_TRUE(settings.showPercentageInIcon());
    EXPECT_FALSE(settings.lowPowerColorEnabled());
    EXPECT_FALSE(settings.useHardwareBatteryPercentage());
    EXPECT_FALSE(settings.showMaxCapacity());  // the page's reset, not the store's default
    EXPECT_EQ(settings.menuBarItemSpacing(), 6);

    EXPECT_EQ(settings.menubarItemOrder(), (Ids{"cycles", "percentage"}));
    EXPECT_TRUE(settings.hideMenubarIcon());
    EXPECT_EQ(settings.updateInterval(), 17);
}

// build() must run before the model is made, because the model holds the battery and the engine
// that build() creates.
struct MenuBarPageTest : testing::ChargeEngineTest {
    std::shared_ptr<SettingsManager> settings = std::make_shared<SettingsManager>(nullptr, nullptr, nullptr);
    std::unique_ptr<MenuBarSettingsModel> model;
    void SetUp() override {
        build();
        model = std::make_unique<MenuBarSettingsModel>(*settings, *battery, *engine);
    }
};

TEST_F(MenuBarPageTest, IntervalShowsAtLeastTwoAndWritesOnlyOnAMove) {
    struct Case {
        std::int64_t stored;
        double shown;
        std::string label;
    };
    // A stored interval below 2 is shown as 2. Reading the slider or the label never writes the
    // stored value back.
    for (const auto& c : std::vector<Case>{{1, 2, "2 秒"}, {0, 2, "2 秒"}, {45, 45, "45 秒"}, {7, 7, "7 秒"}}) {
        settings->updateInterval = c.stored;
        EXPECT_EQ(model->intervalSliderValue(), c.shown);
        EXPECT_EQ(model->intervalLabel(), c.label);
        EXPECT_EQ(settings->updateInterval(), c.stored);
    }
    // A slider move is rounded before it is stored: 2.5 is stored as 3, and 4.49 as 4.
    model->intervalSliderMoved(2.5);
    EXPECT_EQ(settings->updateInterval(), 3);
    model->spacingSliderMoved(4.49);
    EXPECT_EQ(settings->menuBarItemSpacing(), 4);
}

TEST_F(MenuBarPageTest, StatusChipsFollowTheEngine) {
    auto active = [&] {
        std::vector<bool> out;
        for (const auto& chip : model->statusChips()) out.push_back(chip.active);
        return out;
    };
    EXPECT_EQ(active(), (std::vector<bool>{false, false, false, false}));
    engine->calibrationPhase = CalibrationPhase::completed;
    // A temperature equal to the overheat threshold already counts as active, and with the other
    // three states set, all four chips turn on.
    publish(70, true, engine->overheatThreshold());  // temperature equal to the threshold
    engine->chargeLimit = 100;
    engine->isSailingModeEnabled = true;
    EXPECT_EQ(active(), (std::vector<bool>{true, true, true, true}));
}

// While "cycles" is dragged the border is at 0.6 and that chip at 0.4. Entering a drop target
// reorders at once, and dragEnded alone restores 0.1, 1.0 and no dragged id.
TEST_F(MenuBarPageTest, DragStateEndsWithTheDragWhereverItEnds) {
    allFlags(*settings, false);
    settings->showPercentageInIcon = true;
    settings->showCycleCount = true;
    model->dragStarted("cycles");
    EXPECT_EQ(model->previewBorderOpacity(), 0.6);
    EXPECT_EQ(model->chipOpacity("cycles"), 0.4);
    EXPECT_EQ(model->chipOpacity("percentage"), 1.0);
    model->dropDelegate("percentage").dropEntered({true, "cycles"});
    EXPECT_EQ(settings->menubarItemOrder(), (Ids{"cycles", "percentage"}));
    // Released outside every chip (or Esc, or refused): no drop ran.
    model->dragEnded();
    EXPECT_FALSE(model->draggingItemID());
    EXPECT_EQ(model->previewBorderOpacity(), 0.1);
    EXPECT_EQ(model->chipOpacity("cycles"), 1.0);
}

}  // namespace
}  // namespace kelvara::app
