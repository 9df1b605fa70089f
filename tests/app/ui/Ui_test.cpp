#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <cmath>
#include <numbers>
#include <thread>

#include "app/ui/PowerPlugGlyph.h"
#include "app/ui/QtGeometry.h"
#include "app/ui/QtMainExecutor.h"
#include "app/ui/SymbolGlyph.h"
#include "app/ui/SymbolIcons.h"
#include "app/ui/SymbolView.h"

namespace kelvara::ui {
namespace {

QApplication& app() {
    static int argc = 1;
    static char name[] = "app_ui_tests";
    static char* argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication instance(argc, argv);
    return instance;
}

TEST(QtGeometryTest, FlipsOnceAtTheBoundary) {
    // A rectangle 2 pt above the bottom of a 15 pt surface sits 13 - h from the top in Qt.
    EXPECT_EQ(toQt(Rect{1, 2, 10, 4}, 15), QRectF(1, 9, 10, 4));
    EXPECT_EQ(toQt(Point{3, 0}, 15), QPointF(3, 15));
    // Screens: y-up from the primary screen's bottom; a round trip keeps the rectangle.
    const QRect qt(100, 24, 402, 307);
    const Rect up = fromQtScreen(qt, 900);
    EXPECT_DOUBLE_EQ(up.maxY(), 876);
    EXPECT_EQ(toQtScreen(up, 900), qt);
}

TEST(QtGeometryTest, ARectangleIsClearOfRoundedCornersOnlyAwayFromThem) {
    const QRect panel(10, 10, 200, 300);  // corners of radius 28
    struct Case {
        QRect r;
        bool clear;
    };
    const Case cases[] = {
        {{60, 100, 80, 80}, true},   // the middle
        {{10, 100, 200, 50}, true},  // a full-width band between the corners
        {{60, 10, 100, 300}, true},  // a full-height band between them
        {{10, 10, 40, 40}, false},   // on a corner
        {{5, 100, 40, 40}, false},   // outside the panel
    };
    for (const auto& c : cases) EXPECT_EQ(clearOfRoundedCorners(panel, 28, c.r), c.clear) << c.r.x() << "," << c.r.y();
}

TEST(PowerPlugGlyphTest, ProngsOnTopCordAtTheBottom) {
    const Rect r{10, 20, 11, 19};
    VectorPath p = PowerPlugGlyph::path(r);
    ASSERT_GE(p.elements.size(), 3u);
    // Prongs reach the top edge (y-up: maxY), the cord's lowest points the bottom edge.
    EXPECT_DOUBLE_EQ(p.elements[0].rect.maxY(), r.maxY());
    EXPECT_NEAR(p.elements[1].rect.minX(), 10 + 0.6 * 11, 1e-9);
    double lowest = 1e9;
    for (const auto& e : p.elements) {
        if (e.kind != VectorPath::Element::Kind::roundedRect && e.kind != VectorPath::Element::Kind::close) {
            lowest = std::min(lowest, std::min(e.point.y, e.kind == VectorPath::Element::Kind::quadTo ? e.control.y : 1e9));
        }
    }
    EXPECT_DOUBLE_EQ(lowest, r.minY());
}

TEST(QtMainExecutorTest, RunsInDueOrderAndHonoursCancel) {
    app();
    QtMainExecutor executor;
    std::vector<int> order;
    executor.postAfter(seconds(0.02), [&] { order.push_back(2); });
    const TaskId cancelled = executor.post([&] { order.push_back(99); });
    executor.post([&] { order.push_back(1); });
    executor.cancel(cancelled);
    executor.postAfter(seconds(0.03), [&] { QCoreApplication::quit(); });
    EXPECT_TRUE(executor.isCurrent());
    QCoreApplication::exec();
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
}

// Counts the timer events and queued calls the event loop delivers: each
// is a turn of the loop, a wake-up when it was asleep.
class LoopTurns final : public QObject {
public:
    LoopTurns() { QCoreApplication::instance()->installEventFilter(this); }
    ~LoopTurns() override { QCoreApplication::instance()->removeEventFilter(this); }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Timer) ++timers;
        if (event->type() == QEvent::MetaCall) ++queuedCalls;
        return QObject::eventFilter(watched, event);
    }
    int timers = 0;
    int queuedCalls = 0;
};

TEST(QtMainExecutorTest, ACancelledTimerNeverRunsItsTaskNorFires) {
    app();
    QtMainExecutor executor;
    LoopTurns turns;
    bool cancelledRan = false;
    const TaskId cancelled = executor.postAfter(seconds(0.02), [&] { cancelledRan = true; });
    executor.postAfter(seconds(0.04), [&] { QCoreApplication::quit(); });
    executor.cancel(cancelled);
    QCoreApplication::exec();
    EXPECT_FALSE(cancelledRan);
    // One timer for the task that ran, nothing for the cancelled one.
    EXPECT_EQ(turns.timers, 1);
    EXPECT_EQ(turns.queuedCalls, 0);
}

TEST(QtMainExecutorTest, OneWakeUpPerTask) {
    app();
    QtMainExecutor executor;
    {
        LoopTurns turns;
        executor.postAfter(seconds(0.01), [&] { QCoreApplication::quit(); });
        QCoreApplication::exec();
        EXPECT_EQ(turns.timers + turns.queuedCalls, 1);
    }
    {
        // From another thread: the hand-over itself runs the task.
        LoopTurns turns;
        std::thread([&] { executor.post([&] { QCoreApplication::quit(); }); }).join();
        QCoreApplication::exec();
        EXPECT_EQ(turns.timers, 0);
        EXPECT_EQ(turns.queuedCalls, 1);
    }
}

