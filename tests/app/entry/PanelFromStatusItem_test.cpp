// The panel as a user first sees it: opened from the status item by the
// debug switch, with the real content under the strip.
#include <gtest/gtest.h>

#include <chrono>

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include "EntryFixture.h"
#include "app/charge/ReferenceBehaviorService.h"
#include "app/entry/QtAppInterface.h"
#include "app/charts/PowerFlowDetailsPopup.h"
#include "app/charts/PowerFlowDetailsView.h"
#include "app/charts/PowerFlowSankeyView.h"
#include "app/energy/views/DisplayPowerDiagnosticsView.h"
#include "app/panel/ChargeControlHeader.h"
#include "app/panel/HeaderButton.h"
#include "app/panel/MenuBarContentView.h"
#include "app/panel/WidgetEditPanel.h"
#include "app/model/SettingsManager.h"
#include "app/panel/BannerViews.h"
#include "app/shell/MainWindowController.h"
#include "app/shell/MenuBarPanel.h"
#include "app/shell/NativeMenuGlassView.h"
#include "app/shell/StatusBarController.h"
#include "app/shell/TaskbarPresence.h"
#include "app/ui/Contrast.h"
#include "app/ui/ToneLabel.h"
#include "platform/sim/InProcessPowerUI.h"
#include "support/OffscreenApplication.h"

namespace kelvara::app::testing {
namespace {

class PanelFromStatusItemTest : public EntryTest {
protected:
    explicit PanelFromStatusItemTest(sim::MachineProfile profile = sim::MachineProfile::appleSiliconSequoia())
        : EntryTest(std::move(profile)) {}

    static void SetUpTestSuite() {
        test_support::ensureOffscreenApplication();
        QDir().mkpath(KELVARA_SCREENSHOT_DIR);
    }

    // Launches with the debug switch and waits until the panel is up and
    // sized to its content: the content measures itself on the next turn of
    // the event loop and the panel resizes on the turn after.
    void openPanel() {
        machine.setAdapterConnected(true);
        delegate = launchWith(&windows);
        main.advance(seconds(2));
        ASSERT_NE(windows.statusBarController(), nullptr);
        ASSERT_TRUE(windows.isPanelVisible());
        for (int turn = 0; turn < 20 && !laidOut(); ++turn) settle(0);
        ASSERT_TRUE(laidOut());
    }
    bool laidOut() {
        QApplication::processEvents();
        return panel().frame().size() == ui::Size{double(content().preferredSize().width()),
                                                  double(content().preferredSize().height())} &&
               content().size() == content().preferredSize();
    }
    void TearDown() override {
        if (delegate) delegate->applicationWillTerminate();
    }

    void settle(double secs = 0.5) {
        main.advance(seconds(secs));
        QApplication::processEvents();
        main.runUntilIdle();
        QApplication::processEvents();
    }

    // Runs both loops until the condition holds; work on other threads
    // (the native limit's probe, the conflict check) gets a generous bound.
    bool waitUntil(const std::function<bool()>& condition) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!condition()) {
            if (std::chrono::steady_clock::now() >= deadline) return false;
            QTest::qWait(20);
            main.runUntilIdle();
        }
        return true;
    }

    // The menu bar and the panel as they sit on the screen, over a plain
    // desktop, so that the corners and the shadow show.
    QImage desktopShot(bool dark) {
        QWidget& strip = windows.statusBarController()->strip();
        QRect area = panel().geometry().adjusted(-40, 0, 40, 40);
        area.setTop(strip.geometry().top());
        QImage shot(area.size(), QImage::Format_ARGB32_Premultiplied);
        QLinearGradient desktop(0, 0, area.width(), area.height());
        desktop.setColorAt(0, dark ? QColor(44, 52, 72) : QColor(206, 220, 236));
        desktop.setColorAt(1, dark ? QColor(18, 20, 28) : QColor(236, 226, 214));
        QPainter p(&shot);
        p.fillRect(shot.rect(), desktop);
        p.translate(-area.topLeft());
        p.drawPixmap(strip.geometry().topLeft(), strip.grab());
        p.drawPixmap(panel().geometry().topLeft(), panel().grab());
        return shot;
    }

    KeyPanel& panel() { return windows.statusBarController()->panelWindow(); }
    // The panel open on a Mac drawing 15 W from a 96 W adapter, its diagram
    // settled: the diagram, or null.
    PowerFlowSankeyView* openPanelOnItsDiagram() {
        machine.setAdapterWatts(96);
        machine.setSystemLoad(15);
        openPanel();
        auto* flow = content().findChild<PowerFlowSankeyView*>();
        if (flow) settle(3);
        return flow;
    }
    // The panel's frame as the user sees it, shadow left out, in global
    // coordinates.
    QRect shownPanel() {
        return QRect(panel().mapToGlobal(panel().contentRect().topLeft()), panel().contentRect().size());
    }
    // A click on the diagram's last output tile: the power-flow details, or null.
    PowerFlowDetailsPopup* openDetails(PowerFlowSankeyView& flow) {
        const auto rect = flow.tileRect("out.other");
        if (!rect) return nullptr;
        QTest::mouseClick(panel().windowHandle(), Qt::LeftButton, {}, flow.mapTo(&panel(), rect->center().toPoint()));
        settle(0);
        return flow.detailsPopup();
    }
    MenuBarContentView& content() {
        return *qobject_cast<MenuBarContentView*>(windows.statusBarController()->content());
    }
    // Input goes to the panel's window, where the panel's own key and mouse
    // watcher sees it before any widget does.
    void click(QWidget* w) {
        QTest::mouseClick(panel().windowHandle(), Qt::LeftButton, {}, w->mapTo(&panel(), w->rect().center()));
        settle();
    }
    void key(Qt::Key k) {
        QTest::keyClick(panel().windowHandle(), k);
        settle();
    }

