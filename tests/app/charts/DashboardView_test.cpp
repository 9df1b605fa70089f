// The dashboard page over the charge engine and a battery service whose
// statuses and histories the test publishes, in virtual time, drawn on Qt's
// offscreen platform.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QPaintEvent>
#include <QScreen>
#include <QScrollBar>
#include <cmath>

#include "app/charge/ChargeServiceFixture.h"
#include "app/charts/DashboardView.h"
#include "app/model/SettingsManager.h"
#include "app/settings/PageScreenshot.h"
#include "app/ui/ElidedLabel.h"
#include "support/OffscreenApplication.h"

namespace kelvara::app {
namespace {

using testing::ChargeEngineTest;

// Each test builds the offscreen application first, because no widget can be created without it.
// The 5-second refresh timer and the refresh counter are shared by every page opened in the test.
struct DashboardViewTest : ChargeEngineTest {
    DashboardViewTest() {
        test_support::ensureOffscreenApplication();
        start(40, true);
    }

    ui::ReduceMotionSource motion;
    std::shared_ptr<SettingsManager> settings = std::make_shared<SettingsManager>(defaults, nullptr, nullptr);
    // The timer runs on the test's virtual clock, so advance() fires its ticks deterministically.
    std::shared_ptr<SettingsPageRefreshTimer> timer = std::make_shared<SettingsPageRefreshTimer>(main, seconds(5.0));
    // Counts calls to the refresh callback passed in DashboardServices; the energy-list tests
    // assert on this count.
    int refreshes = 0;
    std::unique_ptr<QWidget> window;
    DashboardView* view = nullptr;

    // The page inside a window that is not shown yet, or as its own window.
    DashboardView& open(bool inWindow = true) {
        // Drops any earlier window first, so reopening inside a test never leaves two pages
        // listening to the same services.
        window.reset();
        view = new DashboardView(main, timer,
                                 DashboardServices{*battery, *engine, *settings, nullptr, [this] { ++refreshes; }, defaults,
                                                   &motion, *date::locate_zone("Asia/Shanghai")});
        // As its own window the view is owned by `window` directly. Inside a wrapper it is owned
        // by the layout, and the 800 × 640 size leaves a page taller than the window, so the page
        // scrolls.
        if (!inWindow) {
            window.reset(view);
            return *view;
        }
        window = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(view);
        window->resize(800, 640);
        return *view;
    }

    WallTime now() { return main.wallNow(); }