TEST(SymbolIconsTest, KnownNamesDrawAndUnknownNamesDrawNothing) {
    app();
    for (const auto& name : SymbolIcons::names()) {
        QImage image(20, 20, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        EXPECT_TRUE(SymbolIcons::draw(painter, QRectF(0, 0, 20, 20), name, Qt::black)) << name;
        painter.end();
        bool inked = false;
        for (int y = 0; y < 20 && !inked; ++y)
            for (int x = 0; x < 20 && !inked; ++x) inked = qAlpha(image.pixel(x, y)) > 0;
        EXPECT_TRUE(inked) << name;
    }
    QImage image(20, 20, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    EXPECT_FALSE(SymbolIcons::draw(painter, QRectF(0, 0, 20, 20), "no.such.symbol", Qt::black));
    EXPECT_FALSE(SymbolIcons::draw(painter, QRectF(0, 0, 20, 20), "no.such.symbol", Qt::black));
    painter.end();
    // Kept once, so a screenshot test can tell that some view drew a blank.
    EXPECT_EQ(SymbolIcons::unknownNamesDrawn(), std::vector<std::string>{"no.such.symbol"});
    EXPECT_EQ(image, [] {
        QImage blank(20, 20, QImage::Format_ARGB32_Premultiplied);
        blank.fill(Qt::transparent);
        return blank;
    }());
    for (const char* needed : {"plus", "pause.fill", "paperplane.fill", "heart.text.square", "list.bullet.rectangle"}) {
        EXPECT_TRUE(SymbolIcons::knows(needed)) << needed;
    }
}

QImage symbolImage(const std::string& name, int side, const QColor& color) {
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    SymbolIcons::draw(painter, QRectF(0, 0, side, side), name, color);
    return image;
}

// A filled circle's mark is cut out of the disc, so it shows in any colour
// the symbol is drawn in (white on an accent-filled button included), and
// the disc stays round at any size.
TEST(SymbolIconsTest, FilledCirclesCutTheirMarkOutAndStayRound) {
    app();
    for (const QColor& color : {QColor(Qt::white), QColor(Qt::black), QColor(10, 132, 255)}) {
        for (const char* name : {"plus.circle.fill", "xmark.circle.fill", "checkmark.circle.fill"}) {
            const QImage image = symbolImage(name, 100, color);
            if (std::string(name) != "checkmark.circle.fill") {
                EXPECT_EQ(qAlpha(image.pixel(50, 50)), 0) << name;
            }
            // Just inside the rim, all the way round.
            for (int degrees = 0; degrees < 360; degrees += 5) {
                const double a = degrees * std::numbers::pi / 180;
                const int x = int(std::floor(50 + 43 * std::cos(a))), y = int(std::floor(50 + 43 * std::sin(a)));
                ASSERT_EQ(qAlpha(image.pixel(x, y)), 255) << name << " at " << degrees << "°";
            }
        }
    }
}

TEST(SymbolGlyphTest, AnOutlineDescriptionReadsAsThePathItNames) {
    QPainterPath expected;
    expected.moveTo(0.1, 0.2);
    expected.lineTo(0.9, 0.2);
    expected.quadTo(1, 0.5, 0.9, 0.8);
    expected.cubicTo(0.6, 1, 0.4, 1, 0.1, 0.8);
    expected.arcTo(QRectF(0.1, 0.2, 0.4, 0.4), 180, -90);
    expected.closeSubpath();
    expected.addEllipse(QRectF(0.3, 0.3, 0.2, 0.2));
    EXPECT_EQ(glyph::outline("M0.1 0.2 L0.9 0.2 Q1 0.5 0.9 0.8 C0.6 1 0.4 1 0.1 0.8 A0.1 0.2 0.4 0.4 180 -90 Z "
                             "E0.3 0.3 0.2 0.2"),
              expected);
    EXPECT_TRUE(glyph::outline("M0 0 X1 1").isEmpty());
}

// Mouse events pass through a symbol unless it has a tip to show, and its
// colour is taken from the palette it has when it paints.
TEST(SymbolViewTest, TakesThePointerOnlyForATipAndPaintsInItsPalette) {
    app();
    SymbolView view("minus", 20, SymbolView::text(), QSize(24, 20));
    EXPECT_EQ(view.size(), QSize(24, 20));
    EXPECT_TRUE(view.testAttribute(Qt::WA_TransparentForMouseEvents));
    view.setToolTip("说明");
    EXPECT_FALSE(view.testAttribute(Qt::WA_TransparentForMouseEvents));
    view.setToolTip("");
    EXPECT_TRUE(view.testAttribute(Qt::WA_TransparentForMouseEvents));

    for (const QColor& text : {QColor(Qt::black), QColor(Qt::white)}) {
        QPalette palette = view.palette();
        palette.setColor(QPalette::WindowText, text);
        view.setPalette(palette);
        const QImage image = view.grab().toImage();
        EXPECT_EQ(image.pixelColor(12, 10), text);
    }
}

}  // namespace
}  // namespace kelvara::ui