    QtAppInterface windows{main, {"Kelvara", "--show-menu-panel"}, [] {}};
    std::unique_ptr<AppDelegate> delegate;
};

// The system's appearance for the life of one test.
class AppearanceScope {
public:
    explicit AppearanceScope(bool dark) : saved_(QApplication::palette()) {
        if (!dark) return;
        QPalette p = saved_;
        p.setColor(QPalette::Window, QColor(38, 38, 42));
        p.setColor(QPalette::WindowText, QColor(235, 235, 240));
        p.setColor(QPalette::Base, QColor(70, 70, 76));
        p.setColor(QPalette::Text, QColor(235, 235, 240));
        p.setColor(QPalette::Button, QColor(58, 58, 62));
        p.setColor(QPalette::ButtonText, QColor(235, 235, 240));
        QApplication::setPalette(p);
    }
    ~AppearanceScope() { QApplication::setPalette(saved_); }

private:
    QPalette saved_;
};

class PanelScreenshotTest : public PanelFromStatusItemTest, public ::testing::WithParamInterface<bool> {
protected:
    // The menu bar and the panel as they sit on the screen, over a plain
    // desktop, so that the corners and the shadow show.
    QImage desktopShot(bool dark, QWidget* beside = nullptr) {
        QWidget& strip = windows.statusBarController()->strip();
        QRect area = panel().geometry().adjusted(-40, 0, 40, 40);
        if (beside) area = area.united(beside->geometry().adjusted(-40, 0, 40, 40));
        area.setTop(strip.geometry().top());
        QImage shot(area.size(), QImage::Format_ARGB32_Premultiplied);
        QLinearGradient desktop(0, 0, area.width(), area.height());
        desktop.setColorAt(0, dark ? QColor(44, 52, 72) : QColor(206, 220, 236));
        desktop.setColorAt(1, dark ? QColor(18, 20, 28) : QColor(236, 226, 214));
        QPainter p(&shot);
        p.fillRect(shot.rect(), desktop);
        p.translate(-area.topLeft());
        p.drawPixmap(strip.geometry().topLeft(), strip.grab());
        p.drawPixmap(panel().geometry().topLeft(), panel().grab());
        if (beside) p.drawPixmap(beside->geometry().topLeft(), beside->grab());
        return shot;
    }
};

TEST_P(PanelScreenshotTest, ShowMenuPanelOpensTheRealContentUnderTheStatusItem) {
    const bool dark = GetParam();
    AppearanceScope appearance(dark);
    openPanel();
    EXPECT_FALSE(windows.statusItemText().empty());
    // The panel's own frame, not its shadow, hangs 4 pt below the status item.
    const ui::Rect item = windows.statusBarController()->strip().anchor().rectOnScreen;
    EXPECT_DOUBLE_EQ(panel().frame().maxY(), item.minY() - 4);
    const auto path = std::string(KELVARA_SCREENSHOT_DIR) + "/panel_from_status_item-" + (dark ? "dark" : "light") +
                      ".png";
    EXPECT_TRUE(desktopShot(dark).save(QString::fromStdString(path))) << path;
}

// The details of the power flow open beside the panel, under the menu bar
// and inside the screen: they never cover the diagram they explain.
TEST_P(PanelScreenshotTest, PowerFlowDetailsOpenBesideThePanel) {
    const bool dark = GetParam();
    AppearanceScope appearance(dark);
    auto* flow = openPanelOnItsDiagram();
    ASSERT_NE(flow, nullptr);
    auto* popup = openDetails(*flow);
    ASSERT_TRUE(popup && popup->isVisible());
    const QRect details = popup->geometry();
    const QRect shown = shownPanel();
    EXPECT_FALSE(details.intersects(shown)) << "the details cover the panel";
    EXPECT_GT(details.top(), windows.statusBarController()->strip().geometry().bottom()) << "over the menu bar";
    EXPECT_TRUE(popup->screen()->geometry().contains(details));
    EXPECT_EQ(popup->palette().color(QPalette::Window), content().palette().color(QPalette::Window))
        << "the panel's appearance";
    EXPECT_EQ(popup->cornerRadius(), MenuBarPanel::kCornerRadius);
    const auto path = std::string(KELVARA_SCREENSHOT_DIR) + "/panel_power_flow_details-" +
                      (dark ? "dark" : "light") + ".png";
    EXPECT_TRUE(desktopShot(dark, popup).save(QString::fromStdString(path))) << path;
}

