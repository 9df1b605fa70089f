/*
 * Tests MenuBarPanel, which places a window under a status-bar anchor, fades it in and out,
 * installs event monitors while it is shown, and reports show and close to a delegate. FakeWindow
 * and FakeMonitors record what the panel does to them. ManualExecutor holds the panel's delayed
 * callbacks until a test calls advance() or runUntilIdle(), so the order of reports against time
 * can be checked exactly. Most tests show the panel and let 0.2 s pass, past the 0.16 s fade,
 * before they act.
 */
#include "app/shell/MenuBarPanel.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "app/shell/NativeMenuGlassModel.h"
#include "base/ManualExecutor.h"

namespace kelvara::app {
namespace {

// animateAlpha sets the target at once and records the duration, so only the panel's own timing
// through the executor is tested. level() reports 101, the level the event table below uses for
// the panel; it uses 200 for a window above it.
class FakeWindow : public PanelWindow {
public:
    ui::Rect frame() const override { return frame_; }
    void setFrame(const ui::Rect& f) override { frame_ = f; }
    void setContentSize(ui::Size s) override {
        frame_.width = s.width;
        frame_.height = s.height;
    }
    bool isVisible() const override { return visible; }
    void setAlpha(double a) override { alpha = a; }
    void animateAlpha(double target, double duration) override {
        alpha = target;
        lastDuration = duration;
    }
    void makeKeyAndOrderFront() override { visible = true; }
    void orderOut() override {
        visible = false;
        ++orderOuts;
    }
    int level() const override { return 101; }
    const void* identity() const override { return this; }

    ui::Rect frame_;
    bool visible = false;
    double alpha = 1;
    double lastDuration = -1;
    int orderOuts = 0;
};

// Keeps the installed handlers so tests can call them directly; remove() clears them and marks the
// monitors gone.
class FakeMonitors : public PanelMonitors {
public:
    void install(PanelMonitorHandlers h) override {
        handlers = std::move(h);
        installed = true;
    }
    void remove() override {
        handlers = {};
        installed = false;
    }
    PanelMonitorHandlers handlers;
    bool installed = false;
};

// Records the notification names in the order they arrive.
class RecordingDelegate : public PopoverDelegate {
public:
    void popoverDidShow(const PopoverNotification& n) override { events.push_back(n.name); }
    void popoverDidClose(const PopoverNotification& n) override { events.push_back(n.name); }
    std::vector<std::string> events;
};

// Only its address is used, as the identity of the status-button window in anchors and events.
const char kAnchorWindow = 0;

class MenuBarPanelTest : public ::testing::Test {
protected:
    ManualExecutor main;
    FakeWindow window;
    FakeMonitors monitors;
    // Declared after main, window and monitors, so those members exist when the panel is built
    // with references to them.
    MenuBarPanel panel{main, window, monitors};
    std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();

    // Set before each test; AGoneDelegateIsSkipped later drops the test's own reference.
    void SetUp() override { panel.delegate = delegate; }

