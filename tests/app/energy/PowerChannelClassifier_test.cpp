/*
 * Tests the static classifier that maps channel evidence (id, name, unit, watts, delta status) to
 * readings with a category, die prefix, normalized name, state, selection note and an included
 * flag, plus the JSON codec for those readings. When a category offers both a root channel and its
 * parts, the root alone is included, so a category sum counts each source once; without a root,
 * selected parts are used. PowerChannelClassifier::watts adds up the readings the classifier
 * included for the categories it is given. Test cases build evidence through fresh() and look
 * readings up by name, because classify can reorder its input.
 */
#include "app/energy/PowerChannelClassifier.h"

#include <gtest/gtest.h>

#include "app/energy/PowerChannelReadingCodec.h"

namespace kelvara::app {
namespace {

using C = PowerChannelCategory;
using S = PowerChannelState;

// Evidence in mJ with status advancedUnvalidated, 1 W by default, and an id of "Energy Model||"
// plus the name unless an id is given.
PowerChannelEvidence fresh(const std::string& name, double watts = 1.0, std::string id = {}) {
    return {id.empty() ? "Energy Model||" + name : id, name, "mJ", watts, "advancedUnvalidated"};
}

// On a miss the failure is recorded and a static empty reading is returned, so the caller gets a
// valid reference and the test goes on.
const PowerChannelReading& byName(const std::vector<PowerChannelReading>& readings, const std::string& name) {
    for (const auto& r : readings) {
        if (r.name == name) return r;
    }
    ADD_FAILURE() << "no reading " << name;
    static PowerChannelReading none;
    return none;
}

TEST(PowerChannelClassifierTest, CategoriesAndDiePrefixes) {
    struct Case {
        const char* name;
        C category;
    };
    // Category is decided by name regardless of case, and a die prefix such as "die0_" or "D1:" is
    // ignored; some exact names matter, as VDEC is media while VDEC0 is unknown, and "D-1 GPU" is
    // not read as a die prefix.
    for (auto c : {Case{"CPU ENERGY", C::cpu}, Case{"ecpu", C::cpu}, Case{"PACC_CLUSTER", C::cpu},
                   Case{"GPU0", C::gpu}, Case{"ANE", C::ane}, Case{"DCS", C::memory}, Case{"AMCC", C::memory},
                   Case{"DISPEXT", C::display}, Case{"PCIe Port0", C::peripheral}, Case{"APCIEC", C::peripheral},
                   Case{"VDEC", C::media}, Case{"VDEC0", C::unknown}, Case{"SOC_AON", C::system},
                   Case{"WLAN", C::network}, Case{"Speaker", C::audio}, Case{"ANS2", C::storage},
                   Case{"NAND", C::storage}, Case{"die0_cpu energy", C::cpu}, Case{"D1:GPU", C::gpu},
                   Case{"DISP", C::display}, Case{"D-1 GPU", C::unknown}, Case{"Fan", C::unknown}}) {
        EXPECT_EQ(PowerChannelClassifier::category(c.name), c.category) << c.name;
    }
    // The die prefix is kept upper-cased in die, and the rest, upper-cased, becomes normalized; a
    // name without a prefix has an empty die.
    auto r = PowerChannelClassifier::classify({fresh("die0_cpu energy"), fresh("D1:GPU"), fresh("DISP")});
    EXPECT_EQ(byName(r, "die0_cpu energy").die, "DIE0");
    EXPECT_EQ(byName(r, "die0_cpu energy").normalized, "CPU ENERGY");
    EXPECT_EQ(byName(r, "D1:GPU").die, "D1");
    EXPECT_EQ(byName(r, "D1:GPU").normalized, "GPU");
    EXPECT_EQ(byName(r, "DISP").die, "");
}

TEST(PowerChannelClassifierTest, CpuRootAndFallback) {
    // With the CPU ENERGY root present, only it counts: 5 W, not 5 + 1 + 3.
    auto r = PowerChannelClassifier::classify({fresh("CPU ENERGY", 5), fresh("ECPU", 1), fresh("PCPU", 3)});
    EXPECT_TRUE(byName(r, "CPU ENERGY").included);
    EXPECT_EQ(byName(r, "CPU ENERGY").selectionNote, "采用根通道，系统能量模型差分");
    EXPECT_FALSE(byName(r, "ECPU").included);
    EXPECT_EQ(byName(r, "ECPU").selectionNote, "子项或重叠候选，不重复累加");
    EXPECT_DOUBLE_EQ(PowerChannelClassifier::watts(r, {C::cpu}), 5);

    // Without a root, ECPU and PCPU are both used, giving 1 + 3 = 4 W, while ECPU0 is left out.
    r = PowerChannelClassifier::classify({fresh("ECPU", 1), fresh("PCPU", 3), fresh("ECPU0", 0.5)});
    EXPECT_TRUE(byName(r, "ECPU").included);
    EXPECT_TRUE(byName(r, "PCPU").included);
    EXPECT_FALSE(byName(r, "ECPU0").included);
    EXPECT_DOUBLE_EQ(PowerChannelClassifier::watts(r, {C::cpu}), 4);
}

TEST(PowerChannelClassifierTest, GpuRootsAndDies) {
    // GPU ENERGY wins over GPU, and a lone GPU0 is never included, so the GPU sum stays 0.
    auto r = PowerChannelClassifier::classify({fresh("GPU ENERGY", 2), fresh("GPU", 1)});
    EXPECT_TRUE(byName(r, "GPU ENERGY").included);
    EXPECT_FALSE(byName(r, "GPU").included);
    r = PowerChannelClassifier::classify({fresh("GPU0", 2)});
    EXPECT_FALSE(byName(r, "GPU0").included);
    EXPECT_EQ(PowerChannelClassifier::watts(r, {C::gpu}), 0);

    // Roots on different dies are both included: 2 + 3 = 5 W.
    r = PowerChannelClassifier::classify({fresh("DIE0_CPU ENERGY", 2), fresh("DIE1_CPU ENERGY", 3)});
    EXPECT_TRUE(byName(r, "DIE0_CPU ENERGY").included);
    EXPECT_TRUE(byName(r, "DIE1_CPU ENERGY").included);
    EXPECT_DOUBLE_EQ(PowerChannelClassifier::watts(r, {C::cpu}), 5);
}

TEST(PowerChannelClassifierTest, DuplicatesCarryTheirPositionAndNoWatts) {
    // Both items sharing the id "dup" are moved after the unique ones and renamed with their input
    // position (2 and 5), marked invalid and stripped of watts, so the CPU sum is 0 despite their
    // 4 W each.
    auto r = PowerChannelClassifier::classify({fresh("A"), fresh("B"), fresh("CPU ENERGY", 4, "dup"), fresh("C"),
                                               fresh("D"), fresh("CPU ENERGY", 4, "dup")});
    std::vector<std::string> ids;
    for (const auto& x : r) ids.push_back(x.id);
    EXPECT_EQ(ids, (std::vector<std::string>{"Energy Model||A", "Energy Model||B", "Energy Model||C",
                                             "Energy Model||D", "dup|duplicate2", "dup|duplicate5"}));
    for (int i : {4, 5}) {
        EXPECT_EQ(r[i].state, S::invalid);
        EXPECT_FALSE(r[i].watts);
    }
    EXPECT_EQ(PowerChannelClassifier::watts(r, {C::cpu}), 0);
}

TEST(PowerChannelClassifierTest, StatesFromDeltaStatus) {
    struct Case {
        const char* status;
        std::optional<double> watts;
        S state;
    };
    // An advanced delta is fresh only for a finite value above zero up to 1000 W: 0, 1000.5,
    // infinity and a missing value are all invalid.
    for (auto c : {Case{"advancedUnvalidated", 0.0, S::invalid}, Case{"advancedUnvalidated", 1000.0, S::fresh},
                   Case{"advancedUnvalidated", 1000.5, S::invalid}, Case{"advancedUnvalidated", std::nullopt, S::invalid},
                   Case{"advancedUnvalidated", std::numeric_limits<double>::infinity(), S::invalid},
                   Case{"noChangeUnvalidated", 0.0, S::noChange}, Case{"counterReset", std::nullopt, S::reset},
                   Case{"clockOrGapReset", std::nullopt, S::reset}, Case{"unknownUnit", std::nullopt, S::unsupported},
                   Case{"unsupportedFormat", std::nullopt, S::unsupported}, Case{"baseline", std::nullopt, S::baseline},
                   Case{"identityAmbiguous", std::nullopt, S::invalid}}) {
        auto r = PowerChannelClassifier::classify({{"x", "CPU ENERGY", "mJ", c.watts, c.status}});
        EXPECT_EQ(r[0].state, c.state) << c.status << " " << c.watts.value_or(-1);
        // Watts survive classification only in the fresh state.
        EXPECT_EQ(r[0].watts.has_value(), c.state == S::fresh);
    }
}

TEST(PowerChannelClassifierTest, DisplayAndPeripheralSelection) {
    auto r = PowerChannelClassifier::classify(
        {fresh("DISPEXT", 1), fresh("DISP0", 1), fresh("PCIE PORT0", 2), fresh("APCIEC", 3), fresh("VDEC", 1)});
    EXPECT_TRUE(byName(r, "DISPEXT").included);
    EXPECT_EQ(byName(r, "DISPEXT").selectionNote, "主机显示控制器，不是某块屏幕的独立功率");
    EXPECT_FALSE(byName(r, "DISP0").included);
    EXPECT_EQ(byName(r, "DISP0").selectionNote, "仅分类，测量范围尚未确认");
    EXPECT_TRUE(byName(r, "PCIE PORT0").included);
    EXPECT_EQ(byName(r, "PCIE PORT0").selectionNote, "主机控制器域，非外设电表");
    EXPECT_FALSE(byName(r, "APCIEC").included);
    EXPECT_EQ(byName(r, "APCIEC").selectionNote, "可能与PCIe根通道重叠，不重复累加");
    EXPECT_FALSE(byName(r, "VDEC").included);
    EXPECT_DOUBLE_EQ(PowerChannelClassifier::watts(r, {C::peripheral}), 2);
    EXPECT_DOUBLE_EQ(PowerChannelClassifier::watts(r, {C::display}), 1);

    // APCIEC alone on its die, beside a port on another die.
    r = PowerChannelClassifier::classify({fresh("APCIEC", 3), fresh("DIE1_PCIE PORT0", 1)});
    // APCIEC is included when the only PCIe port is on another die; an empty reading list sums to
    // 0.
    EXPECT_TRUE(byName(r, "APCIEC").included);
    EXPECT_EQ(PowerChannelClassifier::watts({}, {C::cpu, C::display}), 0);
}

TEST(PowerChannelClassifierTest, ReadingJsonRoundTrip) {
    auto readings = PowerChannelClassifier::classify({fresh("CPU ENERGY", 2.5), {"b", "GPU", "nJ", {}, "baseline"}});
    for (const auto& r : readings) {
        auto json = encodePowerChannelReading(r);
        EXPECT_EQ(json.contains("watts"), r.watts.has_value());
        // An encoded reading has 9 keys, plus one for watts when present, and decodes back to an
        // equal reading.
        EXPECT_EQ(json.size(), r.watts ? 10u : 9u);
        EXPECT_EQ(decodePowerChannelReading(nlohmann::json::parse(json.dump())), r);
    }
    auto json = nlohmann::json::parse(encodePowerChannelReading(readings[0]).dump());
    auto missing = json;
    missing.erase("die");
    // Decoding fails on a missing key, an unknown state string or a category string the codec does
    // not accept.
    EXPECT_FALSE(decodePowerChannelReading(missing));
    auto unknownState = json;
    unknownState["state"] = "stale";
    EXPECT_FALSE(decodePowerChannelReading(unknownState));
    auto unknownCategory = json;
    unknownCategory["category"] = "CPU";
    EXPECT_FALSE(decodePowerChannelReading(unknownCategory));
}

}  // namespace
}  // namespace kelvara::app