// The details keep the panel's own gap from the screen's edge to the frame
// the user sees, shadow or not, and start level with the panel's top.
TEST_F(PanelFromStatusItemTest, PowerFlowDetailsKeepThePanelsGapAndTop) {
    auto* flow = openPanelOnItsDiagram();
    ASSERT_NE(flow, nullptr);
    for (bool composited : {false, true}) {
        SCOPED_TRACE(composited ? "with its shadow" : "without a shadow");
        panel().followCompositing(composited);
        settle(0);
        auto* popup = openDetails(*flow);
        ASSERT_TRUE(popup && popup->isVisible());
        const QRect shown = shownPanel();
        const QRect details = popup->geometry();
        const int gap = details.left() > shown.left() ? details.left() - (shown.right() + 1)
                                                      : shown.left() - (details.right() + 1);
        EXPECT_EQ(gap, int(MenuBarPanel::kScreenMargin));
        EXPECT_EQ(details.top(), shown.top());
        popup->close();
        settle(0);
        ASSERT_FALSE(flow->detailsPopup());
    }
}

// The platform installed for the whole process, as the application's entry
// installs it, for the life of one test.
class InstalledPlatform {
public:
    explicit InstalledPlatform(platform::Platform& platform) { platform::Platform::setCurrent(&platform); }
    ~InstalledPlatform() { platform::Platform::setCurrent(nullptr); }
};

// The power-flow details list the displays of the Mac the application runs
// on, read through the installed platform.
TEST_P(PanelScreenshotTest, PowerFlowDetailsListTheMachinesDisplays) {
    const bool dark = GetParam();
    AppearanceScope appearance(dark);
    InstalledPlatform installed(simulated);
    machine.displays().add({5, false, false});
    auto* flow = openPanelOnItsDiagram();
    ASSERT_NE(flow, nullptr);
    for (const char* tile : {"macbook", "macbook", "out.other"}) {
        const auto rect = flow->tileRect(tile);
        ASSERT_TRUE(rect) << tile;
        QTest::mouseClick(panel().windowHandle(), Qt::LeftButton, {}, flow->mapTo(&panel(), rect->center().toPoint()));
        settle(0);
    }
    auto* popup = flow->detailsPopup();
    ASSERT_TRUE(popup && popup->isVisible());
    DisplayPowerDiagnosticsView* diagnostics = nullptr;
    for (QWidget* w : popup->findChildren<QWidget*>()) {
        if (auto* d = dynamic_cast<DisplayPowerDiagnosticsView*>(w)) diagnostics = d;
    }
    ASSERT_NE(diagnostics, nullptr);
    // The snapshot is read off the main thread.
    ASSERT_TRUE(waitUntil([&] { return diagnostics->model().snapshot().has_value(); }));
    QApplication::processEvents();
    const auto content = diagnostics->model().content();
    EXPECT_FALSE(content.topologyError);
    std::vector<std::string> titles;
    for (const auto& d : content.displays) titles.push_back(d.title + " " + d.symbol);
    EXPECT_EQ(titles, (std::vector<std::string>{"显示器 1（内置） laptopcomputer", "显示器 2（外接） display"}));
    const auto path = std::string(KELVARA_SCREENSHOT_DIR) + "/power_flow_details_displays-" + (dark ? "dark" : "light") +
                      ".png";
    EXPECT_TRUE(popup->grab().save(QString::fromStdString(path))) << path;
}