    // A day of minute samples ending now, and the matching snapshot.
    void publishDay() {
        std::vector<LevelSample> levels;
        std::vector<MetricSample> temperatures, watts, capacity, cycles;
        // 1,441 one-minute samples run from 24 h ago up to now. Capacity is sampled every hour and
        // the cycle count every 4 h; the integer division makes the cycle count step from 311
        // through 313.
        for (int i = 1440; i >= 0; --i) {
            const WallTime at = now() - std::chrono::minutes(i);
            const double x = i / 90.0;
            levels.push_back({at, 60 + 20 * std::sin(x)});
            temperatures.push_back({at, 31 + 3 * std::cos(x)});
            watts.push_back({at, 12 + 6 * std::sin(x * 3)});
            if (i % 60 == 0) capacity.push_back({at, 92.4 - i / 1440.0});
            if (i % 240 == 0) cycles.push_back({at, 311.0 + (1440 - i) / 720});
        }
        battery->levelHistory = levels;
        battery->temperatureHistory = temperatures;
        battery->wattsHistory = watts;
        battery->capacityHistory = capacity;
        battery->cycleHistory = cycles;
        // The snapshot is based on the service's current status, so fields not set here keep their
        // values. runUntilIdle delivers the change to the page before the test goes on.
        BatteryStatus s = battery->status();
        s.percentage = 60;
        s.isPluggedIn = true;
        s.isCharging = true;
        s.timeToFull = 95;
        s.temperature = 31.4;
        s.voltage = 12.61;
        s.amperage = 2140;
        s.power = 27;
        s.healthPercentage = 92.4;
        s.cycleCount = 313;
        s.currentCapacity = 3120;
        s.maxCapacity = 4810;
        s.designCapacity = 5205;
        s.serialNumber = "F8Y2417B0CK";
        s.adapterDescription = "96W USB-C Power Adapter";
        s.adapterWattage = 96;
        s.adapterInputPower = 60;
        s.systemLoadPower = 33;
        s.batteryChargePower = 27;
        s.hasLivePowerTelemetry = true;
        battery->status = s;
        battery->powerDisplay = PowerDisplayState{s, PowerDataFreshness::fresh, false};
        main.runUntilIdle();
    }
};

TEST_F(DashboardViewTest, EnergyListRefreshesOnAppearanceAndEveryFiveSecondsOnlyWhileSeen) {
    open();
    // 20 s pass before the window is shown; the unshown page neither starts the timer nor asks for
    // a refresh.
    advance(20);
    EXPECT_EQ(refreshes, 0);  // built but never shown

    window->show();
    EXPECT_EQ(refreshes, 1);  // the card's call on coming on screen
    QApplication::processEvents();
    EXPECT_GE(view->powerFlowCard()->height(), view->powerFlowCard()->minimumSizeHint().height())
        << "a page taller than the window scrolls; its cards are never squeezed";
    // Ticks at 5 s and 10 s bring the count from 1 to 3.
    advance(10);
    EXPECT_EQ(refreshes, 3);

    // After hiding, the next tick finds no visible listener and stops the timer instead of firing
    // on.
    window->hide();
    advance(20);
    EXPECT_EQ(refreshes, 3);
    EXPECT_FALSE(timer->isRunning());  // let go at the first tick nobody heard

    // Showing the window again adds one refresh on appearance and one at the 5 s tick: 3 → 5.
    window->show();
    advance(5);
    EXPECT_EQ(refreshes, 5);

    // A minimized window counts as not seen. Restoring it refreshes once straight away (5 → 6);
    // sendPostedEvents delivers the state-change events that trigger this.
    window->setWindowState(Qt::WindowMinimized);
    QApplication::sendPostedEvents();
    advance(20);
    EXPECT_EQ(refreshes, 5);
    window->setWindowState(Qt::WindowNoState);
    QApplication::sendPostedEvents();
    EXPECT_EQ(refreshes, 6);

    view->hide();  // another sidebar page
    advance(20);
    EXPECT_EQ(refreshes, 6);
}

TEST_F(DashboardViewTest, PowerWindowMenuChecksTheExactWindowAndStoresTheChoice) {
    // 600 s matches none of the three choices, so the button still reads "15 m" but no menu action
    // carries the check icon.
    defaults->set(DashboardPowerWindow::kKey, platform::PropertyValue::integer(600));
    open();
    window->show();
    auto* menu = view->wattsCard()->windowMenu();
    EXPECT_EQ(menu->text(), "15 m");
    const auto actions = menu->menu()->actions();
    ASSERT_EQ(actions.size(), 3);
    for (auto* a : actions) EXPECT_TRUE(a->icon().isNull()) << a->text().toStdString();

    // Choosing 30 m stores 1800 seconds and moves the check icon to that action alone.
    actions[2]->trigger();  // "30 m"
    EXPECT_EQ(defaults->object(DashboardPowerWindow::kKey)->asReal(), 1800.0);
    EXPECT_EQ(menu->text(), "30 m");
    const auto after = menu->menu()->actions();
    EXPECT_TRUE(after[0]->icon().isNull());
    EXPECT_FALSE(after[2]->icon().isNull());
}

TEST_F(DashboardViewTest, CalibrationBlockFollowsTheEngineAndItsButtonsReachIt) {
    open();
    window->show();
    auto* card = view->highUsageCard();
    // With no calibration yet, the last-calibration text is "-", and only the start button is
    // visible.
    EXPECT_EQ(card->lastCalibrationText(), "-");
    EXPECT_TRUE(card->startButton()->isVisible());
    EXPECT_FALSE(card->stopButton()->isVisible());
    auto* empty = dynamic_cast<ui::ElidedLabel*>(card->list()->emptyLabel());
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->text(), "没有高功耗的应用程序");  // no energy service: never measuring

