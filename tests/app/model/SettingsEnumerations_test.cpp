/*
 * Checks the text forms of the settings enumerations. Every case's raw text must parse back to
 * that case, and parsing must match the whole text exactly. The listing orders, the ids and the
 * energy thresholds are fixed.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "app/model/AccentColorChoice.h"
#include "app/model/AppLanguage.h"
#include "app/model/AppearanceMode.h"
#include "app/model/DisplayOffPolicy.h"
#include "app/model/EnergyUsageThreshold.h"
#include "app/model/LowPowerModePolicy.h"
#include "app/model/MagSafeLEDMode.h"
#include "app/model/PopoverStylePreset.h"
#include "app/model/PopoverWidgetKey.h"
#include "app/model/RightClickBehavior.h"

using namespace kelvara;
using namespace kelvara::app;

namespace {

// Every case's raw text parses back to that case, and nothing else does.
template <class E>
void expectRoundTrip(std::size_t count) {
    // Checks the case count first, so a missing or extra case fails before the round trip.
    auto cases = allCases<E>();
    ASSERT_EQ(cases.size(), count);
    for (auto c : cases) EXPECT_EQ(fromRawText<E>(rawText(c)), c) << rawText(c);
    // The empty text is not the raw text of any case.
    EXPECT_EQ(fromRawText<E>(""), std::nullopt);
}

TEST(SettingsEnumerations, RawTextsRoundTripAndTheEmptyTextNamesNoCase) {
    expectRoundTrip<AppearanceMode>(3);
    expectRoundTrip<MagSafeLEDMode>(3);
    expectRoundTrip<AppLanguage>(3);
    expectRoundTrip<RightClickBehavior>(3);
    expectRoundTrip<LowPowerModePolicy>(4);
    expectRoundTrip<DisplayOffPolicy>(2);
    expectRoundTrip<AccentColorChoice>(3);
    expectRoundTrip<PopoverStylePreset>(3);
    expectRoundTrip<PopoverWidgetKey>(9);
    expectRoundTrip<EnergyUsageThreshold>(3);
}

TEST(SettingsEnumerations, ParsingIsExactAndWholeText) {
    struct Row {
        std::string text;
        std::optional<AppLanguage> language;
        std::optional<LowPowerModePolicy> policy;
        std::optional<MagSafeLEDMode> light;
        std::optional<DisplayOffPolicy> display;
    };
    // Each row is tried against four enumerations at once, and "alwaysOff" and "alwaysOn" belong
    // to two of them. Matching is case-sensitive, trims no spaces and accepts no number. It uses
    // the string's full length, so the last row, "keepOn" followed by a NUL byte, is rejected.
    const Row rows[] = {
        {"en", AppLanguage::english, {}, {}, {}},
        {"english", {}, {}, {}, {}},
        {"zh-Hans", AppLanguage::chinese, {}, {}, {}},
        {"zh-hans", {}, {}, {}, {}},
        {"alwaysOff", {}, LowPowerModePolicy::alwaysOff, MagSafeLEDMode::alwaysOff, {}},
        {"AlwaysOff", {}, {}, {}, {}},
        {"alwaysoff", {}, {}, {}, {}},
        {"alwaysOFF", {}, {}, {}, {}},
        {" alwaysOff", {}, {}, {}, {}},
        {"alwaysOff ", {}, {}, {}, {}},
        {"always Off", {}, {}, {}, {}},
        {"alwaysOn", {}, LowPowerModePolicy::alwaysOn, MagSafeLEDMode::alwaysOn, {}},
        {"keepOn", {}, {}, {}, DisplayOffPolicy::keepOn},
        {"keepon", {}, {}, {}, {}},
        {"1", {}, {}, {}, {}},
        {std::string("keepOn\0", 7), {}, {}, {}, {}},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.text);
        EXPECT_EQ(fromRawText<AppLanguage>(r.text), r.language);
        EXPECT_EQ(fromRawText<LowPowerModePolicy>(r.text), r.policy);
        EXPECT_EQ(fromRawText<MagSafeLEDMode>(r.text), r.light);
        EXPECT_EQ(fromRawText<DisplayOffPolicy>(r.text), r.display);
    }
}

TEST(SettingsEnumerations, OrdersIdsAndThresholds) {
    // allKeys lists the popover widget ids in this order; SettingsManager's default
    // popoverWidgetOrder is the same list.
    EXPECT_EQ(allKeys(), (std::vector<std::string>{"highUsage", "specs", "powerMode", "health", "ports", "levelGraph",
                                                   "tempGraph", "wattsGraph", "capacityGraph"}));
    EXPECT_EQ(allCases<LowPowerModePolicy>(),
              (std::vector<LowPowerModePolicy>{LowPowerModePolicy::alwaysOff, LowPowerModePolicy::alwaysOn,
                                               LowPowerModePolicy::batteryOnly, LowPowerModePolicy::adapterOnly}));
    // id gives the raw text, so Chinese is stored as "zh-Hans".
    EXPECT_EQ(kelvara::id(AppLanguage::chinese), "zh-Hans");
    EXPECT_EQ(kelvara::id(EnergyUsageThreshold::low), "low");
    // EXPECT_DOUBLE_EQ allows for 0.2 not being exact in binary; the minimum rises from low to
    // high.
    EXPECT_DOUBLE_EQ(minimumWatts(EnergyUsageThreshold::low), 0.2);
    EXPECT_DOUBLE_EQ(minimumWatts(EnergyUsageThreshold::medium), 1.0);
    EXPECT_DOUBLE_EQ(minimumWatts(EnergyUsageThreshold::high), 3.0);
}

}  // namespace