INSTANTIATE_TEST_SUITE_P(Appearances, PanelScreenshotTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Dark" : "Light"; });

// The histories read the settings window's visibility from the behaviour
// service, which start-up also hands the preferences.
TEST_F(PanelFromStatusItemTest, SettingsWindowVisibilityReachesTheBehaviourService) {
    auto behavior = std::make_shared<ReferenceBehaviorService>(main, ReferenceBehaviorDependencies{});
    ReferenceBehaviorService::setShared(behavior);
    delegate = launchWith(&windows);
    EXPECT_EQ(behavior->settings().get(), &delegate->settings());
    windows.bringSettingsWindowForward();
    settle();
    EXPECT_TRUE(behavior->dashboardVisible);
    ReferenceBehaviorService::setShared(nullptr);
}

TEST_F(PanelFromStatusItemTest, EscapeInTheLimitFieldDropsTheDraftThenClosesThePanel) {
    openPanel();
    auto& limit = delegate->chargeService().chargeLimit;
    const auto before = limit();
    auto* header = content().header();
    click(header->pill());
    ASSERT_TRUE(header->field()->isVisible());
    key(Qt::Key_9);
    key(Qt::Key_5);
    ASSERT_EQ(header->field()->text().toStdString(), "95");

    // The first Escape ends the edit and leaves the panel up.
    key(Qt::Key_Escape);
    EXPECT_FALSE(header->field()->isVisible());
    EXPECT_TRUE(windows.isPanelVisible());
    EXPECT_EQ(limit(), before);

    // The next one closes the panel; nothing is committed on the way out.
    key(Qt::Key_Escape);
    EXPECT_FALSE(windows.isPanelVisible());
    EXPECT_EQ(limit(), before);

    // Return still commits what was typed.
    windows.statusBarController()->model().togglePopover();
    settle(1);
    ASSERT_TRUE(windows.isPanelVisible());
    click(header->pill());
    key(Qt::Key_9);
    key(Qt::Key_0);
    key(Qt::Key_Return);
    EXPECT_EQ(limit(), 90);
}

// The power-flow diagram in the panel over the simulated Mac: the battery
// joins once it has charged for a while, the MacBook tile folds the outputs,
// an output tile opens the details, and the details never outlive the panel.
TEST_F(PanelFromStatusItemTest, PowerFlowDiagramFollowsTheMachine) {
    machine.setHardwarePercent(50);
    auto* flow = openPanelOnItsDiagram();
    ASSERT_NE(flow, nullptr);
    EXPECT_TRUE(flow->model().flowing());
    EXPECT_TRUE(flow->model().batteryNodeShown());
    EXPECT_TRUE(flow->model().sweepTicking());
    const auto clickTile = [&](const std::string& id) {
        const auto rect = flow->tileRect(id);
        ASSERT_TRUE(rect) << id;
        QTest::mouseClick(panel().windowHandle(), Qt::LeftButton, {},
                          flow->mapTo(&panel(), rect->center().toPoint()));
        settle(0);
    };
    clickTile("macbook");
    EXPECT_FALSE(flow->model().expanded());
    clickTile("macbook");
    clickTile("out.other");
    auto* popup = flow->detailsPopup();
    ASSERT_TRUE(popup && popup->isVisible());
    EXPECT_TRUE(windows.isPanelVisible()) << "opening the details is not leaving the panel";
    const QImage shot = panel().grab().toImage();
    EXPECT_TRUE(shot.save(QString(KELVARA_SCREENSHOT_DIR) + "/panel_power_flow.png"));

    // Escape in the details closes them and leaves the panel up.
    QTest::keyClick(popup->windowHandle(), Qt::Key_Escape);
    settle(0);
    EXPECT_FALSE(flow->detailsPopup());
    EXPECT_FALSE(flow->model().showingDetails());
    EXPECT_TRUE(windows.isPanelVisible());

    // Closing the panel takes the details along; they do not come back.
    clickTile("out.other");
    ASSERT_TRUE(flow->detailsPopup());
    windows.statusBarController()->model().togglePopover();
    settle(1);
    ASSERT_FALSE(windows.isPanelVisible());
    EXPECT_FALSE(flow->detailsPopup());
    EXPECT_FALSE(flow->model().sweepTicking());
    windows.statusBarController()->model().togglePopover();
    settle(1);
    ASSERT_TRUE(windows.isPanelVisible());
    EXPECT_FALSE(flow->detailsPopup());
    EXPECT_FALSE(flow->model().showingDetails());
}

// Mouse input on the real panel: a long press on a card enters edit mode, a
// drag of one card onto another changes the stored order once, and Return
// ends edit mode.
TEST_F(PanelFromStatusItemTest, LongPressThenDragReordersTheCards) {
    openPanel();
    auto& settings = delegate->settings();
    for (const auto& raw : allKeys()) setEnabled(*fromRawText<PopoverWidgetKey>(raw), false, settings);
    setEnabled(PopoverWidgetKey::specs, true, settings);
    setEnabled(PopoverWidgetKey::health, true, settings);
    settle();
    for (int turn = 0; turn < 20 && !laidOut(); ++turn) settle(0);
    QWindow* window = panel().windowHandle();
    const auto centre = [&](PopoverWidgetKey key) {
        QWidget* card = content().card(key);
        return card->mapTo(&panel(), card->rect().center());
    };

    // Outside any card (the power-flow diagram at the top of the list): no edit mode.
    const QPoint bar = content().widgetList()->mapTo(&panel(), QPoint(content().widgetList()->width() / 2, 30));
    QTest::mousePress(window, Qt::LeftButton, {}, bar);
    main.advance(seconds(0.6));
    QTest::mouseRelease(window, Qt::LeftButton, {}, bar);
    settle();
    EXPECT_FALSE(settings.popoverEditMode());

    QTest::mousePress(window, Qt::LeftButton, {}, centre(PopoverWidgetKey::health));
    main.advance(seconds(0.6));
    QTest::mouseRelease(window, Qt::LeftButton, {}, centre(PopoverWidgetKey::health));
    settle();
    ASSERT_TRUE(settings.popoverEditMode());
    for (int turn = 0; turn < 20 && !laidOut(); ++turn) settle(0);
    ASSERT_TRUE(content().editPanel()->isVisible());
    ASSERT_NE(content().card(PopoverWidgetKey::health)->minusButton(), nullptr);

    int changes = 0;
    auto watch = settings.popoverWidgetOrder.observeChanges([&](const std::vector<std::string>&) { ++changes; });
    const QPoint from = centre(PopoverWidgetKey::health);
    const QPoint onto = centre(PopoverWidgetKey::specs);
    QTest::mousePress(window, Qt::LeftButton, {}, from);
    EXPECT_EQ(settings.draggingPopoverWidget(), std::optional<std::string>("health"));
    QTest::mouseMove(window, onto);
    QTest::mouseMove(window, onto + QPoint(0, 2));
    QTest::mouseRelease(window, Qt::LeftButton, {}, onto);
    settle();
    EXPECT_EQ(changes, 1);
    const auto order = settings.normalizedPopoverWidgetOrder();
    EXPECT_LT(std::find(order.begin(), order.end(), "health"), std::find(order.begin(), order.end(), "specs"));
    EXPECT_LT(content().card(PopoverWidgetKey::health)->y(), content().card(PopoverWidgetKey::specs)->y());
    EXPECT_EQ(settings.draggingPopoverWidget(), std::nullopt);

    key(Qt::Key_Return);
    EXPECT_FALSE(settings.popoverEditMode());
}

// The panel's height follows its content whenever the content changes: it
// grows for the edit panel, shrinks again once edit mode ends, and shrinks
// when a widget is removed in edit mode.
TEST_F(PanelFromStatusItemTest, PanelHeightFollowsTheContentThroughEditMode) {
    openPanel();
    auto& settings = delegate->settings();
    for (const auto& raw : allKeys()) setEnabled(*fromRawText<PopoverWidgetKey>(raw), false, settings);
    for (auto key : {PopoverWidgetKey::specs, PopoverWidgetKey::health, PopoverWidgetKey::powerMode}) {
        setEnabled(key, true, settings);
    }
    const auto settled = [&] {
        settle();
        for (int turn = 0; turn < 20 && !laidOut(); ++turn) settle(0);
        return laidOut();
    };
    ASSERT_TRUE(settled());
    const double resting = panel().frame().height;
    const double top = panel().frame().maxY();

    settings.popoverEditMode = true;
    ASSERT_TRUE(settled());
    const double editing = panel().frame().height;
    EXPECT_GT(editing, resting) << "the edit panel adds its height";

    click(content().editPanel()->doneButton());
    ASSERT_FALSE(settings.popoverEditMode());
    ASSERT_TRUE(settled());
    EXPECT_EQ(panel().frame().height, resting) << "the edit mode's height stays after 已完成";
    EXPECT_EQ(panel().frame().maxY(), top) << "the top edge stays";

    settings.popoverEditMode = true;
    ASSERT_TRUE(settled());
    click(content().card(PopoverWidgetKey::specs)->minusButton());
    ASSERT_TRUE(settled());
    EXPECT_LT(panel().frame().height, editing) << "a removed widget leaves its height behind";
    click(content().editPanel()->doneButton());
    ASSERT_TRUE(settled());
    EXPECT_LT(panel().frame().height, resting);
    EXPECT_EQ(panel().frame().maxY(), top);
}

// The Dock icon is the application's entry in the task bar: a regular
// application lists its settings and onboarding windows, an accessory keeps
// every window out of it, switched live; a window shown later follows the
// policy of the moment.
TEST_F(PanelFromStatusItemTest, DockIconSwitchKeepsTheWindowsInOrOutOfTheTaskBar) {
    delegate = launchWith(&windows, {{"showDockIcon", true}});
    settle();
    QWidget* settingsWindow = windows.mainWindowController()->window();
    QWidget* onboardingWindow = delegate->onboardingWindowController()->window();
    QWidget* strip = &windows.statusBarController()->strip();
    onboardingWindow->show();
    ASSERT_TRUE(settingsWindow->isVisible()) << "opened half a second after launch";
    const auto skips = [](QWidget* w) { return TaskbarPresence::skipsTaskbar(w); };
    EXPECT_FALSE(skips(settingsWindow));
    EXPECT_FALSE(skips(onboardingWindow));
    EXPECT_TRUE(skips(strip));

    delegate->settings().showDockIcon = false;
    settle(0);
    EXPECT_TRUE(skips(settingsWindow));
    EXPECT_TRUE(skips(onboardingWindow));
    EXPECT_TRUE(settingsWindow->isVisible()) << "the switch hides nothing";
    windows.statusBarController()->model().togglePopover();
    settle(1);
    ASSERT_TRUE(windows.isPanelVisible());
    EXPECT_TRUE(skips(&panel()));

    settingsWindow->hide();
    delegate->settings().showDockIcon = true;
    settle(0);
    windows.bringSettingsWindowForward();
    settle(0);
    EXPECT_FALSE(skips(settingsWindow));
    EXPECT_TRUE(skips(&panel()));
}

// "Show the application" on a right click brings the application's windows
// forward before the settings window opens; the notch check asks about the
// status item's screen.
TEST_F(PanelFromStatusItemTest, RightClickActivatesTheApplicationAndThePanelKnowsItsScreen) {
    delegate = launchWith(&windows, {{"autoLaunch", true}});
    settle();
    QWidget* onboardingWindow = delegate->onboardingWindowController()->window();
    onboardingWindow->show();
    QWidget elsewhere;
    elsewhere.show();
    elsewhere.activateWindow();
    settle(0);
    ASSERT_EQ(QApplication::activeWindow(), &elsewhere);
    windows.activateApplication();
    settle(0);
    EXPECT_EQ(QApplication::activeWindow(), onboardingWindow);

    elsewhere.activateWindow();
    delegate->settings().rightClickBehavior = RightClickBehavior::showApp;
    windows.statusBarController()->model().togglePopover(StatusItemClick::right);
    settle(0);
    EXPECT_TRUE(windows.isSettingsWindowVisible());
    EXPECT_EQ(QApplication::activeWindow(), windows.mainWindowController()->window());

    const auto screen = windows.panelScreen();
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->frame.size(), (ui::Size{double(QGuiApplication::primaryScreen()->geometry().width()),
                                              double(QGuiApplication::primaryScreen()->geometry().height())}));
    EXPECT_EQ(screen->safeAreaTop, 0);
}