    card->startButton()->click();
    main.runUntilIdle();
    EXPECT_TRUE(engine->isCalibrating());
    EXPECT_FALSE(card->startButton()->isVisible());
    EXPECT_TRUE(card->stopButton()->isVisible());
    // The progress label truncates the engine's percentage, so 37.6 would show as 37%.
    EXPECT_EQ(card->progressText(),
              QString("校准进行中 %1%").arg(static_cast<int>(std::trunc(engine->calibrationProgress()))));

    // A NaN progress reads as 0 in both the label and the bar, instead of an undefined integer
    // conversion.
    engine->calibrationProgress = std::nan("");
    main.runUntilIdle();
    EXPECT_EQ(card->progressText(), "校准进行中 0%");
    EXPECT_EQ(card->progressBar()->value(), 0);

    card->stopButton()->click();
    main.runUntilIdle();
    EXPECT_FALSE(engine->isCalibrating());
    EXPECT_TRUE(card->startButton()->isVisible());
}

TEST_F(DashboardViewTest, HoverLiftSpringsToItsScaleAndJumpsWithReducedMotion) {
    open();
    window->show();
    auto* card = view->levelCard();
    EXPECT_FALSE(card->drawnLifted()) << "a card at rest draws itself, without the lift's effect";
    card->setHovering(true);
    // After 50 ms the spring is still in motion, so the scale lies strictly between rest (1.0) and
    // the 1.05 target. After 2 s it has settled exactly on the lift that dashboardHoverLift gives
    // for that target.
    advance(0.05);
    EXPECT_TRUE(card->drawnLifted());
    EXPECT_GT(card->shownLift().scale, 1.0);
    EXPECT_LT(card->shownLift().scale, 1.05);
    advance(2);
    EXPECT_EQ(card->shownLift(), dashboardHoverLift(true, 1.05, false, false));

    window->hide();  // hiding clears the hover
    advance(2);
    EXPECT_FALSE(card->hovering());
    EXPECT_EQ(card->shownLift().scale, 1);
    EXPECT_EQ(card->shownLift().shadowOpacity, 0);
    EXPECT_FALSE(card->drawnLifted());

    window->show();
    // With reduced motion the lift changes in a single step and skips the scale. The 0.20 shadow
    // and z-index 1 still raise the card above its neighbours.
    motion.reduceMotion = true;
    auto* flow = view->powerFlowCard();
    flow->setHovering(true);  // at once: no scale, but the shadow and the raised order
    EXPECT_EQ(flow->shownLift().scale, 1);
    EXPECT_EQ(flow->shownLift().shadowOpacity, 0.20);
    EXPECT_EQ(flow->shownLift().zIndex, 1);
}

// The area each paint of a widget covers, summed.
struct PaintedArea : QObject {
    // Watches the widget through an event filter; returning false lets every paint go through
    // unchanged.
    explicit PaintedArea(QWidget* w) { w->installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint)
            for (const QRect& r : static_cast<QPaintEvent*>(e)->region()) area += qint64(r.width()) * r.height();
        return false;
    }
    qint64 area = 0;
};

// The pixels where what the window shows (after its pending repaints) differs
// from a fresh drawing of it by more than a couple of levels.
int stalePixels(QWidget& window) {
    // Three passes of event processing flush the repaints still pending before the screen is read
    // back.
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
    // The screen's contents are compared with a fresh render of the widget tree. A pixel counts as
    // stale when its red, green and blue differences add up to more than 6, which allows for small
    // rounding.
    const QImage shown = window.screen()->grabWindow(window.winId()).toImage().convertToFormat(QImage::Format_RGB32);
    const QImage fresh = window.grab().toImage().convertToFormat(QImage::Format_RGB32);
    // A size mismatch returns -1, so the callers' comparison with 0 fails instead of reading
    // pixels out of range.
    if (shown.size() != fresh.size()) return -1;
    int stale = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x) {
            const QRgb a = shown.pixel(x, y), b = fresh.pixel(x, y);
            if (std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b)) > 6) ++stale;
        }
    return stale;
}

