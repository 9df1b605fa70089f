#include "app/shell/KeyPanel.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <QWindow>

#include "app/shell/MenuBarPanel.h"
#include "app/shell/PanelShadow.h"
#include "app/shell/QtPanelMonitors.h"
#include "support/OffscreenApplication.h"

namespace kelvara::app {
namespace {

// Content that draws its own rounded, antialiased background, as the
// panel's content does.
class RoundedContent final : public QWidget {
public:
    RoundedContent() { setAttribute(Qt::WA_TranslucentBackground); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), MenuBarPanel::kCornerRadius, MenuBarPanel::kCornerRadius);
        p.fillPath(shape, QColor(236, 236, 238));
    }
};

class KeyPanelTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { test_support::ensureOffscreenApplication(); }

    KeyPanelTest() {
        panel.installContent(new RoundedContent, false);
        panel.setFrame(frame);
    }
    QImage shot() {
        panel.layout()->activate();
        return panel.grab().toImage().convertToFormat(QImage::Format_ARGB32);
    }
    int alphaAt(const QImage& image, QPoint p) { return qAlpha(image.pixel(p)); }

    const ui::Rect frame{100, 200, 402, 307};
    KeyPanel panel;
};

TEST_F(KeyPanelTest, CompositedPanelIsTranslucentWithASoftShadowOutsideItsFrame) {
    panel.followCompositing(true);
    EXPECT_TRUE(panel.hasShadow());
    EXPECT_EQ(panel.frame(), frame);  // the shadow lies outside the panel's frame
    EXPECT_EQ(panel.contentRect(), panel.rect().marginsRemoved(PanelShadow::margins()));
    EXPECT_TRUE(panel.mask().isEmpty());

    const QImage image = shot();
    EXPECT_EQ(panel.installedContent()->geometry(), panel.contentRect());
    const QRect c = panel.contentRect();
    // Corners: transparent outside the rounded shape, partly covered on its
    // edge (antialiased), opaque inside.
    EXPECT_LT(alphaAt(image, c.topLeft() + QPoint(1, 1)), 40);
    const int diagonal = int(MenuBarPanel::kCornerRadius * (1 - 1 / std::sqrt(2.0)));
    int partial = 0;
    for (int d = diagonal - 2; d <= diagonal + 2; ++d) {
        const int a = alphaAt(image, c.topLeft() + QPoint(d, d));
        if (a > 40 && a < 250) ++partial;
    }
    EXPECT_GT(partial, 0);
    EXPECT_EQ(alphaAt(image, c.center()), 255);
    // The shadow: strongest just below the panel, fading out, nothing at the
    // window's own corner.
    const int below = alphaAt(image, QPoint(c.center().x(), c.bottom() + 6));
    const int above = alphaAt(image, QPoint(c.center().x(), c.top() - 6));
    EXPECT_GT(below, 20);
    EXPECT_GT(below, above);
    EXPECT_LT(alphaAt(image, QPoint(c.center().x(), image.height() - 1)), 5);
    EXPECT_EQ(alphaAt(image, QPoint(0, 0)), 0);
}

TEST_F(KeyPanelTest, WithoutCompositingTheRoundedShapeIsAMask) {
    panel.followCompositing(false);
    EXPECT_EQ(panel.frame(), frame);  // the frame stays where it was
    EXPECT_EQ(panel.geometry().size(), QSize(402, 307));
    EXPECT_EQ(panel.contentRect(), panel.rect());
    const QRegion mask = panel.mask();
    EXPECT_FALSE(mask.contains(QPoint(1, 1)));
    EXPECT_FALSE(mask.contains(QPoint(400, 305)));
    EXPECT_TRUE(mask.contains(QPoint(201, 1)));
    EXPECT_TRUE(mask.contains(QPoint(201, 153)));

    panel.followCompositing(true);
    EXPECT_EQ(panel.frame(), frame);
    EXPECT_TRUE(panel.mask().isEmpty());
}