// A Mac of the macOS the parameter names, with the engine reaching the
// system's own limit in-process as the application does.
class MacProfilePanelTest : public PanelFromStatusItemTest, public ::testing::WithParamInterface<std::string> {
protected:
    MacProfilePanelTest() : PanelFromStatusItemTest(*sim::MachineProfile::byName(GetParam())) {
        nativeLimit = std::make_shared<shared::NativeChargeLimitController>(powerUI, simulated.systemInfo());
    }
    ~MacProfilePanelTest() override {
        delegate.reset();
        nativeLimit.reset();
    }
    bool onTahoe() const { return GetParam() == "apple-silicon-26.4"; }

    platform::sim::InProcessPowerUI powerUI{machine};
};

// The conflict banner leaves out the system's own limit once the engine
// holds it: on macOS 26.4 a warning about nothing but "充电上限" shows no
// banner; on macOS 15 the same warning does.
TEST_P(MacProfilePanelTest, ChargeLimitWarningIsLeftOutWhileTheEngineHoldsTheNativeLimit) {
    openPanel();
    auto& engine = delegate->chargeService();
    if (onTahoe()) {
        ASSERT_TRUE(waitUntil([&] { return engine.nativeControlReady(); }));
    }
    ASSERT_TRUE(waitUntil([&] { return delegate->systemCheckService().checkResult().has_value(); }));
    delegate->bannerCheck() = BannerCheckResult{{{std::string(BannerCheckResult::kNativeLimitTitle), true}}};
    settle();
    EXPECT_EQ(content().model().systemCheckBanner().has_value(), !onTahoe());
    EXPECT_EQ(content().systemCheckBanner()->isVisible(), !onTahoe());

    // Any other warning still shows, without the limit's title.
    delegate->bannerCheck() = BannerCheckResult{
        {{std::string(BannerCheckResult::kNativeLimitTitle), true}, {"优化电池充电", true}}};
    settle();
    ASSERT_TRUE(content().systemCheckBanner()->isVisible());
    EXPECT_EQ(content().systemCheckBanner()->text().contains(QString::fromUtf8(BannerCheckResult::kNativeLimitTitle)),
              !onTahoe());
}

