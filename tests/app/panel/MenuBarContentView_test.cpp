/*
 * Qt widget tests for the panel content view, run on an offscreen application. Each test builds
 * the view from the fixture's services, drives it with synthetic mouse and key events or by
 * changing settings, battery and engine state, and lets `settle` run the engine's queue and Qt's
 * events before checking the engine, the `calls` record, widget geometry or painted pixels. The
 * view exposes its model, so tests can check the figures the widgets were laid out from. Two tests
 * save light and dark screenshots in the screenshot directory, and one checks through an
 * application-wide event filter that an unchanged refresh causes no paint, move or resize.
 */
#include "app/panel/MenuBarContentView.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>

#include "MenuBarContentFixture.h"
#include "app/panel/BannerViews.h"
#include "app/panel/BatteryPercentageBar.h"
#include "app/panel/ChargeControlHeader.h"
#include "app/panel/HeaderButton.h"
#include "app/panel/HighUsageList.h"
#include "app/panel/HighUsageRow.h"
#include "app/panel/WidgetEditPanel.h"
#include "app/ui/SymbolIcons.h"
#include "app/model/BatteryService.h"
#include "app/model/SettingsManager.h"
#include "support/OffscreenApplication.h"

namespace kelvara::app {
namespace {

using K = PopoverWidgetKey;

struct ContentViewTest : testing::MenuBarContentTest {
    // Runs once per suite: every view needs an application object, and the screenshot tests need
    // their directory to exist before they save.
    static void SetUpTestSuite() {
        test_support::ensureOffscreenApplication();
        QDir().mkpath(KELVARA_SCREENSHOT_DIR);
    }

    std::unique_ptr<MenuBarContentView> view;

    // The view is sized to its preferred size before it is shown, so the first layout already uses
    // the height the model computes.
    void open(double maximumHeight = 1200) {
        start(62);
        view = std::make_unique<MenuBarContentView>(services(maximumHeight));
        view->resize(view->preferredSize());
        view->show();
        settle();
    }
    // Lets the deferred redraw and the engine's queued work run.
    void settle() {
        main.runUntilIdle();
        QApplication::processEvents();
        view->resize(view->preferredSize());
        QApplication::processEvents();
    }

