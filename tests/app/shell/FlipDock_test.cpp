/*
 * Tests the battery pill: its pure placement and content rules, and a gesture recogniser that
 * turns press, move and release into click, long press and pan. It also tests the controller
 * joining them, where a long press enters edit mode, drags move the panel only in edit mode, and
 * every release reports the offset. Time passes only through ManualExecutor::advance, so long
 * presses and the close animation happen only when a test advances it.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <cmath>

#include "app/shell/FlipDockController.h"
#include "app/shell/FlipDockGestures.h"
#include "app/shell/FlipDockModel.h"
#include "base/ManualExecutor.h"
#include "support/OffscreenApplication.h"

namespace kelvara::app {
namespace {

// The screen starts at y 25 and is 1512 by 920.
constexpr ui::Rect kScreen{0, 25, 1512, 920};

TEST(FlipDockModelTest, PlacementIsCentredAboveTheBottomAndClamped) {
    // Centred means x = (1512 - 80) / 2 = 716, and y 109 lies 84 above the screen's y of 25. The
    // offset limit of 696 leaves 20 points at each side, since 716 + 696 + 80 = 1492.
    EXPECT_EQ(FlipDockModel::panelFrame(kScreen, 0), (ui::Rect{716, 109, 80, 36}));
    EXPECT_EQ(FlipDockModel::dragOffset(0, 1000, kScreen), 696);
    EXPECT_EQ(FlipDockModel::dragOffset(0, -1000, kScreen), -696);
    // A stored offset is clamped where it is placed, not only while dragging.
    EXPECT_EQ(FlipDockModel::panelFrame(kScreen, 5000).x, 716 + 696);
    // Non-finite stored offsets are placed as if they were 0.
    EXPECT_EQ(FlipDockModel::panelFrame(kScreen, NAN).x, 716);
    EXPECT_EQ(FlipDockModel::panelFrame(kScreen, INFINITY).x, 716);
    // A screen too narrow for any offset keeps the pill centred.
    const ui::Rect narrow{0, 0, 100, 300};
    // Centring 80 in 100 gives x 10, a gap smaller than the 20-point side margin. So the limit is
    // 0 and an offset of 30 still gives x 10.
    EXPECT_EQ(FlipDockModel::offsetLimit(narrow), 0);
    EXPECT_EQ(FlipDockModel::panelFrame(narrow, 30).x, 10);
}

TEST(FlipDockModelTest, SymbolTintAndTextFollowTheLevel) {
    struct Case {
        double level;
        bool charging;
        const char* symbol;
        std::optional<FlipDockTint> tint;
        const char* text;
    };
    // Symbols step by level: up to 25 is battery.25, 50 is battery.50, exactly 75 is battery.75,
    // and 75.4 is battery.100 while its text rounds to 75%. The tint is red at 20, orange at 25
    // and 50, and green at 75. Charging at 10 shows the bolt in green. NaN gives battery.75, no
    // tint and a dash.
    const Case table[] = {
        {25, false, "battery.25", FlipDockTint::orange, "25%"},
        {20, false, "battery.25", FlipDockTint::red, "20%"},
        {50, false, "battery.50", FlipDockTint::orange, "50%"},
        {75.4, false, "battery.100", FlipDockTint::green, "75%"},
        {75, false, "battery.75", FlipDockTint::green, "75%"},
        {10, true, "battery.100.bolt", FlipDockTint::green, "10%"},
        {NAN, false, "battery.75", std::nullopt, "—"},
        {NAN, true, "battery.75", std::nullopt, "—"},
    };
    for (const auto& c : table) {
        // The last argument decides whether the percentage shows. With false, only textHidden
        // changes, and the symbol and tint stay as they were.
        const auto content = FlipDockModel::content(c.level, c.charging, true);
        EXPECT_EQ(content.symbol, c.symbol) << c.level;
        EXPECT_EQ(content.tint, c.tint) << c.level;
        EXPECT_EQ(content.text, c.text) << c.level;
        EXPECT_FALSE(content.textHidden);
    }
    const auto hidden = FlipDockModel::content(20, false, false);
    EXPECT_TRUE(hidden.textHidden);
    EXPECT_EQ(hidden.symbol, "battery.25");
    EXPECT_EQ(hidden.tint, FlipDockTint::red);
}

// A release after 0.5 s is a click. A 1 s hold fires the long press, and its release adds no
// click. A 2-point move stays under the pan threshold. The move to 30 reports began and changed,
// both 20, as x distance from the press. The release reports ended at 30, and the 2 s wait inside
// a pan fires no long press.
TEST(FlipDockGesturesTest, PressesBecomeLongPressesClicksAndPans) {
    ManualExecutor main;
    FlipDockGestures gestures(main);
    std::vector<std::string> seen;
    gestures.onLongPress = [&] { seen.push_back("long"); };
    gestures.onClick = [&] { seen.push_back("click"); };
    gestures.onPan = [&](PanState state, ui::Point t) {
        seen.push_back(state == PanState::began ? "began" : state == PanState::changed ? "changed" : "ended");
        seen.back() += " " + std::to_string(static_cast<int>(t.x));
    };
    gestures.pressed({10, 10});
    main.advance(seconds(0.5));
    gestures.released({10, 10});
    EXPECT_EQ(seen, std::vector<std::string>{"click"});

    seen.clear();
    gestures.pressed({10, 10});
    main.advance(seconds(1.0));
    gestures.released({10, 10});  // ends the long press: no click
    EXPECT_EQ(seen, std::vector<std::string>{"long"});

    seen.clear();
    gestures.pressed({10, 10});
    gestures.moved({12, 10});  // within the threshold
    gestures.moved({30, 14});
    main.advance(seconds(2));
    gestures.released({40, 14});
    EXPECT_EQ(seen, (std::vector<std::string>{"began 20", "changed 20", "ended 30"}));
}

class FlipDockControllerTest : public ::testing::Test {
protected:
    void SetUp() override { test_support::ensureOffscreenApplication(); }
    ManualExecutor main_;
    FlipDockController dock_{main_, [] { return std::optional<ui::Rect>(kScreen); }};
};

TEST_F(FlipDockControllerTest, DraggingWorksOnlyInEditModeAndAlwaysReports) {
    std::vector<double> reported;
    dock_.onPositionChanged = [&](double offset) { reported.push_back(offset); };
    dock_.show();
    ASSERT_TRUE(dock_.panel());
    EXPECT_EQ(dock_.panelFrame(), (ui::Rect{716, 109, 80, 36}));
    auto& gestures = dock_.contentView()->gestures();

    // Outside edit mode the drag does not move the dock, yet the release still reports offset 0.
    gestures.pressed({40, 18});
    gestures.moved({240, 18});
    gestures.released({240, 18});
    EXPECT_EQ(dock_.positionOffset, 0);
    EXPECT_EQ(reported, std::vector<double>{0});

    // A 1 s hold enters edit mode, and the release that ends that hold keeps it.
    gestures.pressed({40, 18});
    main_.advance(seconds(1));
    EXPECT_TRUE(dock_.isInEditMode());
    gestures.released({40, 18});
    EXPECT_TRUE(dock_.isInEditMode());  // its own release does not leave it
    gestures.pressed({40, 18});
    // The 1000-point drag is clamped to 696, which is stored, reported and placed.
    gestures.moved({1040, 30});
    EXPECT_TRUE(dock_.isDragging());
    gestures.released({1040, 30});
    EXPECT_EQ(dock_.positionOffset, 696);
    EXPECT_EQ(reported.back(), 696);
    EXPECT_EQ(dock_.panelFrame().x, 716 + 696);

    // A plain click while in edit mode leaves it.
    gestures.pressed({40, 18});
    gestures.released({40, 18});
    EXPECT_FALSE(dock_.isInEditMode());
}

TEST_F(FlipDockControllerTest, ShowDuringACloseKeepsTheDock) {
    // Showing 0.1 s into a close keeps the panel visible once the close would have ended. A close
    // left to run for kCloseDuration removes the panel.
    dock_.hide();  // hidden: nothing
    EXPECT_FALSE(dock_.panel());
    dock_.show();
    dock_.hide();
    main_.advance(seconds(0.1));
    dock_.show();
    main_.advance(seconds(1));
    ASSERT_TRUE(dock_.panel());
    EXPECT_TRUE(dock_.panel()->isVisible());

    dock_.hide();
    main_.advance(seconds(FlipDockModel::kCloseDuration));
    EXPECT_FALSE(dock_.panel());
}

TEST_F(FlipDockControllerTest, AStoredOffsetIsPlacedWithinTheScreenAndKept) {
    // Only the placement is clamped. The stored property keeps 5000.
    dock_.positionOffset = 5000;
    dock_.show();
    EXPECT_EQ(dock_.panelFrame().x, 716 + 696);
    EXPECT_EQ(dock_.positionOffset, 5000);
}

TEST_F(FlipDockControllerTest, Screenshots) {
    QDir().mkpath(KELVARA_SCREENSHOT_DIR);
    // Screenshots cover 72 %, low at 18, charging at 64, and edit mode reached by a 1 s hold.
    dock_.batteryPercentage = 72;
    dock_.show();
    auto* view = dock_.contentView();
    EXPECT_TRUE(view->grab().save(QStringLiteral(KELVARA_SCREENSHOT_DIR "/flipdock_normal.png")));
    view->updateBattery(18, false, true);
    EXPECT_TRUE(view->grab().save(QStringLiteral(KELVARA_SCREENSHOT_DIR "/flipdock_low.png")));
    view->updateBattery(64, true, true);
    EXPECT_TRUE(view->grab().save(QStringLiteral(KELVARA_SCREENSHOT_DIR "/flipdock_charging.png")));
    view->gestures().pressed({40, 18});
    main_.advance(seconds(1));
    EXPECT_TRUE(view->grab().save(QStringLiteral(KELVARA_SCREENSHOT_DIR "/flipdock_edit.png")));
}

}  // namespace
}  // namespace kelvara::app