// On macOS 26 the panel sits on the glass surface: no shadow of the
// window's own, the light look in either scheme, an opaque background while
// transparency is reduced, and the cards in the glass material. Earlier
// systems keep the rounded, shadowed panel and follow the scheme.
TEST_P(MacProfilePanelTest, PanelSitsOnGlassOnlyFromMacOS26) {
    openPanel();
    auto* host = qobject_cast<NativeMenuGlassView*>(panel().installedContent());
    EXPECT_EQ(host != nullptr, onTahoe());
    EXPECT_EQ(panel().hasShadow(), !onTahoe());
    EXPECT_EQ(content().glassBridge() != nullptr, onTahoe());
    // The battery joins the diagram a while after its charging is seen, and
    // on macOS 26 charging follows the system limit's probe on another
    // thread: the shots show the diagram once its battery has joined.
    auto* flow = content().findChild<PowerFlowSankeyView*>();
    ASSERT_NE(flow, nullptr);
    ASSERT_TRUE(waitUntil([&] {
        settle(PowerFlowSankeyModel::kBatteryNodeDelay);
        return flow->model().batteryNodeShown();
    }));
    const std::string name = std::string(KELVARA_SCREENSHOT_DIR) + "/panel_" + (onTahoe() ? "glass-26.4" : "15");
    for (bool dark : {false, true}) {
        AppearanceScope appearance(dark);
        content().refresh();
        settle(0);
        const bool lightContent = content().palette().color(QPalette::Window).lightness() > 200;
        EXPECT_EQ(lightContent, onTahoe() || !dark);
        const auto path = name + (dark ? "-dark" : "-light") + ".png";
        EXPECT_TRUE(desktopShot(dark).save(QString::fromStdString(path))) << path;
    }
    if (!onTahoe()) return;
    ASSERT_NE(host, nullptr);
    EXPECT_TRUE(host->glass()->isVisible());
    delegate->settings().reduceTransparency = true;
    settle();
    EXPECT_TRUE(host->model().reduced);
    EXPECT_FALSE(host->glass()->isVisible());
    EXPECT_EQ(host->content()->parentWidget(), host);
    for (bool dark : {false, true}) {
        AppearanceScope appearance(dark);
        content().refresh();
        settle(0);
        // Each header pill keeps a background of its own on the opaque surface.
        const QImage shot = panel().grab().toImage();
        for (auto* pill : content().header()->findChildren<HeaderButton*>()) {
            if (!pill->isVisible() || pill->isActive()) continue;
            const auto at = [&](int x) { return shot.pixelColor(pill->mapTo(&panel(), QPoint(x, pill->height() / 2))); };
            const QColor inside = at(4);
            const QColor outside = at(-4);
            const int difference = std::abs(inside.red() - outside.red()) + std::abs(inside.green() - outside.green()) +
                                   std::abs(inside.blue() - outside.blue());
            EXPECT_GT(difference, 3) << pill->accessibleName().toStdString() << (dark ? " in a dark system" : "");
        }
        EXPECT_TRUE(desktopShot(dark).save(QString::fromStdString(name + "-reduced" + (dark ? "-dark" : "") + ".png")));
    }
    delegate->settings().reduceTransparency = false;
    settle();
    EXPECT_FALSE(host->model().reduced);
    EXPECT_TRUE(host->glass()->isVisible());
}

