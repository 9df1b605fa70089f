/*
 * Tests SettingsManager's layout helpers against a RecordingDefaults store whose log shows exactly
 * which preferences each call writes: widget-order normalisation, per-widget switches, style
 * presets and menu-bar segment ordering. Each test clears the log right before the call under
 * test, so writes made during setup are not counted.
 */
#include <gtest/gtest.h>

#include "app/model/PopoverStylePreset.h"
#include "app/model/PopoverWidgetKey.h"
#include "app/model/SettingsManager.h"
#include "app/model/SettingsTestSupport.h"

using namespace kelvara;
using namespace kelvara::app;
using namespace kelvara::app::testing;

namespace {

// The store's tag is empty, so log lines are bare "key=value" strings; the fixture keeps the only
// other pointer to the log.
class SettingsLayout : public ::testing::Test {
protected:
    WriteLog log_ = std::make_shared<std::vector<std::string>>();
    SettingsManager s_{std::make_shared<RecordingDefaults>("", log_), nullptr, nullptr};
};

using Keys = std::vector<std::string>;

// Normalising drops unknown, empty and wrongly cased keys, keeps each known key at its first place
// and appends the missing known keys in allKeys() order. In the fourth row, "clock", "Ports" and
// "" are dropped, "ports" leads, and the rest follow in default order with ports skipped.
TEST_F(SettingsLayout, NormalisedWidgetOrderKeepsKnownKeysOnceAndAppendsTheRest) {
    struct Row {
        Keys stored;
        Keys normalised;
    };
    const Row rows[] = {
        {{}, allKeys()},
        {allKeys(), allKeys()},
        {{"ports", "health"},
         {"ports", "health", "highUsage", "specs", "powerMode", "levelGraph", "tempGraph", "wattsGraph",
          "capacityGraph"}},
        {{"clock", "ports", "Ports", ""},
         {"ports", "highUsage", "specs", "powerMode", "health", "levelGraph", "tempGraph", "wattsGraph",
          "capacityGraph"}},
        // A repeated key would be laid out twice: only its first place counts.
        {{"health", "ports", "health", "ports"},
         {"health", "ports", "highUsage", "specs", "powerMode", "levelGraph", "tempGraph", "wattsGraph",
          "capacityGraph"}},
    };
    for (const auto& r : rows) {
        s_.popoverWidgetOrder = r.stored;
        // The log is cleared after assigning the stored order, so an empty log afterwards shows
        // that normalising reads without writing back.
        log_->clear();
        EXPECT_EQ(s_.normalizedPopoverWidgetOrder(), r.normalised);
        EXPECT_EQ(s_.popoverWidgetOrder(), r.stored);  // the store is not changed
        EXPECT_TRUE(log_->empty());
    }
}

// Each widget key maps to its own preference, and the names are not uniform (show…InPopover and
// popoverShow…), so the table gives every key's exact name.
TEST_F(SettingsLayout, EachWidgetKeyDrivesItsOwnSwitch) {
    const std::pair<PopoverWidgetKey, const char*> switches[] = {
        {PopoverWidgetKey::highUsage, "showHighUsageInPopover"},
        {PopoverWidgetKey::specs, "showSpecsInPopover"},
        {PopoverWidgetKey::powerMode, "popoverShowPowerMode"},
        {PopoverWidgetKey::health, "showHealthInPopover"},
        {PopoverWidgetKey::ports, "showPortsInPopover"},
        {PopoverWidgetKey::levelGraph, "showLevelGraphInPopover"},
        {PopoverWidgetKey::tempGraph, "popoverShowTempGraph"},
        {PopoverWidgetKey::wattsGraph, "popoverShowWattsGraph"},
        {PopoverWidgetKey::capacityGraph, "popoverShowCapacityGraph"},
    };
    for (auto [key, preference] : switches) {
        SCOPED_TRACE(preference);
        for (bool on : {true, false}) {
            log_->clear();
            setEnabled(key, on, s_);
            EXPECT_EQ(isEnabled(key, s_), on);
            // Each call must write exactly one line, naming only that widget's preference.
            EXPECT_EQ(*log_, std::vector<std::string>{std::string(preference) + (on ? "=true" : "=false")});
        }
    }
    // Switching off a widget that is off still publishes and persists.
    int delivered = 0;
    // The subscription lives in sub until the end of the test; without it the handler would not
    // run and delivered would stay 0.
    auto sub = s_.showPortsInPopover.observeChanges([&](const bool&) { ++delivered; });
    log_->clear();
    setEnabled(PopoverWidgetKey::ports, false, s_);
    EXPECT_EQ(delivered, 1);
    EXPECT_EQ(*log_, std::vector<std::string>{"showPortsInPopover=false"});
}

// The four switches set here and the widget order lie outside what presets write. Their mixed
// values would show if any preset reset them.
TEST_F(SettingsLayout, PresetsSetFiveSwitchesAndRecordThemselves) {
    s_.popoverShowPowerMode = true;
    s_.popoverShowTempGraph = false;
    s_.popoverShowWattsGraph = true;
    s_.popoverShowCapacityGraph = false;
    s_.popoverWidgetOrder = Keys{"ports"};

    // Clearing here keeps the five setup writes out of the comparison; the preset writes five
    // switches in a fixed order and then its own name as a string.
    log_->clear();
    apply(PopoverStylePreset::powerUser, s_);
    EXPECT_EQ(*log_, (std::vector<std::string>{"showSpecsInPopover=true", "showHighUsageInPopover=true",
                                                "showHealthInPopover=true", "showPortsInPopover=true",
                                                "showLevelGraphInPopover=true", "popoverStylePreset=\"powerUser\""}));

    // healthFocused turns off specs, high usage, ports and the level graph but leaves health on.
    apply(PopoverStylePreset::healthFocused, s_);
    for (auto key : {PopoverWidgetKey::specs, PopoverWidgetKey::highUsage, PopoverWidgetKey::ports,
                     PopoverWidgetKey::levelGraph}) {
        EXPECT_FALSE(isEnabled(key, s_));
    }
    EXPECT_TRUE(isEnabled(PopoverWidgetKey::health, s_));
    EXPECT_EQ(s_.popoverStylePreset(), "healthFocused");

    apply(PopoverStylePreset::minimalist, s_);
    EXPECT_FALSE(isEnabled(PopoverWidgetKey::health, s_));
    EXPECT_EQ(s_.popoverStylePreset(), "minimalist");

    // Untouched by every preset.
    EXPECT_TRUE(s_.popoverShowPowerMode());
    EXPECT_FALSE(s_.popoverShowTempGraph());
    EXPECT_TRUE(s_.popoverShowWattsGraph());
    EXPECT_FALSE(s_.popoverShowCapacityGraph());
    EXPECT_EQ(s_.popoverWidgetOrder(), Keys{"ports"});
}

// The user's order puts the listed ids first, and segments it does not list keep the caller's
// order after them. For a repeated id, its last place counts, so {"a","b","a"} gives b, a, c, d;
// unknown ids are skipped.
TEST_F(SettingsLayout, MenuBarSegmentsFollowTheUsersOrderThenTheCallers) {
    auto ids = [](const std::vector<MenubarSegment>& segments) {
        Keys out;
        for (const auto& s : segments) out.push_back(s.id);
        return out;
    };
    const std::vector<MenubarSegment> input = {{"a", "A"}, {"b", "B"}, {"c", "C"}, {"d", "D"}};
    struct Row {
        Keys order;
        Keys result;
    };
    const Row rows[] = {
        {{}, {"a", "b", "c", "d"}},
        {{"b", "a"}, {"b", "a", "c", "d"}},
        {{"a", "b", "a"}, {"b", "a", "c", "d"}},  // a counts at its last place
        {{"d"}, {"d", "a", "b", "c"}},
        {{"x", "c", "y"}, {"c", "a", "b", "d"}},  // unknown ids do nothing
    };
    for (const auto& r : rows) {
        s_.menubarItemOrder = r.order;
        auto result = s_.orderedMenubarSegments(input);
        EXPECT_EQ(ids(result), r.result);
        // Each segment's text is its id in upper case, so this checks that segments move as whole
        // values and ids are not reassigned.
        for (const auto& seg : result) EXPECT_EQ(seg.text, std::string(1, static_cast<char>(seg.id[0] - 'a' + 'A')));
    }
    // Segments sharing an id keep their input order.
    s_.menubarItemOrder = Keys{"b"};
    // Both "b" segments move to the front together, in their input order, ahead of the two "a"
    // segments.
    auto dup = s_.orderedMenubarSegments({{"a", "1"}, {"b", "2"}, {"a", "3"}, {"b", "4"}});
    EXPECT_EQ(dup, (std::vector<MenubarSegment>{{"b", "2"}, {"b", "4"}, {"a", "1"}, {"a", "3"}}));
}

}  // namespace