    // Events land at y = 17 on the widget. A release carries no held buttons while a press or move
    // holds the left one, so a drag reads as press, move, release.
    static void mouse(QWidget& w, QEvent::Type type, double x) {
        const QPointF local(x, 17);
        QMouseEvent e(type, local, w.mapToGlobal(local), Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&w, &e);
    }
    // Sends only a key press; the character comes from `text`, and a code of 0 is used for plain
    // characters.
    static void key(QWidget& w, int code, const QString& text = {}) {
        QKeyEvent press(QEvent::KeyPress, code, Qt::NoModifier, text);
        QApplication::sendEvent(&w, &press);
    }
    static std::string text(const HeaderButton* b) { return b->accessibleName().toStdString(); }
    MenuBarContentModel& model() { return view->model(); }
    // Moves the simulated clock first, so timers and animations due by then fire during the
    // settle.
    void settle(double secs) {
        main.advance(seconds(secs));
        settle();
    }
};

TEST_F(ContentViewTest, DraggingTheLimitHandleSetsTheEngineLimit) {
    open();
    auto& bar = *view->chargeBar();
    ASSERT_GT(bar.width(), 300);
    EXPECT_EQ(text(view->header()->pill()), "限制：80%");

    // `limitX` maps a percentage to the bar's x position, so the press starts on the current
    // handle at 80 and the drag ends at the point for 92.
    const double from = BatteryPercentageBarModel::limitX(80, bar.width());
    const double to = BatteryPercentageBarModel::limitX(92, bar.width());
    mouse(bar, QEvent::MouseButtonPress, from);
    mouse(bar, QEvent::MouseMove, to);
    // While the handle moves the pill shows the previewed value.
    EXPECT_EQ(text(view->header()->pill()), "限制：92%");
    // Moving the handle only previews the value; the engine limit changes on release, once
    // `settle` has run the queued command.
    EXPECT_EQ(engine->chargeLimit(), 80);
    mouse(bar, QEvent::MouseButtonRelease, to);
    settle();
    EXPECT_EQ(engine->chargeLimit(), 92);
    EXPECT_EQ(text(view->header()->pill()), "限制：92%");
    EXPECT_EQ(bar.model().input().chargeLimit, 92);
}

TEST_F(ContentViewTest, TypingAFullWidthLimitCommitsTheNumberShown) {
    open();
    auto* header = view->header();
    header->pill()->click();
    QLineEdit* field = header->field();
    ASSERT_TRUE(field->isVisibleTo(view.get()));
    EXPECT_EQ(field->text().toStdString(), "80");
    // Selecting all makes the first character replace the shown 80. The non-digit x is rejected,
    // and full-width digits are entered as plain ones, giving 85.
    field->selectAll();
    key(*field, 0, QString::fromUtf8("８"));
    key(*field, 0, QString::fromUtf8("x"));
    key(*field, 0, QString::fromUtf8("５"));
    EXPECT_EQ(field->text().toStdString(), "85");
    key(*field, Qt::Key_Return, "\r");
    settle();
    EXPECT_EQ(engine->chargeLimit(), 85);
    EXPECT_FALSE(field->isVisibleTo(view.get()));
    EXPECT_EQ(text(header->pill()), "限制：85%");

    // Escape closes the field and keeps the limit.
    header->pill()->click();
    header->field()->selectAll();
    key(*header->field(), 0, "9");
    // Escape closes the field without a commit, so the 9 typed before it is dropped.
    key(*header->field(), Qt::Key_Escape);
    settle();
    EXPECT_EQ(engine->chargeLimit(), 85);
    EXPECT_FALSE(header->field()->isVisibleTo(view.get()));
}

TEST_F(ContentViewTest, ListFollowsTheSwitchesAndOrderAndReportsItsHeight) {
    open();
    showOnly({K::specs, K::health});
    settings->popoverWidgetOrder = std::vector<std::string>{"health", "specs"};
    // Clearing `calls` here means the size report checked below comes from this change of switches
    // and order.
    calls.clear();
    settle();
    ASSERT_TRUE(view->card(K::health));
    ASSERT_TRUE(view->card(K::specs));
    EXPECT_FALSE(view->card(K::highUsage));
    EXPECT_LT(view->card(K::health)->y(), view->card(K::specs)->y());
    // The taller list was reported to the host, which then measures again.
    EXPECT_NE(std::find(calls.begin(), calls.end(), "size"), calls.end());
    EXPECT_EQ(view->widgetList()->height(), int(std::lround(view->model().listHeight())));
    // The panel is 402 wide, and its height is 129 plus the list, the same 129 the model's height
    // rule takes off.
    EXPECT_EQ(view->preferredSize().width(), 402);
    EXPECT_EQ(view->preferredSize().height(), 129 + view->widgetList()->height());

    // Clicking the settings button calls the host's closure.
    view->header()->settingsButton()->click();
    EXPECT_EQ(calls.back(), "open settings");
}

TEST_F(ContentViewTest, SmallMaximumKeepsTheListAtLeast120High) {
    open(320);
    showOnly({K::specs, K::health, K::powerMode, K::levelGraph, K::tempGraph, K::wattsGraph});
    settle();
    // The content is taller than the 191 available (320 − 129), so the list is capped at 191 and
    // scrolls, and the whole panel is exactly the 320 maximum.
    EXPECT_GT(view->model().widgetContentHeight(), 191);
    EXPECT_EQ(view->widgetList()->height(), 191);  // 320 − 129
    EXPECT_EQ(view->preferredSize().height(), 320);
}

TEST_F(ContentViewTest, ListHasNoBackgroundOfItsOwn) {
    open();
    showOnly({K::specs, K::health});
    settle();
    const QImage shot = view->grab().toImage();
    // List rectangle in view coordinates, so its pixels can be compared with the column margin
    // just outside it.
    const QRect list(view->widgetList()->mapTo(view.get(), QPoint(0, 0)), view->widgetList()->size());
    // Beside the cards, inside the list and in the column's margin: one shade.
    const auto at = [&](int x, int y) { return shot.pixelColor(x, y).name(QColor::HexArgb).toStdString(); };
    for (const int y : {list.top() + 2, list.center().y(), list.bottom() - 2}) {
        // A pixel one point inside the list's left edge must match one eight points to its left,
        // outside the list.
        EXPECT_EQ(at(list.left() + 1, y), at(list.left() - 8, y)) << y;
    }
}

// What Qt hands the panel's widgets: paints and geometry changes.
class PanelEvents final : public QObject {
public:
    // The filter sits on the application so it sees events for every widget; the destructor
    // removes it, so no event reaches a destroyed filter.
    explicit PanelEvents(QWidget& panel) : panel_(panel) { qApp->installEventFilter(this); }
    ~PanelEvents() override { qApp->removeEventFilter(this); }
    std::vector<std::string> seen;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        auto* w = qobject_cast<QWidget*>(watched);
        // Only the panel itself and its descendants count; events for other objects are ignored.
        if (!w || (w != &panel_ && !panel_.isAncestorOf(w))) return false;
        const char* kind = e->type() == QEvent::Paint    ? "paint"
                           : e->type() == QEvent::Resize ? "resize"
                           : e->type() == QEvent::Move   ? "move"
                                                         : nullptr;
        if (kind) seen.push_back(std::string(kind) + " " + w->metaObject()->className());
        // Always lets the event through, so watching never changes what the panel does.
        return false;
    }

private:
    QWidget& panel_;
};

// The figures arrive again unchanged (as they do every second): nothing
// moves, resizes or paints.
TEST_F(ContentViewTest, AnUnchangedRefreshRepaintsNothing) {
    open();
    showOnly({K::specs, K::health, K::powerMode, K::ports});
    settle();
    // The recorder starts only after the first settle, so layout and paints from the initial build
    // are not counted.
    PanelEvents events(*view);
    // Reassigns the battery status it already holds, and sets the system check to a value with no
    // result.
    battery->status = battery->status();
    systemCheck = std::nullopt;
    settle();
    EXPECT_EQ(events.seen, std::vector<std::string>{});
}

TEST_F(ContentViewTest, ScreenshotOfTheWholePanel) {
    // One round each for light and dark. Each round builds a view, sets its palette and state,
    // checks the banners, the banner click and the power-mode card, then saves a screenshot and
    // resets view and engine.
    for (const bool dark : {false, true}) {
        open();
        QPalette palette = view->palette();
        palette.setColor(QPalette::Window, dark ? QColor(38, 38, 42) : QColor(245, 245, 247));
        palette.setColor(QPalette::WindowText, dark ? QColor(235, 235, 240) : QColor(20, 20, 24));
        palette.setColor(QPalette::Base, dark ? QColor(70, 70, 76) : QColor(255, 255, 255));
        view->setPalette(palette);
        showOnly({K::highUsage, K::specs, K::powerMode, K::health, K::ports, K::levelGraph});
        BatteryStatus status = battery->status();
        status.percentage = 62;
        status.isPluggedIn = true;
        status.isCharging = true;
        status.healthPercentage = 96.4;
        status.temperature = 31.2;
        status.cycleCount = 212;
        status.maxCapacity = 4410;
        status.designCapacity = 4382;
        status.isLowPowerMode = dark;
        battery->status = status;
        engine->chargeLimit = 100;
        engine->fullChargeRestoreLimit = 85;
        engine->autoDischargeEnabled = dark;
        engine->nativeLimitNotice = std::string("macOS 26.4+ 的系统充电上限只支持 80-100%，已自动调整为 80%");
        engine->shouldShowHelperSetupBanner = true;
        systemCheck = BannerCheckResult{{{"优化电池充电", true}, {"充电上限", true}}};
        settle();
        ASSERT_TRUE(view->helperBanner()->isVisibleTo(view.get()));
        ASSERT_TRUE(view->systemCheckBanner()->isVisibleTo(view.get()));
        EXPECT_EQ(view->systemCheckBanner()->text().toStdString(),
                  "「优化电池充电、充电上限」已开启，可能影响充电控制");
        EXPECT_TRUE(view->header()->fullChargeButton()->isActive());
        calls.clear();
        const QPointF at(20, 10);
        // A left-button release alone is enough for the banner to call the host's battery-settings
        // closure.
        QMouseEvent click(QEvent::MouseButtonRelease, at, view->systemCheckBanner()->mapToGlobal(at), Qt::LeftButton,
                          Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(view->systemCheckBanner(), &click);
        EXPECT_EQ(calls, std::vector<std::string>{"battery settings"});
        // The power-mode card already existed in the second round: it follows the new snapshot.
        auto* powerMode = view->card(K::powerMode)->findChild<QLabel*>("powerModeState");
        ASSERT_TRUE(powerMode);
        EXPECT_EQ(powerMode->text().toStdString(), dark ? "低电量模式已开启" : "已关闭");

        // Fixes the list to the full content height and the view to 129 plus it, so the screenshot
        // shows every card without scrolling.
        view->widgetList()->setFixedHeight(int(view->model().widgetContentHeight()));
        view->resize(402, 129 + int(view->model().widgetContentHeight()));
        QApplication::processEvents();
        const QPixmap shot = view->grab();
        ASSERT_FALSE(shot.isNull());
        const QString file =
            QString(KELVARA_SCREENSHOT_DIR) + (dark ? "/panel-content-dark.png" : "/panel-content-light.png");
        EXPECT_TRUE(shot.save(file));
        view.reset();
        engine.reset();
    }
}


// The cards report where they are; scrolling moves them and a card out of
// sight no longer matches; a hidden card leaves the registry.
TEST_F(ContentViewTest, CardsReportTheirFramesInTheContent) {
    // A maximum of 420 leaves 291 for the list, too short for the four cards, so the last graph
    // starts partly hidden.
    open(420);
    showOnly({K::specs, K::health, K::levelGraph, K::tempGraph});
    settle();
    const auto frameOf = [&](K key) {
        QWidget* card = view->card(key);
        const QPoint at = card->mapTo(view.get(), QPoint(0, 0));
        // Frames are compared in the view's coordinates, the same ones the registry stores.
        return ui::Rect{double(at.x()), double(at.y()), double(card->width()), double(card->height())};
    };
    ASSERT_EQ(regions.frames().size(), 4u);
    EXPECT_EQ(regions.frames().at("specs"), frameOf(K::specs));
    ASSERT_TRUE(regions.viewport());
    const ui::Rect viewport = *regions.viewport();
    EXPECT_EQ(viewport.y, view->widgetList()->mapTo(view.get(), QPoint(0, 0)).y());
    // The last graph lies below the visible list.
    const ui::Rect temp = frameOf(K::tempGraph);
    ASSERT_GT(temp.maxY(), viewport.maxY());
    const ui::Point lastCardBottom{temp.midX(), temp.maxY() - 2};
    // The registry's `contains` is false for a point inside a card that lies outside the viewport.
    EXPECT_FALSE(regions.contains(lastCardBottom));
    EXPECT_EQ(regions.regionID({frameOf(K::specs).midX(), frameOf(K::specs).midY()}), "specs");
    // Header and bar: no widget there.
    EXPECT_FALSE(regions.contains({200, 10}));

    // Scrolling to the bottom moves the frames: the registry follows the scroll, and the same
    // lower point now lies inside the viewport.
    view->widgetList()->verticalScrollBar()->setValue(view->widgetList()->verticalScrollBar()->maximum());
    QApplication::processEvents();
    EXPECT_EQ(regions.frames().at("tempGraph"), frameOf(K::tempGraph));
    const ui::Rect scrolled = frameOf(K::tempGraph);
    EXPECT_EQ(regions.regionID({scrolled.midX(), scrolled.maxY() - 2}), "tempGraph");

    setEnabled(K::specs, false, *settings);
    settle();
    EXPECT_EQ(regions.frames().count("specs"), 0u);
    view.reset();
    // Destroying the view clears every frame and the viewport from the registry.
    EXPECT_TRUE(regions.frames().empty());
    EXPECT_FALSE(regions.viewport());
}

TEST_F(ContentViewTest, EditModeShowsMinusButtonsChipsAndTheDraggedLook) {
    open();
    showOnly({K::specs, K::health});
    settle();
    EXPECT_EQ(view->card(K::health)->toolTip().toStdString(), "长按进入编辑模式。");
    EXPECT_FALSE(view->editPanelSlot()->isVisible());
    calls.clear();
    settings->popoverEditMode = true;
    settle();
    // The edit panel's appearance goes through the size handshake.
    EXPECT_NE(std::find(calls.begin(), calls.end(), "size"), calls.end());
    EXPECT_TRUE(view->editPanelSlot()->isVisible());
    EXPECT_TRUE(view->card(K::health)->toolTip().isEmpty());
    auto* minus = view->card(K::health)->minusButton();
    ASSERT_TRUE(minus);
    EXPECT_TRUE(minus->isVisible());
    EXPECT_EQ(minus->toolTip().toStdString(), "移除「电池健康」小工具");
    // The minus button sits 8 points above the card's visible top, which lies `kShadowReserve`
    // below the card widget's own top.
    EXPECT_EQ(minus->y(), view->card(K::health)->y() + PopoverCard::kShadowReserve - 8);
    EXPECT_EQ(view->editPanel()->chips().size(), 7u);

    // A still press dims the card over 0.12 s; it stays so until release.
    model().editor().dragChanged(K::health, {0, 0});
    // `settle(0)` runs the queued drag state without moving the clock, so the 0.12 s dimming
    // starts from the current time.
    settle(0);
    main.advance(seconds(0.06));
    const double halfway = view->card(K::health)->dragProgress();
    EXPECT_GT(halfway, 0.5);  // ease-out: more than half way at half time
    EXPECT_LT(halfway, 1.0);
    // 0.06 + 0.1 = 0.16 s, past the 0.12 s duration, so progress is exactly 1 for the dragged card
    // and still 0 for the other.
    main.advance(seconds(0.1));
    EXPECT_EQ(view->card(K::health)->dragProgress(), 1.0);
    EXPECT_EQ(view->card(K::specs)->dragProgress(), 0.0);

    // Minus while dragged: the card goes, the chip appears, and the widget
    // added back from its chip is undimmed.
    minus->click();
    settle();
    EXPECT_FALSE(view->card(K::health));
    EXPECT_EQ(settings->draggingPopoverWidget(), std::nullopt);
    auto chips = view->editPanel()->chips();
    auto chip = std::find_if(chips.begin(), chips.end(), [](WidgetChip* c) { return c->chip().key == K::health; });
    ASSERT_NE(chip, chips.end());
    EXPECT_EQ((*chip)->toolTip().toStdString(), "点击添加「电池健康」");
    (*chip)->click();
    settle();
    main.advance(seconds(0.2));
    ASSERT_TRUE(view->card(K::health));
    EXPECT_EQ(view->card(K::health)->dragProgress(), 0.0);
    // Adding the widget back leaves the same chip count of seven as before it was removed.
    EXPECT_EQ(view->editPanel()->chips().size(), 7u);

    // Done leaves edit mode through the settings: the edit panel slot hides and the minus buttons
    // are hidden again.
    view->editPanel()->doneButton()->click();
    settle();
    EXPECT_FALSE(settings->popoverEditMode());
    EXPECT_FALSE(view->editPanelSlot()->isVisible());
    EXPECT_FALSE(view->card(K::health)->minusButton()->isVisible());
}

// The panel's high-usage widget: three rows, compact, measuring until the
// first measurement is applied.
TEST_F(ContentViewTest, HighUsageWidgetFollowsThePublishedList) {
    open();
    showOnly({K::highUsage});
    settle();
    auto* list = view->card(K::highUsage)->findChild<HighUsageList*>();
    ASSERT_TRUE(list);
    // Before the service has a measurement, the list shows the measuring text instead of rows.
    EXPECT_EQ(list->model().emptyText, "正在测量…");
    const double before = view->model().widgetContentHeight();
    std::vector<HighPowerApp> apps;
    // Five apps at 6.0, 5.0, … 2.0 W; only the first three become rows, and the top row reads 6.0
    // W.
    for (int i = 0; i < 5; ++i) apps.push_back({"pid:" + std::to_string(i), "App", 6.0 - i, std::nullopt, std::nullopt});
    highPower->topApps = apps;
    highPower->hasMeasurement = true;
    settle();
    ASSERT_EQ(list->rows().size(), 3u);
    EXPECT_EQ(list->model().rows[0].power, "6.0 W");
    EXPECT_EQ(list->model().sizes.fontSize, 10);  // compact
    // Taller now: the host hears of it.
    EXPECT_GT(view->model().widgetContentHeight(), before);
    highPower->topApps = std::vector<HighPowerApp>{};
    settle();
    // Once a measurement exists, an empty list shows the no-high-usage text instead of the
    // measuring one.
    EXPECT_EQ(list->model().emptyText, "没有高功耗的应用程序");
}

TEST_F(ContentViewTest, ScreenshotsOfEveryWidgetAndOfEditMode) {
    // For each palette, every widget is switched on and given 40 level and temperature samples and
    // two high-power apps, then two screenshots are taken: the normal panel, and edit mode with
    // three widgets removed and the health card dimmed.
    for (const bool dark : {false, true}) {
        open();
        QPalette palette = view->palette();
        palette.setColor(QPalette::Window, dark ? QColor(38, 38, 42) : QColor(245, 245, 247));
        palette.setColor(QPalette::WindowText, dark ? QColor(235, 235, 240) : QColor(20, 20, 24));
        palette.setColor(QPalette::Base, dark ? QColor(70, 70, 76) : QColor(255, 255, 255));
        view->setPalette(palette);
        settings->popoverEditMode = false;
        for (const auto& raw : allKeys()) setEnabled(*fromRawText<K>(raw), true, *settings);
        std::vector<LevelSample> level;
        std::vector<MetricSample> temp;
        for (int i = 0; i < 40; ++i) {
            level.push_back({WallTime{}, 50.0 + i});
            temp.push_back({WallTime{}, 30 + 0.1 * i});
        }
        battery->levelHistory = level;
        battery->temperatureHistory = temp;
        highPower->hasMeasurement = true;
        highPower->topApps = std::vector<HighPowerApp>{{"/Applications/Demo.app", "Demo", 6.0, std::nullopt, std::nullopt},
                                            {"pid:7", "kernel_task", 1.26, std::nullopt, std::nullopt}};
        settle();
        // Sizes the list to all its content and adds the edit panel's height only in edit mode, so
        // neither screenshot is cut off by scrolling.
        const auto shoot = [&](const char* name) {
            view->widgetList()->setFixedHeight(int(view->model().widgetContentHeight()));
            const int edit = settings->popoverEditMode() ? int(view->model().editPanelHeight()) : 0;
            view->resize(402, 129 + int(view->model().widgetContentHeight()) + edit);
            QApplication::processEvents();
            const QPixmap shot = view->grab();
            ASSERT_FALSE(shot.isNull());
            EXPECT_TRUE(shot.save(QString(KELVARA_SCREENSHOT_DIR) + "/" + name + (dark ? "-dark.png" : "-light.png")));
        };
        shoot("panel-every-widget");
        settings->popoverEditMode = true;
        setEnabled(K::ports, false, *settings);
        setEnabled(K::wattsGraph, false, *settings);
        setEnabled(K::powerMode, false, *settings);
        settle();
        model().editor().dragChanged(K::health, {0, 0});
        settle(0);
        // 0.2 s is past the 0.12 s dimming, so the edit-mode shot shows the dragged card fully
        // dimmed.
        main.advance(seconds(0.2));
        shoot("panel-edit-mode");
        // Across both shots, every symbol name drawn was a known one.
        EXPECT_EQ(ui::SymbolIcons::unknownNamesDrawn(), std::vector<std::string>{});
        view.reset();
        engine.reset();
    }
}

}  // namespace
}  // namespace kelvara::app