TEST_F(DashboardViewTest, StreakFrameOfALiftedCardPaintsAboutWhatItPaintsAtRest) {
    open();
    publishDay();
    window->show();
    QApplication::processEvents();
    auto* card = view->powerFlowCard();
    PaintedArea painted(card->diagram());
    // Averages the diagram's painted area over fifteen 30 fps frames, taken after a second's wait
    // so a streak is already moving. Each sample starts from a zeroed total.
    const auto frames = [&] {
        advance(1);  // the next streak well under way
        QApplication::processEvents();
        painted.area = 0;
        for (int i = 0; i < 15; ++i) {
            advance(1.0 / 30);
            QApplication::processEvents();
        }
        return painted.area / 15;
    };
    const qint64 atRest = frames();
    card->setHovering(true);
    advance(2);
    ASSERT_TRUE(card->drawnLifted());
    const qint64 lifted = frames();
    const qint64 whole = qint64(card->diagram()->width()) * card->diagram()->height();
    ASSERT_GT(atRest, 0) << "the streak moves";
    // At rest, each frame repaints under half the diagram. When lifted, a frame may repaint at
    // most 1.5 × the at-rest area, so the lift must not turn each frame into a full repaint.
    EXPECT_LT(atRest, whole / 2);
    EXPECT_LT(lifted, atRest * 3 / 2) << "at rest " << atRest << ", whole diagram " << whole;
    EXPECT_EQ(stalePixels(*window), 0) << "the streak leaves no trail where the lift moved it";
}

// What the window shows after a figure changed inside a lifted card is what
// a fresh drawing of the window shows: no stale pixels where the lift moved them.
TEST_F(DashboardViewTest, FigureChangedInsideALiftedCardShowsWhereTheLiftDrawsIt) {
    open();
    window->show();
    QApplication::processEvents();
    // Both cards are tested in turn. Each is lifted, given changed figures (17.5 W more input, 13
    // points more charge) and then lowered before the next one.
    for (DashboardCard* card : std::vector<DashboardCard*>{view->powerFlowCard(), view->levelCard()}) {
        card->setHovering(true);
        advance(2);
        QApplication::processEvents();
        BatteryStatus s = battery->status();
        s.adapterInputPower += 17.5;
        s.percentage += 13;
        battery->status = s;
        battery->powerDisplay = PowerDisplayState{s, PowerDataFreshness::fresh, false};
        main.runUntilIdle();
        EXPECT_EQ(stalePixels(*window), 0);
        card->setHovering(false);
        advance(2);
    }
}

TEST_F(DashboardViewTest, PageFollowsTheBatteryService) {
    open();
    window->show();
    publishDay();
    // The level chart: the last day, the dashed rule at the charge limit.
    const auto plot = view->levelCard()->chart()->plotModel();
    EXPECT_FALSE(plot.isEmpty());
    ASSERT_TRUE(plot.dashedRuleY().has_value());
    // At a 100 % limit, the dashed rule's y position must fall within half a pixel of the plot's
    // top edge.
    engine->setChargeLimit(100);
    main.runUntilIdle();
    EXPECT_NEAR(*view->levelCard()->chart()->plotModel().dashedRuleY(),
                view->levelCard()->chart()->plotModel().plot().y, 0.5);

    EXPECT_EQ(view->powerFlowCard()->shownChips().front().value, "60.0 W");
    // Row 4 of the first table shows the low-power-mode state. It follows the engine's flag once
    // the change has gone through runUntilIdle.
    EXPECT_EQ(view->specTables()[0]->shownContent().rows[4].value, "已关闭");
    engine->isLowPowerModeEnabled = true;  // as the engine reads it on the system's power-state notice
    main.runUntilIdle();
    EXPECT_EQ(view->specTables()[0]->shownContent().rows[4].value, "已开启");
    EXPECT_EQ(view->specTables()[2]->shownContent().rows.back().value, "60.00 W 的 96 W");

    // Unplugged, with an unmeasured input of -1, the adapter table keeps three rows that all show
    // "—", and the adapter chip at the front of the flow card shows "—" as well.
    BatteryStatus s = battery->status();
    s.isPluggedIn = false;
    s.adapterInputPower = -1;
    battery->status = s;
    battery->powerDisplay = PowerDisplayState{s, PowerDataFreshness::fresh, false};
    main.runUntilIdle();
    const auto adapter = view->specTables()[2]->shownContent();
    ASSERT_EQ(adapter.rows.size(), 3u);
    for (const auto& row : adapter.rows) EXPECT_EQ(row.value, "—");
    EXPECT_EQ(view->powerFlowCard()->shownChips().front().value, "—");

    // The accent colour sets the page palette's Highlight: blue gives (0, 122, 255), and black
    // uses the window text colour.
    settings->accentColorChoice = AccentColorChoice::blue;  // the tint of the page's controls
    main.runUntilIdle();
    EXPECT_EQ(view->palette().color(QPalette::Highlight), QColor(0, 122, 255));
    settings->accentColorChoice = AccentColorChoice::black;
    main.runUntilIdle();
    EXPECT_EQ(view->palette().color(QPalette::Highlight), view->palette().color(QPalette::WindowText));
}

