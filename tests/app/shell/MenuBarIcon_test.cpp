#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <limits>

#include "app/shell/MenuBarIconModel.h"
#include "app/shell/MenuBarIconRenderer.h"
#include "app/ui/QtGeometry.h"
#include "support/OffscreenApplication.h"

namespace kelvara::app {
namespace {

using ui::Color;

MenuBarIconModel icon(double p, bool charging = false, bool idle = false, bool low = false, bool discharging = false) {
    return MenuBarIconModel::make(p, {charging, idle, low, discharging, true});
}

TEST(MenuBarIconModelTest, CanvasBodyAndNubFollowTheRoundedLevel) {
    const auto a = icon(99.4);
    EXPECT_EQ(a.number, "99");
    EXPECT_EQ(a.canvas, (ui::Size{27, 15}));
    EXPECT_DOUBLE_EQ(a.body.x, 0.6);
    EXPECT_NEAR(a.body.y, 1.1, 1e-12);
    EXPECT_EQ(a.body.size(), (ui::Size{22.5, 12.8}));
    EXPECT_EQ(a.nubColor, MenuBarIconModel::kTrack);
    EXPECT_NEAR(a.nub.x, 0.6 + 22.5 + 0.4, 1e-12);
    EXPECT_NEAR(a.nub.y, 1.1 + 6.4 - 3.1, 1e-12);
    EXPECT_EQ(a.nub.size(), (ui::Size{2.6, 6.2}));

    const auto b = icon(99.5);
    EXPECT_EQ(b.number, "100");
    EXPECT_EQ(b.canvas, (ui::Size{32, 15}));
    EXPECT_DOUBLE_EQ(b.body.width, 27.5);
    EXPECT_EQ(b.nubColor, MenuBarIconModel::kFill);
}

TEST(MenuBarIconModelTest, LevelFill) {
    EXPECT_FALSE(icon(0).fill);
    EXPECT_EQ(icon(0).number, "0");
    EXPECT_FALSE(icon(1).fill);  // 0.225 pt is not drawn
    ASSERT_TRUE(icon(50).fill);
    EXPECT_DOUBLE_EQ(icon(50).fill->width, 11.25);
    EXPECT_DOUBLE_EQ(icon(100).fill->width, 27.5);
}

TEST(MenuBarIconModelTest, OutOfRangeAndNonFinitePercentagesAreClamped) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double percentage;
        const char* number;
        double canvasWidth;
    };
    for (const Case c : {Case{nan, "0", 27}, Case{-inf, "0", 27}, Case{-5, "0", 27}, Case{inf, "100", 32},
                         Case{250, "100", 32}, Case{1e300, "100", 32}}) {
        const auto m = icon(c.percentage);
        EXPECT_EQ(m.number, c.number) << c.percentage;
        EXPECT_EQ(m.canvas.width, c.canvasWidth) << c.percentage;
    }
}

TEST(MenuBarIconModelTest, ColoursOffsetsAndGlyphPrecedence) {
    struct Case {
        const char* name;
        MenuBarIconModel m;
        Color fill;
        Color number;
        double offset;
        MenuBarIconGlyph glyph;
    };
    const Case cases[] = {
        {"charging and discharging", icon(60, true, false, false, true), MenuBarIconModel::kChargingFill,
         MenuBarIconModel::kWhite, -1.6, MenuBarIconGlyph::minusBar},
        {"charging", icon(60, true), MenuBarIconModel::kChargingFill, MenuBarIconModel::kWhite, -1.6,
         MenuBarIconGlyph::bolt},
        {"plugged idle in low power", icon(60, false, true, true), MenuBarIconModel::kFill,
         MenuBarIconModel::kLowPowerRed, -3.2, MenuBarIconGlyph::plug},
        {"discharging beats low power", icon(60, false, false, true, true), MenuBarIconModel::kFill,
         MenuBarIconModel::kDischargingOrange, -3.2, MenuBarIconGlyph::minusBar},
        {"on battery", icon(60), MenuBarIconModel::kFill, MenuBarIconModel::kBlue, 0, MenuBarIconGlyph::none},
        {"charging while plugged idle", icon(60, true, true), MenuBarIconModel::kChargingFill,
         MenuBarIconModel::kWhite, -1.6, MenuBarIconGlyph::bolt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.m.fillColor, c.fill) << c.name;
        EXPECT_EQ(c.m.numberColor, c.number) << c.name;
        EXPECT_EQ(c.m.numberOffset, c.offset) << c.name;
        EXPECT_EQ(c.m.glyph, c.glyph) << c.name;
    }
}

TEST(MenuBarIconModelTest, GlyphGeometry) {
    const auto minus = icon(50, false, false, false, true);
    EXPECT_NEAR(minus.glyphRect.x, 23.1 - 7.6, 1e-12);
    EXPECT_NEAR(minus.glyphRect.y, 7.5 - 0.9, 1e-12);
    EXPECT_EQ(minus.glyphColor, MenuBarIconModel::kDischargingOrange);

    const auto bolt = icon(50, true);
    const double h = 0.62 * 12.8;
    EXPECT_NEAR(bolt.glyphRect.height, h, 1e-12);
    EXPECT_NEAR(bolt.glyphRect.width, h * 7 / 12, 1e-12);
    EXPECT_NEAR(bolt.glyphRect.maxX(), 23.1 - 1.5, 1e-12);
    ASSERT_EQ(bolt.glyphPath.elements.size(), 9u);  // eight points and the close
    EXPECT_NEAR(bolt.glyphPath.elements[0].point.y, bolt.glyphRect.maxY(), 1e-12);  // starts at the top
    EXPECT_NEAR(bolt.glyphPath.elements[4].point.y, bolt.glyphRect.minY(), 1e-12);

    const auto plug = icon(50, false, true);
    EXPECT_EQ(plug.glyphRect.size(), (ui::Size{6.6, 8.6}));
    EXPECT_NEAR(plug.glyphRect.y, 7.5 - 4.2, 1e-12);
    ASSERT_EQ(plug.glyphPath.elements.size(), 4u);
    EXPECT_NEAR(plug.glyphPath.elements[1].rect.minY(), plug.glyphRect.y + 0.76 * 8.6, 1e-12);  // prongs on top

    // The number sits centred on the body, moved by its offset.
    const auto origin = bolt.numberOrigin({10, 11});
    EXPECT_NEAR(origin.x, bolt.body.midX() - 5 - 1.6, 1e-12);
    EXPECT_NEAR(origin.y, bolt.body.midY() - 5.5 + 0.4, 1e-12);
}

class MenuBarIconRenderTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        test_support::ensureOffscreenApplication();
        QDir().mkpath(KELVARA_SCREENSHOT_DIR);
    }
    static QImage render(double p, bool charging, bool idle, bool low, bool discharging, bool shows = true) {
        return MenuBarIconRenderer::image(MenuBarIconRenderer::Style::glyph, p, charging, idle, low, discharging,
                                          shows);
    }
};

TEST_F(MenuBarIconRenderTest, RendersAtTwoPixelsPerPointAndSavesScreenshots) {
    struct Shot {
        const char* file;
        double p;
        bool charging, idle, low, discharging;
    };
    const Shot shots[] = {{"icon-charging-57.png", 57, true, false, false, false},
                          {"icon-plugged-idle-80.png", 80, false, true, false, false},
                          {"icon-discharging-42.png", 42, false, false, false, true},
                          {"icon-low-power-8.png", 8, false, false, true, false},
                          {"icon-full-100.png", 100, false, true, false, false}};
    for (const auto& s : shots) {
        const QImage image = render(s.p, s.charging, s.idle, s.low, s.discharging);
        const MenuBarIconModel m = MenuBarIconModel::make(s.p, {s.charging, s.idle, s.low, s.discharging, true});
        EXPECT_EQ(image.width(), int(m.canvas.width) * 2) << s.file;
        EXPECT_EQ(image.height(), 30) << s.file;
        EXPECT_DOUBLE_EQ(image.devicePixelRatio(), 2.0);
        // A large copy on a dark menu-bar strip, for people to look at.
        QImage shot(image.width() * 4 + 40, image.height() * 4 + 40, QImage::Format_ARGB32);
        shot.fill(QColor(40, 40, 44));
        QPainter painter(&shot);
        painter.drawImage(QRect(20, 20, image.width() * 4, image.height() * 4), image);
        painter.end();
        EXPECT_TRUE(shot.save(QString(KELVARA_SCREENSHOT_DIR) + "/" + s.file)) << s.file;
    }
    // The level fill is drawn: a pixel in the left part of the body is the charging green.
    const QImage charging = render(57, true, false, false, false);
    const QColor left = charging.pixelColor(4, 15);
    EXPECT_GT(left.green(), 150);
    EXPECT_LT(left.red(), 100);
    // showsPercentage does not change the drawing.
    EXPECT_EQ(render(42, false, false, false, true, true), render(42, false, false, false, true, false));
}

// The painted number's box, in points from the top-left corner: the pixels
// that carry the number's colour rather than the grey of the body.
QRectF numberInk(const QImage& image) {
    const auto saturation = [](QColor c) {
        return std::max({c.redF(), c.greenF(), c.blueF()}) - std::min({c.redF(), c.greenF(), c.blueF()});
    };
    int left = image.width(), right = -1, top = image.height(), bottom = -1;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (saturation(image.pixelColor(x, y)) < 0.25) continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    const double scale = image.devicePixelRatio();
    return QRectF(left / scale, top / scale, (right + 1 - left) / scale, (bottom + 1 - top) / scale);
}

TEST_F(MenuBarIconRenderTest, NumberIsCentredInTheBodyWhereItIsPainted) {
    // States without a glyph, so the number is not moved aside.
    struct Case {
        double p;
        bool low;
    };
    for (const Case c : {Case{80, false}, Case{8, true}, Case{100, false}, Case{0, false}}) {
        const QImage image = render(c.p, false, false, c.low, false);
        const MenuBarIconModel m = MenuBarIconModel::make(c.p, {false, false, c.low, false, true});
        // The same text centred in the body by Qt's own layout, on the same
        // kind of image, 0.4 pt up as the design nudges it.
        QImage reference(image.size(), image.format());
        reference.setDevicePixelRatio(image.devicePixelRatio());
        reference.setDotsPerMeterX(image.dotsPerMeterX());
        reference.setDotsPerMeterY(image.dotsPerMeterY());
        reference.fill(ui::toQt(MenuBarIconModel::kFill));
        QPainter painter(&reference);
        QFont font;
        font.setPointSizeF(MenuBarIconModel::kFontSize);
        font.setWeight(QFont::Bold);
        painter.setFont(font);
        painter.setPen(ui::toQt(m.numberColor));
        painter.drawText(ui::toQt(m.body, m.canvas.height).translated(0, -0.4), Qt::AlignCenter,
                         QString::fromStdString(m.number));
        painter.end();

        const QRectF ink = numberInk(image);
        const QRectF centred = numberInk(reference);
        ASSERT_FALSE(ink.isEmpty()) << c.p;
        EXPECT_NEAR(ink.center().x(), centred.center().x(), 0.5) << c.p;
        EXPECT_NEAR(ink.center().y(), centred.center().y(), 0.5) << c.p;
    }
}

}  // namespace
}  // namespace kelvara::app