// Under a dark system the power-flow details take the panel's look: the
// light glass look on macOS 26, the system's dark one before it.
TEST_P(MacProfilePanelTest, PowerFlowDetailsTakeThePanelsAppearance) {
    AppearanceScope appearance(true);
    machine.setAdapterWatts(96);
    machine.setSystemLoad(15);
    openPanel();
    content().refresh();
    auto* flow = content().findChild<PowerFlowSankeyView*>();
    ASSERT_NE(flow, nullptr);
    settle(3);
    auto* popup = openDetails(*flow);
    ASSERT_TRUE(popup && popup->isVisible());
    const QColor surface = popup->palette().color(QPalette::Window);
    EXPECT_EQ(surface, content().palette().color(QPalette::Window));
    EXPECT_EQ(surface.lightness() > 200, onTahoe()) << surface.name().toStdString();
    if (onTahoe()) {
        EXPECT_TRUE(popup->grab().save(QString(KELVARA_SCREENSHOT_DIR) + "/panel_glass-26.4_power_flow_details-dark.png"));
    }
}

// The panel on glass over another window, in a light and a dark system.
class GlassOverWindowTest : public PanelFromStatusItemTest, public ::testing::WithParamInterface<bool> {
protected:
    GlassOverWindowTest() : PanelFromStatusItemTest(*sim::MachineProfile::byName("apple-silicon-26.4")) {
        nativeLimit = std::make_shared<shared::NativeChargeLimitController>(powerUI, simulated.systemInfo());
    }
    ~GlassOverWindowTest() override {
        delegate.reset();
        nativeLimit.reset();
    }

    // A window full of text under the panel and the details: black and
    // white cells, each lettered in the other colour.
    QImage overBusyWindow(const QRect& area, const std::vector<QWidget*>& windows) {
        QImage shot(area.size(), QImage::Format_ARGB32_Premultiplied);
        QPainter p(&shot);
        QFont f;
        f.setPixelSize(11);
        p.setFont(f);
        for (int y = 0; y < area.height(); y += kCell) {
            for (int x = 0; x < area.width(); x += kCell) {
                const bool black = ((x + y) / kCell) % 2 == 0;
                p.fillRect(x, y, kCell, kCell, black ? Qt::black : Qt::white);
                p.setPen(black ? Qt::white : Qt::black);
                p.drawText(QRect(x, y, kCell, kCell), Qt::AlignCenter, "Ab按");
            }
        }
        p.translate(-area.topLeft());
        for (QWidget* w : windows) p.drawPixmap(w->geometry().topLeft(), w->grab());
        return shot;
    }
    static constexpr int kCell = 24;

    platform::sim::InProcessPowerUI powerUI{machine};
};

