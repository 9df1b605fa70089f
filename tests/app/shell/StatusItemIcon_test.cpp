/*
 * Checks the icon cache key built by StatusItemIconState::make and the size-bounded
 * StatusItemIconCache. The key joins the glyph name, the percentage as a whole number, four status
 * flags and a final flag taken from make's fourth argument. Equal keys mean an equal icon, so the
 * key must carry every input that changes the drawing.
 */
#include "app/shell/StatusItemIcon.h"

#include <gtest/gtest.h>

#include "base/Format.h"

namespace kelvara::app {
namespace {

// An empty subclass gives distinct image objects to insert. find() results are compared by pointer
// identity.
class Image : public StatusItemImage {};

// 79.6 rounds to 80. Charging sets the first flag, and the last flag echoes make's fourth
// argument.
TEST(StatusItemIconState, KeyNamesRoundedLevelAndEveryFlag) {
    BatteryStatus s;
    s.percentage = 79.6;
    s.isCharging = true;
    EXPECT_EQ(StatusItemIconState::make(s, ChargeMode::normal, true, true).cacheKey,
              "glyph_iOS_80_true_false_false_false_true");
}

// Charge power counts as charging only above 0.5 W and only with live telemetry. In limited mode,
// an adapter voltage above 5 V counts as plugged-in idle, while exactly 5 V does not. Low power
// needs the colour setting, and charging takes precedence over it. Discharging mode while plugged
// in sets both the idle and the discharging flags.
TEST(StatusItemIconState, FlagTable) {
    struct Case {
        const char* name;
        BatteryStatus status;
        ChargeMode mode;
        bool lowPowerColor;
        const char* flags;  // charging, pluggedIdle, lowPower, discharging
    };
    auto st = [](double pct, auto&& edit) {
        BatteryStatus s;
        s.percentage = pct;
        edit(s);
        return s;
    };
    const Case cases[] = {
        {"live charge power over 0.5 W charges", st(50, [](BatteryStatus& s) {
             s.hasLivePowerTelemetry = true;
             s.batteryChargePower = 0.6;
         }), ChargeMode::normal, true, "true_false_false_false"},
        {"live charge power without the live flag does not", st(50, [](BatteryStatus& s) {
             s.batteryChargePower = 0.6;
         }), ChargeMode::normal, true, "false_false_false_false"},
        {"plugged in, not charging", st(50, [](BatteryStatus& s) { s.isPluggedIn = true; }), ChargeMode::normal, true,
         "false_true_false_false"},
        {"limited with adapter voltage", st(50, [](BatteryStatus& s) { s.adapterInputVoltage = 5.1; }),
         ChargeMode::limited, true, "false_true_false_false"},
        {"limited at 5 V exactly", st(50, [](BatteryStatus& s) { s.adapterInputVoltage = 5; }), ChargeMode::limited,
         true, "false_false_false_false"},
        {"low at 20 %", st(20, [](BatteryStatus&) {}), ChargeMode::normal, true, "false_false_true_false"},
        {"low colour off", st(20, [](BatteryStatus&) {}), ChargeMode::normal, false, "false_false_false_false"},
        {"low but charging", st(10, [](BatteryStatus& s) { s.isCharging = true; }), ChargeMode::normal, true,
         "true_false_false_false"},
        {"discharging mode", st(90, [](BatteryStatus& s) { s.isPluggedIn = true; }), ChargeMode::discharging, true,
         "false_true_false_true"},
    };
    for (const Case& c : cases) {
        const auto state = StatusItemIconState::make(c.status, c.mode, c.lowPowerColor, false);
        // Truncating gives the rounded level here only because every percentage in the table is
        // whole.
        const long long level = static_cast<long long>(c.status.percentage);
        EXPECT_EQ(state.cacheKey, format("glyph_iOS_%lld_%s_false", level, c.flags)) << c.name;
    }
}

// The cache is already full at 20 when the insert comes, so the ten oldest entries by insertion
// (k0 to k9) go first and the new one follows: 20 − 10 + 1 = 11.
TEST(StatusItemIconCache, FullCacheDropsTheTenOldestBeforeInserting) {
    StatusItemIconCache cache;
    for (int i = 0; i < 20; ++i) cache.insert("k" + std::to_string(i), std::make_shared<Image>());
    EXPECT_EQ(cache.size(), 20u);
    auto fresh = std::make_shared<Image>();
    cache.insert("new", fresh);
    EXPECT_EQ(cache.size(), 11u);
    EXPECT_FALSE(cache.contains("k0"));
    EXPECT_FALSE(cache.contains("k9"));
    EXPECT_TRUE(cache.contains("k10"));
    EXPECT_TRUE(cache.contains("k19"));
    EXPECT_EQ(cache.find("new"), fresh);
}

// Eviction runs only when 20 entries are already held, so the 20th insert keeps them all.
TEST(StatusItemIconCache, NineteenEntriesTakeOneMoreWithoutEviction) {
    StatusItemIconCache cache;
    for (int i = 0; i < 19; ++i) cache.insert("k" + std::to_string(i), std::make_shared<Image>());
    cache.insert("new", std::make_shared<Image>());
    EXPECT_EQ(cache.size(), 20u);
    EXPECT_TRUE(cache.contains("k0"));
}

}  // namespace
}  // namespace kelvara::app