    static PanelAnchor anchor(double midX = 700, double minY = 876) {
        // A 24x24 button centred at x 700 whose bottom sits at the top of a 1440x876 visible
        // frame.
        return {&kAnchorWindow, {midX - 12, minY, 24, 24}, ui::Rect{0, 0, 1440, 876}};
    }
    // Shows the panel, waits past the fade so the did-show report arrives, then clears events so a
    // test sees only what follows.
    void showAndSettle() {
        panel.show(anchor());
        main.advance(seconds(0.2));
        delegate->events.clear();
    }
};

TEST(MenuBarPanelPlacementTest, CentredUnderTheAnchorAndClampedIntoTheVisibleFrame) {
    const ui::Rect visible{0, 0, 1440, 876};
    const ui::Size panel{402, 307};
    struct Case {
        const char* name;
        ui::Rect anchor;
        ui::Rect visible;
        double x;
        double y;
    };
    // The panel is centred on the anchor's midX, placed 4 below its bottom and kept 4 inside the
    // frame. Anchor 688+24 gives midX 700, so x = 700-201 = 499 and y = 876-4-307 = 565; near the
    // bottom, 100-4-307 falls below 4 and is raised to 4. In a 300-wide frame the right limit
    // 300-402-4 = -106 is applied after the left limit 4, so it wins.
    const Case cases[] = {
        {"centred", {688, 876, 24, 24}, visible, 700 - 201, 876 - 4 - 307},
        {"right end of the screen", {1410, 876, 24, 24}, visible, 1440 - 402 - 4, 876 - 4 - 307},
        {"left end", {2, 876, 24, 24}, visible, 4, 565},
        {"anchor above the visible frame", {688, 900, 24, 24}, visible, 499, 876 - 4 - 307},
        {"near the bottom", {688, 100, 24, 24}, visible, 499, 4},
        {"narrower than the panel: right clamp wins", {100, 876, 24, 24}, {0, 0, 300, 876}, 300 - 402 - 4,
         565},
    };
    for (const auto& c : cases) {
        const ui::Rect r = MenuBarPanel::placement(c.anchor, c.visible, panel);
        EXPECT_DOUBLE_EQ(r.x, c.x) << c.name;
        EXPECT_DOUBLE_EQ(r.y, c.y) << c.name;
        EXPECT_EQ(r.size(), panel) << c.name;
    }
}

TEST_F(MenuBarPanelTest, ShowFadesInAndReportsOnce) {
    panel.show(anchor());
    EXPECT_TRUE(window.visible);
    EXPECT_DOUBLE_EQ(window.lastDuration, 0.16);
    EXPECT_TRUE(monitors.installed);
    EXPECT_EQ(window.frame().x, 499);
    // did-show waits for the fade: nothing at 0.15 s, one report by 0.17 s.
    main.advance(seconds(0.15));
    EXPECT_TRUE(delegate->events.empty());
    main.advance(seconds(0.02));
    EXPECT_EQ(delegate->events, (std::vector<std::string>{PopoverNotification::kDidShow}));
}

TEST_F(MenuBarPanelTest, ShowWithoutAWindowDoesNothing) {
    // A null anchor window makes show() a no-op: the window stays hidden and generation() stays 0.
    panel.show({nullptr, {0, 0, 10, 10}, std::nullopt});
    EXPECT_FALSE(window.visible);
    EXPECT_EQ(panel.generation(), 0);
}

TEST_F(MenuBarPanelTest, WithoutAScreenUsesTheFallbackArea) {
    // With no visible frame, the fallback area's right edge is 1440, so the panel ends 4 inside
    // it.
    panel.show({&kAnchorWindow, {1430, 880, 10, 10}, std::nullopt});
    EXPECT_DOUBLE_EQ(window.frame().maxX(), 1440 - 4);
}

TEST_F(MenuBarPanelTest, ShowThenCloseOrdersOutOnceAndReportsOnlyTheClose) {
    panel.show(anchor());
    // Closing during the fade-in removes the monitors at once, drops the pending did-show and
    // orders the window out once.
    panel.performClose();
    EXPECT_FALSE(monitors.installed);
    main.advance(seconds(1));
    EXPECT_EQ(window.orderOuts, 1);
    EXPECT_FALSE(window.visible);
    EXPECT_EQ(delegate->events, (std::vector<std::string>{PopoverNotification::kDidClose}));
}

TEST_F(MenuBarPanelTest, CloseThenShowKeepsTheWindowUp) {
    showAndSettle();
    // A show right after a close keeps the window up: no order-out happens, and only the new
    // did-show is reported.
    panel.performClose();
    panel.show(anchor());
    main.advance(seconds(1));
    EXPECT_EQ(window.orderOuts, 0);
    EXPECT_TRUE(window.visible);
    EXPECT_EQ(delegate->events, (std::vector<std::string>{PopoverNotification::kDidShow}));
}

TEST_F(MenuBarPanelTest, ClosingAHiddenPanelReportsNothing) {
    // A close on a never-shown panel leaves generation() at 0 and sends no report.
    panel.performClose();
    main.advance(seconds(1));
    EXPECT_TRUE(delegate->events.empty());
    EXPECT_EQ(panel.generation(), 0);
}

TEST_F(MenuBarPanelTest, WithoutAnimationCallbacksStillArrive) {
    // With animation off, alpha goes straight to 1, yet both reports still go through the
    // executor, so each needs runUntilIdle().
    panel.animates = false;
    panel.show(anchor());
    EXPECT_DOUBLE_EQ(window.alpha, 1);
    main.runUntilIdle();
    panel.performClose();
    main.runUntilIdle();
    EXPECT_EQ(delegate->events,
              (std::vector<std::string>{PopoverNotification::kDidShow, PopoverNotification::kDidClose}));
}

TEST_F(MenuBarPanelTest, AGoneDelegateIsSkipped) {
    // The panel keeps running with no delegate to call, and the window still shows.
    delegate.reset();
    panel.show(anchor());
    main.advance(seconds(1));  // nothing to call, nothing crashes
    EXPECT_TRUE(window.visible);
}

TEST_F(MenuBarPanelTest, ContentSizeKeepsTheTopEdgeWhileShown) {
    showAndSettle();
    const double top = window.frame().maxY();
    // While shown, a resize keeps maxY fixed, so the panel grows downward from its top edge; once
    // hidden, only the size changes and y stays.
    panel.setContentSize({402, 500});
    EXPECT_DOUBLE_EQ(window.frame().maxY(), top);
    EXPECT_DOUBLE_EQ(window.frame().height, 500);

    panel.performClose();
    main.advance(seconds(1));
    const double y = window.frame().y;
    panel.setContentSize({402, 200});
    EXPECT_DOUBLE_EQ(window.frame().y, y);  // hidden: only resized
    EXPECT_DOUBLE_EQ(window.frame().height, 200);
}

TEST_F(MenuBarPanelTest, LocalMonitorDecisions) {
    using Kind = PanelEvent::Kind;
    const char otherWindow = 0;
    struct Case {
        const char* name;
        PopoverBehavior behavior;
        PanelEvent event;
        EventDisposition disposition;
        bool closes;
    };
    const auto transient = PopoverBehavior::transient;
    const auto appDefined = PopoverBehavior::applicationDefined;
    // Key 53 (Escape in the case names) at the panel's level 101 is swallowed and closes the
    // panel. Escape taken by a focused field, another key, or Escape in a window at level 200
    // passes on. A click in another window passes on too, but closes only a transient panel.
    const Case cases[] = {
        {"click on the status button", transient, {Kind::leftMouseDown, &kAnchorWindow, 0, 0}, EventDisposition::pass,
         false},
        {"Escape, application-defined", appDefined, {Kind::keyDown, &window, 101, 53}, EventDisposition::swallow,
         true},
        {"Escape the focused field takes", transient, {Kind::keyDown, &window, 101, 53, true},
         EventDisposition::pass, false},
        {"other key in the panel", transient, {Kind::keyDown, &window, 101, 12}, EventDisposition::pass, false},
        {"Escape in a window above the panel", transient, {Kind::keyDown, &otherWindow, 200, 53},
         EventDisposition::pass, false},
        {"click in another window", transient, {Kind::rightMouseDown, &otherWindow, std::nullopt, 0},
         EventDisposition::pass, true},
        {"click in another window, application-defined", appDefined, {Kind::leftMouseDown, &otherWindow, 0, 0},
         EventDisposition::pass, false},
        {"click in the panel", transient, {Kind::leftMouseDown, &window, 101, 0}, EventDisposition::pass, false},
    };
    for (const auto& c : cases) {
        FakeWindow w;
        FakeMonitors m;
        // A fresh panel per case, so one case's close cannot affect the next.
        MenuBarPanel p(main, w, m);
        p.behavior = c.behavior;
        p.show(anchor());
        main.advance(seconds(0.2));
        PanelEvent e = c.event;
        // Events aimed at the fixture window are redirected to this case's window w.
        if (e.window == &window) e.window = &w;
        // Stops the case before calling an empty handler.
        ASSERT_TRUE(m.handlers.localEvent) << c.name;
        EXPECT_EQ(m.handlers.localEvent(e), c.disposition) << c.name;
        // Gives a close the event started time to finish before visibility is checked.
        main.advance(seconds(0.2));
        EXPECT_EQ(!w.visible, c.closes) << c.name;
    }
}

TEST_F(MenuBarPanelTest, OutsideEventsCloseOnlyATransientPanel) {
    showAndSettle();
    // An activation carrying this process's own pid leaves the panel up, while a menu starting to
    // track closes it.
    monitors.handlers.applicationActivated(static_cast<long>(::getpid()));  // this application: stays
    main.advance(seconds(1));
    EXPECT_TRUE(window.visible);
    monitors.handlers.menuDidBeginTracking();
    main.advance(seconds(1));
    EXPECT_FALSE(window.visible);

    panel.behavior = PopoverBehavior::applicationDefined;
    showAndSettle();
    // Under applicationDefined, an outside click and another app's activation both leave the panel
    // shown.
    monitors.handlers.outsideClick();
    monitors.handlers.applicationActivated(1);
    main.advance(seconds(1));
    EXPECT_TRUE(window.visible);

    panel.behavior = PopoverBehavior::transient;
    // The behaviour is read when the event arrives, so switching to transient while shown makes
    // the next outside click close the panel.
    monitors.handlers.outsideClick();
    main.advance(seconds(1));
    EXPECT_FALSE(window.visible);
}

TEST_F(MenuBarPanelTest, ShowingAgainRestartsTheFadeAndReportsAgain) {
    showAndSettle();
    // A second show on a visible panel restarts the 0.16 s fade and reports did-show once more.
    panel.show(anchor());
    EXPECT_DOUBLE_EQ(window.lastDuration, 0.16);
    main.advance(seconds(0.2));
    EXPECT_EQ(delegate->events, (std::vector<std::string>{PopoverNotification::kDidShow}));
}

TEST(MenuBarPanelChromeTest, GlassOnlyWithContent) {
    // (true, true) gives glass without a shadow; dropping either argument loses the glass, and
    // (false, true) has a shadow.
    EXPECT_TRUE(MenuBarPanel::contentChrome(true, true).glass);
    EXPECT_FALSE(MenuBarPanel::contentChrome(true, true).shadow);
    EXPECT_FALSE(MenuBarPanel::contentChrome(true, false).glass);
    EXPECT_TRUE(MenuBarPanel::contentChrome(false, true).shadow);
}

TEST(NativeMenuGlassModelTest, ReducedTransparencyTogglesTheSurface) {
    NativeMenuGlassModel m;
    // configure() returns whether the glass surface changed. With a true first argument, the glass
    // and content-in-glass are off and the background is 96% white; with false they are on and the
    // background is clear. The light look is applied again on every call, even when nothing
    // changes.
    EXPECT_TRUE(m.configure(true, true));
    EXPECT_FALSE(m.glassVisible);
    EXPECT_FALSE(m.contentInGlass);
    EXPECT_EQ(m.background, ui::Color::white(0.96));
    const int looks = m.lightLookApplied;
    EXPECT_FALSE(m.configure(true, false));  // same value: nothing moves, look and background re-applied
    EXPECT_EQ(m.lightLookApplied, looks + 1);
    EXPECT_TRUE(m.configure(false, true));
    EXPECT_TRUE(m.glassVisible);
    EXPECT_TRUE(m.contentInGlass);
    EXPECT_EQ(m.background, ui::Color::clear());
}

}  // namespace
}  // namespace kelvara::app