// Over a window's text the glass, unblurred, keeps the panel's texts and the
// orange notice readable: the surface each is drawn on, wherever it lies over
// black or white, stands 4.5:1 apart from them. The details beside the panel
// are on the same glass.
TEST_P(GlassOverWindowTest, PanelAndDetailsReadOverAWindowsText) {
    const bool dark = GetParam();
    AppearanceScope appearance(dark);
    machine.setAdapterWatts(96);
    machine.setSystemLoad(15);
    openPanel();
    auto* host = qobject_cast<NativeMenuGlassView*>(panel().installedContent());
    ASSERT_NE(host, nullptr);
    ASSERT_TRUE(waitUntil([&] { return delegate->systemCheckService().checkResult().has_value(); }));
    delegate->bannerCheck() = BannerCheckResult{{{"优化电池充电", true}}};
    content().refresh();
    settle();
    auto* banner = content().systemCheckBanner();
    ASSERT_TRUE(banner->isVisible());
    auto* flow = content().findChild<PowerFlowSankeyView*>();
    ASSERT_NE(flow, nullptr);
    settle(3);
    auto* popup = openDetails(*flow);
    ASSERT_TRUE(popup && popup->isVisible());

    const QRect area = panel().geometry().united(popup->geometry()).adjusted(-kCell, -kCell, kCell, kCell);
    const QImage shot = overBusyWindow(area, {&panel(), popup});
    const auto path = std::string(KELVARA_SCREENSHOT_DIR) + "/panel_glass-26.4_over_window-" +
                      (dark ? "dark" : "light") + ".png";
    EXPECT_TRUE(shot.save(QString::fromStdString(path))) << path;

    // The surface along a line of a widget's own pixels, in shot coordinates.
    const auto surfaceAlong = [&](QWidget& w, QPoint from, QPoint to) {
        std::vector<QColor> seen;
        const QPoint origin = w.mapToGlobal(QPoint(0, 0)) - area.topLeft();
        const int n = std::max(std::abs(to.x() - from.x()), std::abs(to.y() - from.y()));
        for (int i = 0; i <= n; ++i) seen.push_back(shot.pixelColor(origin + from + (to - from) * i / n));
        return seen;
    };
    const QColor text = content().palette().color(QPalette::WindowText);
    QColor secondaryText = text;
    secondaryText.setAlphaF(float(ui::kSecondaryOpacity));
    const auto readsOn = [](const QColor& ink, const std::vector<QColor>& surface, const char* what) {
        double least = 21;
        for (const QColor& s : surface) least = std::min(least, ui::contrastRatio(ui::composite(ink, s), s));
        EXPECT_GE(least, ui::kTextContrast) << what;
    };
    // Beside the cards, from top to bottom: only the glass lies there.
    const int side = 4;
    const auto glass = surfaceAlong(content(), {side, 60}, {side, content().height() - 60});
    readsOn(text, glass, "primary text on the panel");
    readsOn(secondaryText, glass, "secondary text on the panel");
    // The banner's margin above its text.
    const QColor ink = banner->findChild<QLabel*>()->palette().color(QPalette::WindowText);
    readsOn(ink, surfaceAlong(*banner, {12, 3}, {banner->width() - 12, 3}), "the banner's text");
    // The details' margin, on the same glass: over black and over white
    // alike they look as the panel does.
    const auto details = surfaceAlong(*popup, {side, 60}, {side, popup->height() - 60});
    readsOn(text, details, "primary text in the details");
    readsOn(secondaryText, details, "secondary text in the details");
    const auto darkest = [](const std::vector<QColor>& colors) {
        return *std::min_element(colors.begin(), colors.end(),
                                 [](const QColor& a, const QColor& b) { return a.lightness() < b.lightness(); });
    };
    const auto lightest = [](const std::vector<QColor>& colors) {
        return *std::max_element(colors.begin(), colors.end(),
                                 [](const QColor& a, const QColor& b) { return a.lightness() < b.lightness(); });
    };
    EXPECT_NEAR(darkest(details).lightness(), darkest(glass).lightness(), 2) << "the details' glass over black";
    EXPECT_NEAR(lightest(details).lightness(), lightest(glass).lightness(), 2) << "the details' glass over white";
    EXPECT_EQ(popup->cornerRadius(), MenuBarPanel::kCornerRadius);
}

INSTANTIATE_TEST_SUITE_P(Appearances, GlassOverWindowTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Dark" : "Light"; });

// The details' scroll bar keeps inside their rounded shape: each of its
// corners lies within the popup's rounded outline.
TEST_F(PanelFromStatusItemTest, DetailsScrollBarStaysInsideTheRoundedCorners) {
    auto* flow = openPanelOnItsDiagram();
    ASSERT_NE(flow, nullptr);
    auto* popup = openDetails(*flow);
    ASSERT_TRUE(popup && popup->isVisible());
    // A list longer than the popup, as with every group open on a short screen.
    popup->details()->widget()->setMinimumHeight(3 * popup->height());
    settle(0);
    QScrollBar* bar = popup->details()->verticalScrollBar();
    ASSERT_TRUE(bar->isVisible());
    QPainterPath shape;
    shape.addRoundedRect(QRectF(popup->rect()), popup->cornerRadius(), popup->cornerRadius());
    const QRectF r(bar->mapTo(popup, QPoint(0, 0)), bar->size());
    for (const QPointF& corner : {r.topLeft(), r.topRight(), r.bottomLeft(), r.bottomRight()}) {
        EXPECT_TRUE(shape.contains(corner)) << corner.x() << "," << corner.y() << " in " << popup->width() << "x"
                                            << popup->height();
    }
}

INSTANTIATE_TEST_SUITE_P(Profiles, MacProfilePanelTest, ::testing::Values("apple-silicon-15", "apple-silicon-26.4"),
                         [](const auto& info) { return info.param == "apple-silicon-26.4" ? "Tahoe" : "Sequoia"; });

}  // namespace
}  // namespace kelvara::app::testing
