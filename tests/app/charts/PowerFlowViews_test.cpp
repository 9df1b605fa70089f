/*
 * Drives the real Qt widgets on an offscreen application: tile clicks and the details popup,
 * animated and reduced-motion transitions, how little is repainted for small changes and streak
 * frames, the sweep painter's masked copy, the channel breakdown's stale timer, the details view's
 * state across rebuilds, and screenshot sheets in both colour schemes. Time moves only through the
 * fixture's ManualExecutor, and Qt events are flushed with processEvents. The diagnostics read on
 * a thread of their own and answer through the executor, so tests that open them wait with
 * diagnosticsAnswered. Screenshots go under KELVARA_SCREENSHOT_DIR, which is created once per
 * suite.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>
#include <chrono>
#include <thread>

#include "app/charts/PowerChannelBreakdownView.h"
#include "app/charts/PowerFlowDetailsPopup.h"
#include "app/charts/PowerFlowDetailsView.h"
#include "app/charts/PowerFlowFixture.h"
#include "app/charts/PowerFlowSankeyView.h"
#include "app/energy/views/DisplayPowerDiagnosticsView.h"
#include "app/ui/SymbolIcons.h"
#include "base/ManualExecutor.h"
#include "support/OffscreenApplication.h"

namespace kelvara::app {
namespace {

using namespace flowfixture;

void setScheme(QWidget& w, bool dark) {
    QPalette palette = w.palette();
    palette.setColor(QPalette::Window, dark ? QColor(38, 38, 42) : QColor(245, 245, 247));
    palette.setColor(QPalette::WindowText, dark ? QColor(235, 235, 240) : QColor(20, 20, 24));
    // Button text copies the window text, so text on buttons follows the same scheme.
    palette.setColor(QPalette::ButtonText, palette.color(QPalette::WindowText));
    w.setPalette(palette);
}

void click(QWidget& w, QPointF at) {
    // The press and release go to the same local point through sendEvent, which is synchronous, so
    // the view has handled the click when this returns. The release carries NoButton as its button
    // state because nothing is still held.
    QMouseEvent press(QEvent::MouseButtonPress, at, w.mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, at, w.mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(&w, &press);
    QApplication::sendEvent(&w, &release);
}

PowerChannelReading reading(std::string id, PowerChannelCategory category, PowerChannelState state, bool included,
                            std::optional<double> watts, std::string note) {
    PowerChannelReading r;
    r.id = id;
    // The name is the same as the id, so breakdown rows show the id as their label.
    r.name = id;
    r.category = category;
    r.state = state;
    r.included = included;
    r.watts = watts;
    r.selectionNote = std::move(note);
    return r;
}

// The diagnostics read on a thread of their own; the answer comes back
// through main.
bool diagnosticsAnswered(PowerFlowDetailsView& details, ManualExecutor& main) {
    // The 60 s bound makes a read that never answers fail the test instead of hanging it. Each
    // pass yields to the reading thread, then runs whatever it posted to main.
    const auto bound = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (details.diagnostics()->model().loading() && std::chrono::steady_clock::now() < bound) {
        std::this_thread::yield();
        main.runUntilIdle();
    }
    return !details.diagnostics()->model().loading();
}

// The regions a widget paints, as Qt hands them to it.
class PaintRecorder final : public QObject {
public:
    // The recorder only sees paints that happen after it is installed, so tests create it after
    // the first show and paint.
    explicit PaintRecorder(QWidget& w) { w.installEventFilter(this); }
    QRegion painted;
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) {
            painted += static_cast<QPaintEvent*>(e)->region();
            ++paints;
        }
        // Returning false lets every event, paints included, still reach the widget; the recorder
        // only accumulates regions and counts.
        return false;
    }
};

class PowerFlowViewsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        test_support::ensureOffscreenApplication();
        QDir().mkpath(KELVARA_SCREENSHOT_DIR);
    }

    ManualExecutor main;
};

TEST_F(PowerFlowViewsTest, TilesActAndDetailsNeverStickOpen) {
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* view = new PowerFlowSankeyView(main);
    layout->addWidget(view);
    view->setDisplay(fresh(withBreakdown(live(true, false, 30, 0, 30), 10, 5, 0, 15)));
    window.resize(420, 220);
    window.show();
    // Showing the window is what makes the model count as visible.
    ASSERT_TRUE(view->model().isVisible());

    // An output tile opens the details beside the output column.
    click(*view, view->tileRect("out.soc")->center());
    ASSERT_TRUE(view->model().showingDetails());
    auto* popup = view->detailsPopup();
    ASSERT_TRUE(popup && popup->isVisible());
    // The popup is a top-level window, so its x is compared with the tile's right edge mapped into
    // global coordinates.
    EXPECT_GE(popup->x(), view->mapToGlobal(view->tileRect("out.soc")->topRight()).x());
    // One of the four breakdown figures is 0 and yields no output band, leaving three outputs.
    EXPECT_EQ(popup->details()->content().outputsCount, "3路");

    // Folding the outputs takes the anchor away: the popup closes, the flag clears.
    click(*view, view->tileRect("macbook")->center());
    EXPECT_FALSE(view->model().expanded());
    EXPECT_FALSE(view->model().showingDetails());
    EXPECT_FALSE(view->detailsPopup());
    click(*view, view->tileRect("macbook")->center());
    EXPECT_TRUE(view->model().expanded());
    EXPECT_FALSE(view->detailsPopup()) << "it does not come back by itself";

    // Hidden host: same, and showing again does not reopen it.
    click(*view, view->tileRect("out.other")->center());
    ASSERT_TRUE(view->detailsPopup());
    // Waiting for the diagnostics' one read means its answer is not still queued. That lets the
    // zero pending count after hiding show that the view itself leaves nothing scheduled.
    ASSERT_TRUE(diagnosticsAnswered(*view->detailsPopup()->details(), main));  // their one read on opening
    window.hide();
    EXPECT_FALSE(view->model().showingDetails());
    EXPECT_EQ(main.pendingCount(), 0u) << "nothing runs while hidden";
    window.show();
    EXPECT_FALSE(view->detailsPopup());

    // Esc (or anything else closing the popup) clears the flag.
    click(*view, view->tileRect("out.other")->center());
    ASSERT_TRUE(view->detailsPopup());
    // Closing the popup directly, as Esc would, must clear the model's flag as well.
    view->detailsPopup()->close();
    EXPECT_FALSE(view->model().showingDetails());
}

TEST_F(PowerFlowViewsTest, FlowChangesAnimateAndReduceMotionJumps) {
    PowerFlowSankeyView view(main);
    view.resize(408, view.sizeHint().height());
    view.setDisplay(fresh(live(true, false, 25, 20, 5)));
    view.show();
    ASSERT_EQ(view.model().layoutChoice(), PowerFlowLayoutChoice::chargeFork);
    // 20 W into the battery and 5 W to the load give the 116/32 fork.
    const double from = view.shownScene().tile("battery")->height;  // 116
    // Equal figures give the even 74/74 split.
    view.setDisplay(fresh(live(true, false, 20, 10, 10)));  // 74 / 74
    main.advance(seconds(0.4));
    const double midway = view.shownScene().tile("battery")->height;
    // 0.4 s in, the height is strictly between the two sizes. After 0.9 s in all it has settled at
    // 74.
    EXPECT_GT(midway, 74);
    EXPECT_LT(midway, from);
    main.advance(seconds(0.5));
    EXPECT_DOUBLE_EQ(view.shownScene().tile("battery")->height, 74);

    view.setReduceMotion(true);
    view.setDisplay(fresh(live(true, false, 25, 20, 5)));
    // With reduce motion on, the new height is shown at once, with no advance.
    EXPECT_DOUBLE_EQ(view.shownScene().tile("battery")->height, 116);
}

TEST_F(PowerFlowViewsTest, FiguresTheLabelsDoNotShowMoveNothingAndALabelRepaintsAlone) {
    PowerFlowSankeyView view(main);
    view.resize(408, view.sizeHint().height());
    view.setDisplay(fresh(live(true, false, 20, 10, 10)));
    view.show();
    QCoreApplication::processEvents();
    ASSERT_EQ(view.model().layoutChoice(), PowerFlowLayoutChoice::chargeFork);
    // The recorder is installed after the first paint, so only repaints caused by the next changes
    // are counted.
    PaintRecorder recorder(view);

    // A change of 0.004 W starts no transition and paints nothing.
    view.setDisplay(fresh(live(true, false, 20.004, 10.004, 10)));
    EXPECT_FALSE(view.transitioning());
    QCoreApplication::processEvents();
    EXPECT_EQ(recorder.paints, 0);

    // 0.1 W more into the battery moves the fork by a third of a point:
    // only its label is painted again, over the cached layers.
    view.setDisplay(fresh(live(true, false, 20, 10.1, 10)));
    EXPECT_FALSE(view.transitioning());
    QCoreApplication::processEvents();
    const auto labels = view.labels();
    const auto label = std::find_if(labels.begin(), labels.end(), [](const auto& l) { return l.text == "10.1 W"; });
    ASSERT_NE(label, labels.end());
    // Label coordinates are in scene space. kPadding shifts them into the view, and the 2 px
    // margin absorbs antialiasing and rounding of the painted region.
    const QRectF box(label->left() + PowerFlowSankeyView::kPadding, label->top() + PowerFlowSankeyView::kPadding,
                     label->width, label->height);
    EXPECT_GE(recorder.paints, 1);
    EXPECT_TRUE(box.adjusted(-2, -2, 2, 2).contains(recorder.painted.boundingRect()))
        << "painted " << recorder.painted.boundingRect().width() << "x" << recorder.painted.boundingRect().height();
    // The third of a point is not redrawn: the fork keeps the 74 it was laid out with.
    EXPECT_DOUBLE_EQ(view.shownScene().tile("battery")->height, 74) << "the fork stays where it was drawn";
}

// Each streak frame repaints only round where the streak was and is on the
// bands and icons, and what the screen then holds is the whole picture of now.
TEST_F(PowerFlowViewsTest, StreakFramesRepaintOnlyTheLitPartsAndLeaveTheWholePicture) {
    // On a panel's opaque surface, as in the application.
    QWidget panel;
    // An opaque, auto-filled panel underneath means the screen holds real background pixels behind
    // the view.
    panel.setAutoFillBackground(true);
    setScheme(panel, false);
    PowerFlowSankeyView view(main, PowerFlowGeometry{}, &panel);
    view.resize(408, view.sizeHint().height());
    panel.resize(view.size());
    view.setDisplay(fresh(live(true, false, 20, 10, 10)));
    panel.show();
    QCoreApplication::processEvents();
    PaintRecorder recorder(view);
    for (int frame = 0; frame < 12; ++frame) {
        // Twelve steps of 0.25 s cover 3 s of streak, close to one full 10/3 s run, and events are
        // flushed after each step.
        main.advance(seconds(0.25));
        QCoreApplication::processEvents();
    }
    ASSERT_GT(recorder.paints, 0);
    const double canvas = PowerFlowSankeyView::kPadding;
    const auto scene = view.shownScene();
    QRect elements;
    for (const auto& b : scene.bands) {
        // The allowed area is the union of every band's canvas rectangle and every tile's
        // rectangle, each shifted by the padding.
        elements |= QRectF(b.x + canvas, b.canvasTop + canvas, b.width, b.canvasHeight).toAlignedRect();
    }
    for (const auto& t : scene.tiles) {
        elements |= QRectF(t.x + canvas, t.centerY - t.height / 2 + canvas, t.width, t.height).toAlignedRect();
    }
    EXPECT_TRUE(elements.adjusted(-2, -2, 2, 2).contains(recorder.painted.boundingRect()))
        << "painted beyond the bands and icons";

    // grabWindow reads what the screen holds after the partial repaints, while grab() paints the
    // whole panel afresh. A difference of at most 1 per channel shows that the partial repaints
    // left no stale streak behind.
    const QImage onScreen = panel.screen()->grabWindow(panel.winId()).toImage();
    const QImage whole = panel.grab().toImage();
    ASSERT_EQ(onScreen.size(), whole.size());
    int worst = 0;
    for (int y = 0; y < whole.height(); ++y) {
        for (int x = 0; x < whole.width(); ++x) {
            const QRgb a = onScreen.pixel(x, y);
            const QRgb b = whole.pixel(x, y);
            worst = std::max({worst, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                              std::abs(qBlue(a) - qBlue(b)), std::abs(qAlpha(a) - qAlpha(b))});
        }
    }
    EXPECT_LE(worst, 1);
}

TEST_F(PowerFlowViewsTest, SweepCopyUnmaskedOutsideADiagramAndHiddenWhenNotFlowing) {
    QImage image(40, 20, QImage::Format_ARGB32_Premultiplied);
    const auto paintRed = [](QPainter& q) { q.fillRect(QRectF(0, 0, 40, 20), Qt::red); };
    PowerFlowSweepPainter painter;

    image.fill(Qt::transparent);
    {
        QPainter p(&image);
        // With no mask, the copy is drawn unmasked, so the centre is plain red.
        painter.paint(p, QRectF(0, 0, 40, 20), std::nullopt, MonoTime{}, paintRed);
    }
    EXPECT_EQ(image.pixelColor(20, 10), QColor(Qt::red));

    // The context is not flowing, so the mask is hidden and the copy leaves the image transparent.
    PowerFlowSweepContext context{40, MonoTime{}, false, false, std::nullopt};
    image.fill(Qt::transparent);
    {
        QPainter p(&image);
        painter.paint(p, QRectF(0, 0, 40, 20), PowerFlowSweepMask(context, 0, 20, PowerFlowSweepProfile::tile()),
                      MonoTime{}, paintRed);
    }
    EXPECT_EQ(image.pixelColor(20, 10).alpha(), 0);

    // Frozen half way: the streak's peak at the diagram's centre, clear at its edges.
    context.flowing = true;
    // Frozen at 0.25 over a 40-wide diagram with offset 0, the translation is -20 and the centre
    // falls at x = 0. Pixel 0 is therefore bright and pixel 30 is clear.
    context.frozenProgress = 0.25;
    image.fill(Qt::transparent);
    {
        QPainter p(&image);
        painter.paint(p, QRectF(0, 0, 40, 20), PowerFlowSweepMask(context, 0, 20, PowerFlowSweepProfile::tile()),
                      MonoTime{}, paintRed);
    }
    EXPECT_GT(image.pixelColor(0, 10).alpha(), 200);
    EXPECT_EQ(image.pixelColor(30, 10).alpha(), 0);
}

// The streak scales the copy's alpha as the mask's gradient would, at any
// place, profile and pixel ratio (the look stays that of a gradient fill).
TEST_F(PowerFlowViewsTest, SweepCopyFollowsTheMaskGradient) {
    struct Case {
        double progress;
        PowerFlowSweepProfile profile;
        double ratio;
        QRectF element;
    };
    // The cases mix whole and fractional element positions, both profiles, and pixel ratios of 1
    // and 2.
    const std::vector<Case> cases{{0.5, PowerFlowSweepProfile::band(), 1, {0, 0, 120, 30}},
                                  {0.31, PowerFlowSweepProfile::band(), 2, {10.5, 3, 90, 20}},
                                  {0.5, PowerFlowSweepProfile::tile(), 1, {40, 5, 16, 16}},
                                  {0.62, PowerFlowSweepProfile::tile(), 2, {47.25, 5, 16, 16}}};
    const QColor copy = QColor::fromRgbF(0.2f, 0.6f, 0.9f, 0.8f);
    PowerFlowSweepPainter painter;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.progress);
        const PowerFlowSweepContext context{120, MonoTime{}, true, false, c.progress};
        const PowerFlowSweepMask mask(context, c.element.x(), c.element.height(), c.profile);
        // The masked image and the reference image each start as a fresh transparent 130 × 40
        // logical image at the case's pixel ratio.
        const auto image = [&] {
            QImage i(int(130 * c.ratio), int(40 * c.ratio), QImage::Format_ARGB32_Premultiplied);
            i.setDevicePixelRatio(c.ratio);
            i.fill(Qt::transparent);
            return i;
        };
        QImage masked = image();
        {
            QPainter p(&masked);
            painter.paint(p, c.element, mask, MonoTime{}, [&](QPainter& q) { q.fillRect(c.element, copy); });
        }
        QImage reference = image();
        {
            QPainter p(&reference);
            p.fillRect(c.element, copy);
            const auto frame = mask.gradientFrame();
            // The reference lays the gradient out as streakCentre does: it starts at the element's
            // x plus the frame's x plus the translation, and spans the frame's width.
            const double left = c.element.x() + frame.x + mask.state(MonoTime{}).translation;
            QLinearGradient alpha(QPointF(left, 0), QPointF(left + frame.width, 0));
            for (const auto& stop : mask.stops()) {
                alpha.setColorAt(stop.location, QColor::fromRgbF(1, 1, 1, float(stop.alpha)));
            }
            // DestinationIn keeps the copy's colour and scales its alpha by the gradient's alpha,
            // which is what the painter is expected to reproduce.
            p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
            p.fillRect(c.element, alpha);
        }
        int worst = 0;
        int lit = 0;
        for (int y = 0; y < masked.height(); ++y) {
            for (int x = 0; x < masked.width(); ++x) {
                const QRgb a = masked.pixel(x, y);
                const QRgb b = reference.pixel(x, y);
                if (qAlpha(b) > 0) ++lit;
                worst = std::max({worst, std::abs(qAlpha(a) - qAlpha(b)), std::abs(qRed(a) - qRed(b)),
                                  std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
            }
        }
        // Requiring lit pixels makes sure the streak actually crosses the element; two fully
        // transparent images would otherwise match trivially.
        EXPECT_GT(lit, 0);
        // Qt's gradient samples a colour table, a little coarse on the streak's steep front.
        EXPECT_LE(worst, 6);
    }
}

TEST_F(PowerFlowViewsTest, OpenBreakdownTurnsStaleWithoutANewSnapshot) {
    std::set<PowerChannelCategory> open;
    const std::vector<PowerChannelReading> channels{
        reading("cpu", PowerChannelCategory::cpu, PowerChannelState::fresh, true, 2.5, "根通道"),
        reading("gpu", PowerChannelCategory::gpu, PowerChannelState::fresh, true, 1.0, "根通道")};
    // The sample time is now and no groups are open. Showing the view arms the stale timer.
    PowerChannelBreakdownView view(main, channels, main.wallNow(), open);
    view.show();
    EXPECT_EQ(view.summaries(), (std::vector<std::string>{"2.50 W", "1.00 W"}));
    ASSERT_TRUE(view.staleTimerPending());
    // At exactly 3.0 s the sample still counts as current. 0.01 s later every summary and row
    // turns stale, and the timer is done.
    main.advance(seconds(3.0));
    EXPECT_EQ(view.summaries(), (std::vector<std::string>{"2.50 W", "1.00 W"})) << "3.0 s old is current";
    main.advance(seconds(0.01));
    EXPECT_EQ(view.summaries(), (std::vector<std::string>{"样本已过期", "样本已过期"}));
    EXPECT_EQ(view.rowValues(), (std::vector<std::string>{"样本已过期", "样本已过期"}));
    EXPECT_EQ(view.headers(), (std::vector<std::string>{"CPU · 1通道", "GPU · 1通道"}));
    EXPECT_FALSE(view.staleTimerPending());

    // A hidden breakdown keeps no timer.
    PowerChannelBreakdownView hidden(main, channels, main.wallNow(), open);
    // This view is never shown, so it must not arm a timer.
    EXPECT_FALSE(hidden.staleTimerPending());
    // Nothing without channels.
    PowerChannelBreakdownView empty(main, {}, main.wallNow(), open);
    // With no channels the view takes no room: either its height hint is not positive or its
    // maximum height is 0.
    EXPECT_EQ(empty.sizeHint().height() <= 0 || empty.maximumHeight() == 0, true);
}

TEST_F(PowerFlowViewsTest, OpenGroupsSurviveRebuildsAndScreenshotOfTheDetails) {
    auto s = withBreakdown(live(true, false, 45.3, 12.4, 32.9), 14.2, 3.1, 0, 15.6);
    // The sample time is now, so the channels count as fresh when the details are shown.
    s.powerChannelsSampleAt = main.wallNow();
    s.powerChannels = {
        reading("CPU 能效核", PowerChannelCategory::cpu, PowerChannelState::fresh, true, 1.82, "计入：CPU 根通道"),
        reading("CPU 性能核", PowerChannelCategory::cpu, PowerChannelState::fresh, true, 9.47, "计入：CPU 根通道"),
        reading("GPU", PowerChannelCategory::gpu, PowerChannelState::fresh, true, 2.31, "计入：GPU 根通道"),
        reading("DRAM", PowerChannelCategory::memory, PowerChannelState::baseline, false, std::nullopt,
                "仅分类，测量范围尚未确认"),
        reading("ISP", PowerChannelCategory::media, PowerChannelState::noChange, false, std::nullopt,
                "仅分类，测量范围尚未确认"),
    };
    for (bool dark : {false, true}) {
        PowerFlowDetailsView details(main);
        setScheme(details, dark);
        details.setComponents(PowerFlowComponents(s, true));
        details.show();
        details.breakdown()->toggle(PowerChannelCategory::cpu);
        details.breakdown()->toggle(PowerChannelCategory::memory);
        // The diagnostics' first read must finish before the rebuild, so that the later check
        // proves the rebuild did not start another read.
        ASSERT_TRUE(diagnosticsAnswered(details, main));
        auto* diagnostics = details.diagnostics();
        diagnostics->model().setExpanded(true);
        // The next snapshot rebuilds the content; the groups stay open, and
        // the diagnostics keep their reading without reading again.
        details.setComponents(PowerFlowComponents(s, true));
        EXPECT_EQ(details.diagnostics(), diagnostics);
        EXPECT_TRUE(diagnostics->model().expanded());
        EXPECT_FALSE(diagnostics->model().loading());
        EXPECT_TRUE(details.breakdown()->isVisibleTo(&details)) << "the new content is shown at once";
        EXPECT_TRUE(details.breakdown()->isOpen(PowerChannelCategory::cpu));
        EXPECT_TRUE(details.breakdown()->isOpen(PowerChannelCategory::memory));
        EXPECT_FALSE(details.breakdown()->isOpen(PowerChannelCategory::gpu));

        QWidget frame;
        setScheme(frame, dark);
        frame.setAutoFillBackground(true);
        frame.resize(PowerFlowDetailsView::kWidth, 1100);
        // The details are reparented into an opaque frame of fixed size so the screenshot has a
        // real background.
        details.setParent(&frame);
        details.setFixedSize(PowerFlowDetailsView::kWidth, 1100);
        details.show();
        QApplication::processEvents();  // the diagnostics' rows, added once their reading came
        const QString file =
            QString(KELVARA_SCREENSHOT_DIR) + (dark ? "/power-flow-details-dark.png" : "/power-flow-details-light.png");
        EXPECT_TRUE(frame.grab().save(file));
        // The frame is declared after the details, so it is destroyed first. Without this detach
        // it would delete the details as its child, and the details' own destructor would then run
        // on an object already deleted.
        details.setParent(nullptr);
    }
    // Every symbol name drawn was one that SymbolIcons knows.
    EXPECT_EQ(ui::SymbolIcons::unknownNamesDrawn(), std::vector<std::string>{});
}

TEST_F(PowerFlowViewsTest, ScreenshotsOfTheSupplyCases) {
    const auto estimated = withBreakdown(live(true, false, 42.7, 0, 42.7), 14.2, 8.3, 2.1, 18.1, true);
    const struct {
        const char* caption;
        PowerDisplayState display;
        bool collapse;
        bool reduceMotion;
    } cases[] = {
        {"适配器供电", fresh(withBreakdown(live(true, false, 30, 0, 30), 12, 6, 0, 12)), false, false},
        {"适配器充电 20 W，负载 5 W", fresh(live(true, false, 25, 20, 5)), false, false},
        {"电池供电", fresh(withBreakdown(live(false, true, 0, -11.6, 11.6), 6.1, 2.2, 0.8, 2.5)), false, false},
        {"已接适配器，电池供电", fresh(live(true, true, 0, -8, 8)), false, false},
        {"联合供电，四个输出", fresh(withBreakdown(live(true, true, 30, -31.4, 61.4), 28.3, 9.6, 4.1, 19.4)),
         false, false},
        {"暂存、分项估算", {estimated, PowerDataFreshness::held, false}, false, false},
        {"折叠", fresh(live(true, false, 30, 0, 30)), true, false},
        {"无数据", {live(true, false, 30, 0, 30), PowerDataFreshness::unavailable, false}, false, false},
        {"减弱动态效果", fresh(live(true, false, 25, 20, 5)), false, true},
        {"宽读数、相邻的细输出", fresh(withBreakdown(live(true, false, 45.7, 0, 10.5), 6.25, 1.47, 2.27, 0.51)), false,
         false},
    };
    for (bool dark : {false, true}) {
        QWidget sheet;
        setScheme(sheet, dark);
        sheet.setAutoFillBackground(true);
        auto* column = new QVBoxLayout(&sheet);
        column->setSpacing(4);
        std::vector<PowerFlowSankeyView*> views;
        for (const auto& c : cases) {
            auto* caption = new QLabel(QString::fromUtf8(c.caption), &sheet);
            caption->setTextFormat(Qt::PlainText);
            column->addWidget(caption);
            auto* view = new PowerFlowSankeyView(main, {}, &sheet);
            // Freezing the sweep at 0.5 fixes where the streak is, so the screenshots do not
            // depend on timing.
            view->model().setFrozenSweepProgress(0.5);
            view->setReduceMotion(c.reduceMotion);
            view->setDisplay(c.display);
            column->addWidget(view);
            views.push_back(view);
        }
        sheet.resize(416, sheet.sizeHint().height());
        sheet.show();
        for (std::size_t i = 0; i < views.size(); ++i) {
            // Folding happens after the sheet is shown, on models that are already visible.
            if (cases[i].collapse) views[i]->model().toggleExpanded();
        }
        // Two seconds let the battery-node delays and any transitions finish before the sheet is
        // grabbed.
        main.advance(seconds(2));
        const QString file =
            QString(KELVARA_SCREENSHOT_DIR) + (dark ? "/power-flow-dark.png" : "/power-flow-light.png");
        EXPECT_TRUE(sheet.grab().save(file));
    }
    EXPECT_EQ(ui::SymbolIcons::unknownNamesDrawn(), std::vector<std::string>{});
}

}  // namespace
}  // namespace kelvara::app