TEST_F(KeyPanelTest, GlassSurfaceHasNoShadowMargin) {
    panel.installContent(new RoundedContent, true);
    panel.followCompositing(true);
    EXPECT_FALSE(panel.hasShadow());
    EXPECT_EQ(panel.contentRect(), panel.rect());
    EXPECT_EQ(panel.frame(), frame);
}

// The panel takes the size it is given at once, also smaller than the
// content was a moment ago: Qt updates the content's least size only on its
// next layout pass, after the panel was told the new size.
TEST_F(KeyPanelTest, ShrinksToTheGivenSizeBeforeTheContentIsLaidOutAgain) {
    for (bool composited : {false, true}) {
        auto* content = new QWidget;
        auto* column = new QVBoxLayout(content);
        column->setContentsMargins(0, 0, 0, 0);
        auto* body = new QWidget(content);
        body->setFixedHeight(500);
        column->addWidget(body);
        panel.installContent(content, false);
        panel.followCompositing(composited);
        panel.setContentSize({402, 500});
        panel.show();
        QApplication::processEvents();
        ASSERT_EQ(panel.frame().height, 500);

        body->setFixedHeight(240);  // edit mode ended: the content is shorter
        panel.setContentSize({402, 240});
        EXPECT_EQ(panel.frame().height, 240) << "composited " << composited;
        QApplication::processEvents();
        EXPECT_EQ(panel.frame().height, 240) << "composited " << composited;
        EXPECT_EQ(panel.installedContent()->height(), 240) << "composited " << composited;
        panel.hide();
    }
}

TEST_F(KeyPanelTest, PressOnTheShadowIsAPressOutsideThePanel) {
    panel.followCompositing(true);
    panel.show();
    QtPanelMonitors monitors(panel, KeyPanel::kLevel);
    std::vector<PanelEvent> seen;
    PanelMonitorHandlers handlers;
    handlers.localEvent = [&](const PanelEvent& e) {
        seen.push_back(e);
        return EventDisposition::pass;
    };
    monitors.install(std::move(handlers));
    const auto press = [&](QPoint at) {
        QMouseEvent e(QEvent::MouseButtonPress, at, panel.mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
        QApplication::sendEvent(panel.windowHandle(), &e);
    };
    press(panel.contentRect().center());
    press(QPoint(panel.contentRect().center().x(), panel.contentRect().bottom() + 10));
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].window, panel.identity());
    EXPECT_EQ(seen[0].windowLevel, KeyPanel::kLevel);
    EXPECT_EQ(seen[1].window, nullptr);
    EXPECT_FALSE(seen[1].windowLevel);
    panel.hide();
}

// The power-flow details open in a popup window of the panel: clicks and
// keys there are not a press outside the panel, and Escape goes to the popup.
TEST_F(KeyPanelTest, PopupOpenedByThePanelCountsAsThePanel) {
    panel.show();
    QtPanelMonitors monitors(panel, KeyPanel::kLevel);
    std::vector<PanelEvent> seen;
    PanelMonitorHandlers handlers;
    handlers.localEvent = [&](const PanelEvent& e) {
        seen.push_back(e);
        return EventDisposition::pass;
    };
    monitors.install(std::move(handlers));
    QWidget popup(&panel, Qt::Popup);
    popup.resize(100, 100);
    popup.show();
    ASSERT_TRUE(popup.windowHandle());
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(10, 10), popup.mapToGlobal(QPointF(10, 10)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(popup.windowHandle(), &press);
    QWidget other;
    other.show();
    QApplication::sendEvent(other.windowHandle(), &press);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].window, popup.windowHandle());
    EXPECT_EQ(seen[0].windowLevel, KeyPanel::kLevel);
    EXPECT_EQ(seen[1].windowLevel, 0);
    popup.hide();
    panel.hide();
}

}  // namespace
}  // namespace kelvara::app