// Whole page with a day of history; the level chart inspected; a card whose
// chart has no samples; calibration running; the unplugged adapter table;
// a hovered, lifted card drawn over its neighbours.
TEST_F(DashboardViewTest, Screenshots) {
    for (bool dark : {false, true}) {
        // The page opens as its own window, so `view` is the top-level widget that gets grabbed.
        // It is reset at the end of each pass.
        open(false);
        publishDay();
        testing::saveScreenshot(*view, "dashboard", dark, 800);
        auto* content = view->widget();
        // Grabs a widget's rectangle out of the scrolled content. The optional margin enlarges it
        // so a lifted card's shadow is included.
        auto save = [&](QWidget* w, const char* name, int margin = 0) {
            QApplication::processEvents();
            const QRect r = QRect(w->mapTo(content, QPoint(0, 0)), w->size()).adjusted(-margin, -margin, margin, margin);
            const QString file = QString(KELVARA_SCREENSHOT_DIR) + "/" + name + (dark ? "-dark.png" : "-light.png");
            ASSERT_TRUE(content->grab(r).save(file));
        };

        auto* chart = view->levelCard()->chart();
        chart->setPointer(ChartPoint{chart->width() * 0.6, 60});
        advance(1);
        save(view->levelCard(), "dashboard-level-hovered");
        chart->setPointer(std::nullopt);

        // Emptying the capacity history makes that card draw its no-samples state.
        battery->capacityHistory = std::vector<MetricSample>{};
        main.runUntilIdle();
        save(view->capacityCard(), "dashboard-card-empty");

        engine->startCalibration();
        engine->calibrationProgress = 37.6;
        main.runUntilIdle();
        save(view->highUsageCard(), "dashboard-calibration-running");

        BatteryStatus s = battery->status();
        s.isPluggedIn = false;
        battery->status = s;
        main.runUntilIdle();
        save(view->specTables()[2], "dashboard-adapter-unplugged");

        view->temperatureCard()->setHovering(true);
        advance(2);
        save(view->temperatureCard(), "dashboard-card-lifted", 30);
        view->temperatureCard()->setHovering(false);

        // The last card lifted with the page scrolled to its end: its whole
        // shadow stays inside the page.
        view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum());
        auto* last = view->cycleCard();
        last->setHovering(true);
        advance(2);
        // QRect::bottom() is the last row inside the rectangle, so the +1 gives the first row
        // below the card. The room left underneath must be at least as much as the lift's shadow
        // reaches.
        const int room = content->height() - (last->geometry().bottom() + 1);
        EXPECT_GE(room, dashboardLiftReachBelow(last->shownLift(), last->height()));
        QApplication::processEvents();
        // Captures the bottom of the viewport: the last card's height plus 60 px, enough to show
        // where its shadow ends.
        const QRect viewport = view->viewport()->rect();
        ASSERT_TRUE(view->viewport()
                        ->grab(viewport.adjusted(0, viewport.height() - last->height() - 60, 0, 0))
                        .save(QString(KELVARA_SCREENSHOT_DIR) + "/dashboard-last-card-lifted" +
                              (dark ? "-dark.png" : "-light.png")));
        last->setHovering(false);
        engine->stopCalibration();
        window.reset();
    }
    // No icon drawn in either pass used a symbol name without a drawing.
    EXPECT_TRUE(ui::SymbolIcons::unknownNamesDrawn().empty());
}

}  // namespace
}  // namespace kelvara::app
