/*
 * Checks BatteryPercentageBarModel without any widget. It covers the mapping from limit to x and
 * back from the pointer, the preview and commit callbacks of a drag, the fill width and percentage
 * text, the charge state with its colours and glyph, the accessibility and tooltip strings, and
 * the hit area. Each test builds a Recorder whose two callbacks log into one vector, feeds the
 * model an input through setInput, then queries it or drives it with pointer and accessibility
 * calls. Commits only reach the callback, so the model keeps the old limit until a test passes a
 * new input.
 */
#include "app/panel/BatteryPercentageBarModel.h"

#include <gtest/gtest.h>

#include <limits>

namespace kelvara::app {
namespace {

using Kind = BatteryPercentageBarModel::GlyphElement::Kind;

// Records every callback in order: "preview 81", "commit 81", "preview none".
struct Recorder {
    std::vector<std::string> calls;
    // The callbacks capture this, so a Recorder must stay where it was built; copying or moving it
    // would leave them writing into the old object's vector.
    BatteryPercentageBarModel model{
        [this](int v) { calls.push_back("commit " + std::to_string(v)); },
        [this](std::optional<int> v) { calls.push_back(v ? "preview " + std::to_string(*v) : "preview none"); }};
};

// Builds a plugged-in input from the given lower bound, committed limit and battery percentage;
// every other field keeps its default, so each state below comes from changing one field.
BatteryPercentageBarInput input(double lower = 80, int limit = 80, double percentage = 57.5) {
    BatteryPercentageBarInput in;
    in.status.percentage = percentage;
    in.status.isPluggedIn = true;
    in.chargeLimit = limit;
    in.lowerBound = lower;
    return in;
}

TEST(BatteryPercentageBarModelTest, PointerToLimitAtWidth206) {
    Recorder r;
    r.model.setInput(input(80));
    // The expected values fit x = 3 + limit/100 × (width − 6), with the limit held to 0…100: 80 at
    // width 206 gives 3 + 0.8 × 200 = 163, and the handle is centred on that same x.
    EXPECT_DOUBLE_EQ(BatteryPercentageBarModel::limitX(80, 206), 163);
    EXPECT_DOUBLE_EQ(r.model.handle(206).midX(), 163);
    struct Case {
        double lower;
        double x;
        int limit;
    };
    // The inverse mapping is rounded and held between the lower bound and 100. x 164 gives (164 −
    // 3)/200 × 100 = 80.5, read as 81. x 103 gives 50, which is raised to 80 when the bound is 80.
    // 500 and −50 land on 100 and on the bound, and NaN yields 80 here.
    for (const Case c : {Case{80, 164, 81}, Case{80, 103, 80}, Case{20, 103, 50}, Case{20, 500, 100},
                         Case{20, -50, 20}, Case{80, std::numeric_limits<double>::quiet_NaN(), 80}}) {
        r.model.setInput(input(c.lower));
        EXPECT_EQ(r.model.limitForPointer(c.x, 206), c.limit) << c.x;
    }
}

TEST(BatteryPercentageBarModelTest, DragPreviewsThenCommitsThenClearsThePreview) {
    Recorder r;
    r.model.setInput(input(80));
    // The first move stands for the press and already previews 81, while the committed limit in
    // the input keeps the marker at 163.
    r.model.pointerMoved(164, 206);  // press
    EXPECT_EQ(r.model.shownLimit(), 81);
    EXPECT_DOUBLE_EQ(BatteryPercentageBarModel::limitX(r.model.input().chargeLimit, 206), 163);  // marker stays
    // x 184 maps to 90.5, read as 91. Release commits that value and then clears the preview, and
    // shownLimit falls back to the input's 80 because the commit callback does not feed the input.
    r.model.pointerMoved(184, 206);
    r.model.pointerReleased(184, 206);
    EXPECT_EQ(r.calls, (std::vector<std::string>{"preview 81", "preview 91", "commit 91", "preview none"}));
    EXPECT_FALSE(r.model.draggingLimit());
    EXPECT_EQ(r.model.shownLimit(), 80);

    // A click without movement previews, commits the same value, then clears.
    Recorder click;
    click.model.setInput(input(80));
    click.model.pointerMoved(163, 206);
    click.model.pointerReleased(163, 206);
    EXPECT_EQ(click.calls, (std::vector<std::string>{"preview 80", "commit 80", "preview none"}));
}

TEST(BatteryPercentageBarModelTest, ScaleAndFill) {
    // Limits outside 0…100 are held at the track ends, 203 and 3, and a bar narrower than its
    // 6-point inset puts every limit at 3.
    EXPECT_DOUBLE_EQ(BatteryPercentageBarModel::limitX(120, 206), 203);
    EXPECT_DOUBLE_EQ(BatteryPercentageBarModel::limitX(-5, 206), 3);
    EXPECT_DOUBLE_EQ(BatteryPercentageBarModel::limitX(50, 4), 3);  // narrow bar

    Recorder r;
    struct Case {
        double percentage;
        const char* text;
        double fill;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Text rounds to a whole percent, so 57.5 reads 58% and −0.4 reads 0%, while −3 is written as
    // is. The fill is percentage/100 of the width held to 0…width, so 57.5 at 200 gives 115 and
    // 101 gives 200. NaN and infinity show a dash and no fill.
    for (const Case c : {Case{101, "101%", 200}, Case{0, "0%", 0}, Case{-3, "-3%", 0}, Case{57.5, "58%", 115},
                         Case{-0.4, "0%", 0}, Case{nan, "—", 0}, Case{inf, "—", 0}}) {
        r.model.setInput(input(80, 80, c.percentage));
        EXPECT_EQ(r.model.percentageText(), c.text) << c.percentage;
        EXPECT_DOUBLE_EQ(r.model.fillWidth(200), c.fill) << c.percentage;
    }
}

TEST(BatteryPercentageBarModelTest, StatesColoursAndGlyphs) {
    struct Case {
        const char* name;
        BatteryPercentageBarInput in;
        MenuBarChargeState state;
        ui::Color light;
        ui::Color dark;
        std::vector<Kind> kinds;
        std::string symbol;
        std::string text;
    };
    // With live telemetry, a charge power of 0.3 counts as paused and 0.6 as charging; each other
    // variant changes a single field of the default input.
    auto paused = input();
    paused.status.hasLivePowerTelemetry = true;
    paused.status.batteryChargePower = 0.3;
    auto charging = paused;
    charging.status.batteryChargePower = 0.6;
    auto discharging = input();
    discharging.isDischarging = true;
    auto supplying = input();
    supplying.status.isBatterySupplyingSystem = true;
    auto unplugged = input();
    unplugged.status.isPluggedIn = false;
    unplugged.status.isCharging = true;
    const Case cases[] = {
        {"paused", paused, MenuBarChargeState::paused, ui::Color::p3(0.22745, 0.52549, 1.0),
         ui::Color::p3(0.199, 0.455, 0.862), {Kind::plug, Kind::symbol}, "pause.fill", "充电已暂停"},
        {"charging by power", charging, MenuBarChargeState::charging, ui::Color::p3(0.396, 0.769, 0.4),
         ui::Color::p3(0.337, 0.659, 0.337), {Kind::plug, Kind::symbol}, "plus", "正在充电"},
        {"discharging", discharging, MenuBarChargeState::discharging, ui::Color::p3(0.93333, 0.62745, 0.22745),
         ui::Color::p3(0.83137, 0.55686, 0.2), {Kind::plug, Kind::bar}, "", "电池正在放电"},
        {"battery supplying", supplying, MenuBarChargeState::discharging, ui::Color::p3(0.93333, 0.62745, 0.22745),
         ui::Color::p3(0.83137, 0.55686, 0.2), {Kind::plug, Kind::bar}, "", "电池正在放电"},
        {"unplugged", unplugged, MenuBarChargeState::disconnected, ui::Color::white(0.57),
         ui::Color::p3(0.182, 0.186, 0.183), {Kind::bar}, "", "充电器已断开连接"},
    };
    for (const auto& c : cases) {
        Recorder r;
        auto in = c.in;
        r.model.setInput(in);
        EXPECT_EQ(r.model.chargeState(), c.state) << c.name;
        EXPECT_EQ(r.model.fillColor(), c.light) << c.name;
        const auto glyph = r.model.stateGlyph();
        std::vector<Kind> kinds;
        for (const auto& e : glyph.elements) kinds.push_back(e.kind);
        EXPECT_EQ(kinds, c.kinds) << c.name;
        // Only the plus and pause glyphs carry a symbol, always as the second element after the
        // plug.
        if (!c.symbol.empty()) {
            EXPECT_EQ(glyph.elements[1].symbol, c.symbol) << c.name;
        }
        EXPECT_EQ(glyph.text, c.text) << c.name;
        // The same input switched to the dark appearance must pick the second colour of the case.
        in.appearance = ui::Appearance::dark;
        r.model.setInput(in);
        EXPECT_EQ(r.model.fillColor(), c.dark) << c.name;
    }
    Recorder r;
    r.model.setInput(discharging);
    // The bar element is 9 wide beside the plug and 15 wide when it stands alone.
    EXPECT_EQ(r.model.stateGlyph().elements[1].size, (ui::Size{9, 3}));
    r.model.setInput(unplugged);
    EXPECT_EQ(r.model.stateGlyph().elements[0].size, (ui::Size{15, 3}));
}

TEST(BatteryPercentageBarModelTest, AccessibilityAndTooltip) {
    Recorder r;
    r.model.setInput(input(80, 80, 57.5));
    // The default input (plugged in, no live telemetry) reads as paused; these strings show 57 for
    // the 57.5 that percentageText shows as 58.
    EXPECT_EQ(r.model.accessibilityValue(), "80%；当前电量 57%；充电已暂停");
    EXPECT_EQ(r.model.tooltip(), "当前电量 57%，充电限制 80%。拖动后松开以设置限制");
    // During a drag the accessibility value follows the previewed 81, while the tooltip keeps the
    // committed 80.
    r.model.pointerMoved(164, 206);
    EXPECT_EQ(r.model.accessibilityValue(), "81%；当前电量 57%；充电已暂停");  // the shown limit
    EXPECT_EQ(r.model.tooltip(), "当前电量 57%，充电限制 80%。拖动后松开以设置限制");  // the committed one

    Recorder adjust;
    adjust.model.setInput(input(80, 80));
    // Steps are held to the lower bound and 100, and each one still commits: decrementing at the
    // bound 80 sends 80, incrementing at 100 sends 100, and 50 steps up to 51.
    adjust.model.accessibilityDecrement();
    adjust.model.setInput(input(80, 100));
    adjust.model.accessibilityIncrement();
    adjust.model.setInput(input(20.9, 50));
    adjust.model.accessibilityIncrement();
    EXPECT_EQ(adjust.calls, (std::vector<std::string>{"commit 80", "commit 100", "commit 51"}));

    r.model.setInput(input(80, 80, std::numeric_limits<double>::quiet_NaN()));
    EXPECT_EQ(r.model.tooltip(), "当前电量 —%，充电限制 80%。拖动后松开以设置限制");
}

TEST(BatteryPercentageBarModelTest, HitAreaIsTheBarGrownBySix) {
    Recorder r;
    r.model.setInput(input());
    // The expectations put the grown area's left edge at exactly −6 and the bar's top at 5.5, so a
    // point 6 above the top still hits.
    EXPECT_TRUE(r.model.hitTest(-6, 17, 206));
    EXPECT_FALSE(r.model.hitTest(-6.1, 17, 206));
    EXPECT_TRUE(r.model.hitTest(100, 5.5 - 6, 206));
    EXPECT_FALSE(r.model.hitTest(100, 35.6, 206));
}

}  // namespace
}  // namespace kelvara::app
