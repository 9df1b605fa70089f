/*
 * Drives StatusBarModel through StatusBarFixture's fakes (a button, a panel window, event
 * monitors, a content host and a recorded call list), with the fixture's manual main executor so
 * that every delay is advanced by hand. The tests cover redraw throttling, titles built from
 * settings, icon caching, right-click actions, the ordered service calls around opening and
 * closing the panel, content sizing limits, the debug auto-open switches and the static geometry
 * helpers. Most tests call make(), and often settle(), and then measure changes against counts
 * taken afterwards.
 */
#include "app/shell/StatusBarModel.h"

#include <gtest/gtest.h>

#include "StatusBarFixture.h"

namespace kelvara::app {
namespace {

using testing::StatusBarFixture;

// Inherits the fixture protected so that tests reach settings, status, main, button and calls
// directly. The constructor sets spacing 1 before any model is made, and spacing below two joins
// segments with one space.
class StatusBarModelTest : public ::testing::Test, protected StatusBarFixture {
protected:
    StatusBarModelTest() { settings.menuBarItemSpacing = 1; }
    // Copies the current status, changes only cycleCount and assigns it back, so the assignment is
    // a fresh publication while every other field keeps its value.
    void publishCycles(std::int64_t cycles) {
        BatteryStatus s = status();
        s.cycleCount = cycles;
        status = s;
    }
    // Returns the calls recorded so far and clears them, so each check sees only the calls made
    // since the previous take.
    std::vector<std::string> takeCalls() {
        auto out = *calls;
        calls->clear();
        return out;
    }
    // Half a second covers the whole show sequence, which ends with "end" at 0.2 s and
    // "systemCheck" at 0.3 s (see the open and close test). Clearing the calls afterwards leaves
    // the test with only its own calls.
    void openPanel() {
        model->togglePopover();
        main.advance(seconds(0.5));
        calls->clear();
    }
};

// make() alone redraws once, synchronously. A zeroed status gives the four default segments, with
// "--" in the time slot.
TEST_F(StatusBarModelTest, DrawsAtOnceAndShowsTheItem) {
    make();
    EXPECT_EQ(model->redrawCount(), 1);
    EXPECT_TRUE(button.visible);
    EXPECT_EQ(button.title(), "0% 0次 0.0°C --");
    EXPECT_EQ(model->title(), button.title());
    EXPECT_NE(button.image(), nullptr);
}

// Redraws are spaced one second apart. Take the immediate redraw at t=0: publications at 0.3 s and
// 0.5 s share one deferred redraw, which runs at t=1.0 with the newest state, and later
// publications add nothing more.
TEST_F(StatusBarModelTest, BurstOfPublicationsCollapsesIntoOneDeferredRedraw) {
    make();
    settle();
    // Counts are taken relative to this value because make() and settle() have already redrawn.
    const int before = model->redrawCount();

    publishCycles(1);
    main.runUntilIdle();
    EXPECT_EQ(model->redrawCount(), before + 1);  // a second after the last redraw: at once
    EXPECT_EQ(button.title(), "0% 1次 0.0°C --");

    main.advance(seconds(0.3));
    publishCycles(2);
    main.runUntilIdle();
    EXPECT_TRUE(model->isUpdatePending());
    main.advance(seconds(0.2));
    publishCycles(3);  // nothing more is scheduled
    main.runUntilIdle();
    EXPECT_EQ(model->redrawCount(), before + 1);

    // At this point 0.99 s have passed since the immediate redraw. The next 0.02 s crosses the
    // one-second mark.
    main.advance(seconds(0.49));
    EXPECT_EQ(model->redrawCount(), before + 1);
    main.advance(seconds(0.02));  // 0.7 s after the second publication
    EXPECT_EQ(model->redrawCount(), before + 2);
    EXPECT_FALSE(model->isUpdatePending());
    EXPECT_EQ(button.title(), "0% 3次 0.0°C --");  // the state current when it ran

    // The deferred redraw does not repeat: with no new publication, no redraw follows.
    main.advance(seconds(5));
    EXPECT_EQ(model->redrawCount(), before + 2);
}

// Turning off showCycleCount alone does not trigger a redraw, so the title still shows cycles two
// seconds later. The order change does trigger one, and that redraw applies both changes at once.
TEST_F(StatusBarModelTest, SegmentSwitchesTakeEffectAtTheNextRedraw) {
    make();
    settle();
    settings.showCycleCount = false;
    main.advance(seconds(2));
    EXPECT_EQ(button.title(), "0% 0次 0.0°C --");
    settings.menubarItemOrder = std::vector<std::string>{"time"};
    main.advance(seconds(2));
    EXPECT_EQ(button.title(), "-- 0% 0.0°C");
}

// With all four default segments off, the title is never assigned at all (titleSets stays 0). A
// cycle change leaves the icon key as it was, so nothing is rendered and the image is not set
// again.
TEST_F(StatusBarModelTest, EmptyTitleIsLeftAloneAndIconStaysTheSameObject) {
    settings.showMaxCapacity = false;
    settings.showCycleCount = false;
    settings.showTemperature = false;
    settings.showTimeRemaining = false;
    make();
    settle();
    EXPECT_EQ(button.titleSets, 0);
    EXPECT_EQ(button.title(), "");
    const auto rendered = renderedKeys.size();
    const int imageSets = button.imageSets;
    publishCycles(7);
    main.advance(seconds(2));
    EXPECT_EQ(renderedKeys.size(), rendered);
    EXPECT_EQ(button.imageSets, imageSets);
    EXPECT_EQ(button.titleSets, 0);
}

// Levels 30 to 33 each give a new key, and with the initial icon that makes five entries. Changing
// the low-power colour preference empties the cache, so the current icon is rendered again: one
// entry and one more render, even though 33% is not low.
TEST_F(StatusBarModelTest, IconPreferenceChangesEmptyTheCache) {
    make();
    settle();
    for (int level = 30; level < 34; ++level) {
        BatteryStatus s = status();
        s.percentage = level;
        status = s;
        main.advance(seconds(1));
    }
    EXPECT_EQ(model->iconCache().size(), 5u);
    const auto rendered = renderedKeys.size();
    settings.lowPowerColorEnabled = false;
    main.advance(seconds(1));
    EXPECT_EQ(model->iconCache().size(), 1u);
    EXPECT_EQ(renderedKeys.size(), rendered + 1);
}

// The change to visibility is applied without the clock advancing.
TEST_F(StatusBarModelTest, HideMenubarIconFollowsThePreference) {
    settings.hideMenubarIcon = true;
    make();
    EXPECT_FALSE(button.visible);
    settings.hideMenubarIcon = false;
    main.runUntilIdle();
    EXPECT_TRUE(button.visible);
}

// Each case builds its own fixture so that one case's state cannot reach the next. The behaviour
// is printed as an integer when a case fails.
TEST_F(StatusBarModelTest, RightClickTable) {
    struct Case {
        RightClickBehavior behavior;
        ChargeMode mode;
        std::vector<std::string> calls;
        bool panelOpens;
    };
    const Case cases[] = {
        {RightClickBehavior::openMenu, ChargeMode::normal, {"begin", "panelOpen", "startMonitoring"}, true},
        {RightClickBehavior::quickToggle, ChargeMode::normal, {"disableCharging"}, false},
        {RightClickBehavior::quickToggle, ChargeMode::sailing, {"disableCharging"}, false},
        {RightClickBehavior::quickToggle, ChargeMode::limited, {"enableCharging"}, false},
        {RightClickBehavior::showApp, ChargeMode::normal, {"activate", "openSettings"}, false},
    };
    for (const Case& c : cases) {
        StatusBarFixture f;
        f.settings.rightClickBehavior = c.behavior;
        f.mode = c.mode;
        f.make();
        f.main.advance(seconds(2));
        f.calls->clear();
        f.model->togglePopover(StatusItemClick::right);
        EXPECT_EQ(*f.calls, c.calls) << static_cast<int>(c.behavior);
        EXPECT_EQ(f.window.visible, c.panelOpens);
    }
}

// The user-interaction hook fires once per toggle. The key request and the first three calls
// happen at once. "end" comes when the panel is shown, and "systemCheck" comes 0.1 s later.
TEST_F(StatusBarModelTest, OpenAndCloseBracketTheServices) {
    make();
    settle();
    calls->clear();
    int interactions = 0;
    model->onUserInteraction = [&] { ++interactions; };

    model->togglePopover();
    EXPECT_TRUE(window.visible);
    EXPECT_EQ(host.keyRequests, 1);
    EXPECT_EQ(interactions, 1);
    EXPECT_EQ(takeCalls(), (std::vector<std::string>{"begin", "panelOpen", "startMonitoring"}));
    main.advance(seconds(0.2));  // shown
    EXPECT_EQ(takeCalls(), std::vector<std::string>{"end"});
    main.advance(seconds(0.1));
    EXPECT_EQ(takeCalls(), std::vector<std::string>{"systemCheck"});

    // Edit mode and the dragged widget are set after the closing toggle. Finishing the close still
    // resets both, and records the four closing calls.
    model->togglePopover();  // present again does nothing while visible; a toggle closes
    settings.popoverEditMode = true;
    settings.draggingPopoverWidget = std::string("specs");
    main.advance(seconds(0.2));
    EXPECT_FALSE(window.visible);
    EXPECT_EQ(interactions, 2);
    EXPECT_EQ(takeCalls(), (std::vector<std::string>{"begin", "end", "panelClosed", "stopMonitoring"}));
    EXPECT_FALSE(settings.popoverEditMode());
    EXPECT_FALSE(settings.draggingPopoverWidget().has_value());
}

// With a null button view, no redraw is counted and a toggle never shows the window.
TEST_F(StatusBarModelTest, NoButtonMeansNoRedrawOrToggle) {
    model = std::make_unique<StatusBarModel>(main, status, mode, settings,
                                             StatusBarViews{nullptr, &window, &monitors, &host}, recordingHooks());
    settle();
    model->togglePopover();
    EXPECT_EQ(model->redrawCount(), 0);
    EXPECT_FALSE(window.visible);
}

// A long press enters edit mode only when the fixture's hit test (regionHit) reports a widget
// under the point.
TEST_F(StatusBarModelTest, LongPressEntersEditModeOnlyOverAWidget) {
    make();
    openPanel();
    model->popoverPressFired({10, 10});
    EXPECT_FALSE(settings.popoverEditMode());
    regionHit = true;
    model->popoverPressFired({10, 10});
    EXPECT_TRUE(settings.popoverEditMode());
    calls->clear();
    model->popoverPressFired({10, 10});  // already on: the regions are not consulted
    EXPECT_TRUE(calls->empty());
}

// Each case starts from the size the previous case left. A fit taller than 1200 is refused.
// Changes under half a point are ignored (1200.4 against 1200, 600.6 against 600.3). A width of
// 199 and a height of 79 are refused, while 800x80 is taken. The host's last proposal is 402x1200.
TEST_F(StatusBarModelTest, ContentSizeFollowsTheMeasuredContent) {
    make();
    EXPECT_EQ(model->panel().contentSize(), (ui::Size{402, 309}));
    struct Case {
        ui::Size fit;
        ui::Size expected;
    };
    const Case cases[] = {
        {{402, 1300}, {402, 309}},  {{402, 1200}, {402, 1200}}, {{402, 1200.4}, {402, 1200}},
        {{199, 500}, {402, 1200}},  {{402, 79}, {402, 1200}},   {{800, 80}, {800, 80}},
        {{402, 600.3}, {402, 600.3}}, {{402, 600.6}, {402, 600.3}},
    };
    for (const Case& c : cases) {
        host.fit = c.fit;
        model->contentSizeDidChange();
        main.runUntilIdle();
        EXPECT_EQ(model->panel().contentSize(), c.expected) << c.fit.width << "x" << c.fit.height;
    }
    EXPECT_EQ(host.lastProposal, (ui::Size{402, 1200}));
}

// The closing step "begin" is recorded before the settings are opened.
TEST_F(StatusBarModelTest, OpenSettingsFromThePanelClosesItFirst) {
    make();
    openPanel();
    model->openSettingsFromPanel();
    EXPECT_EQ(takeCalls(), (std::vector<std::string>{"begin", "openSettings"}));
}

// The argument always gives transient. Without it, an environment value of exactly "1" or the
// defaults flag gives applicationDefined. "true" counts for nothing, and "0" does not cancel the
// defaults flag.
TEST(StatusBarDebugSwitches, Precedence) {
    using B = PopoverBehavior;
    struct Case {
        bool argument;
        std::optional<std::string> env;
        bool defaults;
        std::optional<B> expected;
    };
    const Case cases[] = {
        {false, std::nullopt, false, std::nullopt},
        {true, std::nullopt, false, B::transient},
        {true, "1", true, B::transient},
        {false, "1", false, B::applicationDefined},
        {false, "true", false, std::nullopt},
        {false, "0", true, B::applicationDefined},
        {false, std::nullopt, true, B::applicationDefined},
    };
    for (const Case& c : cases) {
        const StatusBarDebugSwitches s{c.argument, c.env, c.defaults};
        EXPECT_EQ(s.autoOpenBehavior(), c.expected) << c.argument << c.env.value_or("-") << c.defaults;
    }
    // read() finds the flag in the argument list. The environment text is copied as given, and
    // null pointers give no value.
    EXPECT_TRUE(StatusBarDebugSwitches::read({"Kelvara", "--show-menu-panel"}, nullptr, nullptr).argument);
    EXPECT_EQ(StatusBarDebugSwitches::read({"Kelvara"}, "1", nullptr).environment, "1");
}

// The auto-open fires between 1.49 s and 1.51 s after make. The wait after it lets the
// outside-click monitor appear, and a transient panel closes on an outside click.
TEST_F(StatusBarModelTest, DebugArgumentOpensTransientPanelAfterOneAndAHalfSeconds) {
    make(StatusBarDebugSwitches{true, std::nullopt, false});
    main.advance(seconds(1.49));
    EXPECT_FALSE(window.visible);
    main.advance(seconds(0.02));
    EXPECT_TRUE(window.visible);
    main.advance(seconds(0.5));
    ASSERT_TRUE(monitors.handlers.outsideClick);
    monitors.handlers.outsideClick();
    main.advance(seconds(0.5));
    EXPECT_FALSE(window.visible);
}

// applicationDefined ignores outside clicks. Escape, delivered as a local key-down event, is
// swallowed and closes the panel.
TEST_F(StatusBarModelTest, DebugDefaultsFlagKeepsThePanelOpenOnOutsideClicks) {
    make(StatusBarDebugSwitches{false, std::nullopt, true});
    main.advance(seconds(2));
    ASSERT_TRUE(window.visible);
    monitors.handlers.outsideClick();
    main.advance(seconds(0.5));
    EXPECT_TRUE(window.visible);
    EXPECT_EQ(model->panel().handleLocalEvent({PanelEvent::Kind::keyDown, &window, 101, PanelEvent::kEscapeKeyCode}),
              EventDisposition::swallow);
    main.advance(seconds(0.5));
    EXPECT_FALSE(window.visible);
}

// An unknown screen height or a tall one gives 852. A 300-point height gives 320, which is more
// than the height given.
TEST(StatusBarModelGeometry, MaximumContentHeight) {
    EXPECT_EQ(StatusBarModel::maximumContentHeight(std::nullopt), 852);
    EXPECT_EQ(StatusBarModel::maximumContentHeight(900), 852);
    EXPECT_EQ(StatusBarModel::maximumContentHeight(300), 320);
}

// Frames use y upward, so a frame's top is y + height. The screen has a 32-point top inset and
// menu-bar areas on either side of a gap from x 650 to 862. The frame spanning x 600 to 1002 with
// its top at 970 is moved so that its top sits at 950: y = 950 − 270 = 680.
TEST(StatusBarModelGeometry, NotchAvoidance) {
    StatusBarScreen notched{{0, 0, 1512, 982}, 32, ui::Rect{0, 950, 650, 32}, ui::Rect{862, 950, 650, 32}};
    // Over the camera gap and reaching into the menu bar: moved down to its bottom.
    EXPECT_EQ(StatusBarModel::notchAvoidingFrame({600, 700, 402, 270}, notched), (ui::Rect{600, 680, 402, 270}));
    // Beside the gap, below the menu bar, or on a screen without inset: left alone.
    EXPECT_FALSE(StatusBarModel::notchAvoidingFrame({100, 700, 402, 270}, notched));
    // Its top is at 900, below the menu bar's bottom at 950.
    EXPECT_FALSE(StatusBarModel::notchAvoidingFrame({600, 600, 402, 300}, notched));
    StatusBarScreen flat = notched;
    flat.safeAreaTop = 0;
    // Without a top inset, no frame is moved.
    EXPECT_FALSE(StatusBarModel::notchAvoidingFrame({600, 700, 402, 270}, flat));
    // Would leave the screen at the bottom.
    EXPECT_FALSE(StatusBarModel::notchAvoidingFrame({600, 0, 402, 980}, notched));
}

}  // namespace
}  // namespace kelvara::app
