/*
 * Tests MenuBarIconModel and MenuBarIconRenderer. The model turns a battery percentage and five
 * state flags into canvas size, body, nub, fill, number text and placement, colours and a state
 * glyph; the renderer paints that into a QImage. Model tests check exact point values: the
 * percentage is clamped and rounded, the digit count of the result sets the canvas and body width,
 * and the flags choose colours, number offset and glyph in a fixed order of precedence. Render
 * tests run under an offscreen QApplication, check pixels against the model, and save enlarged
 * PNGs into KELVARA_SCREENSHOT_DIR for people to look at.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <tuple>
#include <vector>

#include "app/shell/MenuBarIconModel.h"
#include "app/shell/MenuBarIconRenderer.h"
#include "app/ui/QtGeometry.h"
#include "support/OffscreenApplication.h"

namespace kelvara::app {
namespace {

using ui::Color;

// Flags are passed in the order charging, idle, low, discharging, shows, with the last one always
// true.
MenuBarIconModel icon(double p, bool charging = false, bool idle = false, bool low = false, bool discharging = false) {
    return MenuBarIconModel::make(p, {charging, idle, low, discharging, true});
}

TEST(MenuBarIconModelTest, CanvasBodyAndNubFollowTheRoundedLevel) {
    // 99.4 rounds to 99, two digits: a 27x15 canvas and a 22.5-wide body.
    const auto a = icon(99.4);
    EXPECT_EQ(a.number, "99");
    EXPECT_EQ(a.canvas, (ui::Size{27, 15}));
    EXPECT_DOUBLE_EQ(a.body.x, 0.6);
    EXPECT_NEAR(a.body.y, 1.1, 1e-12);
    EXPECT_EQ(a.body.size(), (ui::Size{22.5, 12.8}));
    EXPECT_EQ(a.nubColor, MenuBarIconModel::kTrack);
    // The nub starts 0.4 past the body's right edge (0.6 + 22.5) and is centred on the body. Its y
    // is body y 1.1, plus half the body height 6.4, minus half the nub height 3.1.
    EXPECT_NEAR(a.nub.x, 0.6 + 22.5 + 0.4, 1e-12);
    EXPECT_NEAR(a.nub.y, 1.1 + 6.4 - 3.1, 1e-12);
    EXPECT_EQ(a.nub.size(), (ui::Size{2.6, 6.2}));

    // 99.5 rounds to 100. The third digit widens the canvas from 27 to 32 and the body from 22.5
    // to 27.5, and the nub takes the fill colour instead of the track colour.
    const auto b = icon(99.5);
    EXPECT_EQ(b.number, "100");
    EXPECT_EQ(b.canvas, (ui::Size{32, 15}));
    EXPECT_DOUBLE_EQ(b.body.width, 27.5);
    EXPECT_EQ(b.nubColor, MenuBarIconModel::kFill);
}

TEST(MenuBarIconModelTest, LevelFill) {
    // The fill width is the percentage of the body width: 50% of 22.5 is 11.25, and 100 fills the
    // whole 27.5 body.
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
    // NaN and anything below 0 become 0; infinity and anything above 100 become 100. This shows in
    // the number text and in the 27- or 32-point canvas width.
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
    // Charging always gets the charging fill, a white number and a -1.6 offset, but with
    // discharging also set the glyph is the minus bar. Plugged idle shows the plug with a red
    // number in low power. Discharging shows the minus bar with an orange number even in low
    // power, and these glyphs move the number by -3.2. Plain battery has no glyph, a blue number
    // and no offset.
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
    // Glyphs start on a whole point: a whole pixel at 1x and at 2x.
    EXPECT_EQ(minus.glyphRect.x, 16);
    // The minus bar's y sits 0.9 from 7.5, which is half the 15-point canvas height.
    EXPECT_NEAR(minus.glyphRect.y, 7.5 - 0.9, 1e-12);
    EXPECT_EQ(minus.glyphColor, MenuBarIconModel::kDischargingOrange);

    const auto bolt = icon(50, true);
    // The bolt is 62% of the 12.8 body height and 7/12 of that wide. Its right edge is 1.5 inside
    // the body's right side at 23.1 (0.6 + 22.5), and its x is rounded to a whole point.
    const double h = 0.62 * 12.8;
    EXPECT_NEAR(bolt.glyphRect.height, h, 1e-12);
    EXPECT_NEAR(bolt.glyphRect.width, h * 7 / 12, 1e-12);
    EXPECT_EQ(bolt.glyphRect.x, std::round(23.1 - 1.5 - h * 7 / 12));
    ASSERT_EQ(bolt.glyphPath.elements.size(), 9u);  // eight points and the close
    // The bolt path has its first point at the rect's maxY and its fifth element at its minY.
    EXPECT_NEAR(bolt.glyphPath.elements[0].point.y, bolt.glyphRect.maxY(), 1e-12);  // starts at the top
    EXPECT_NEAR(bolt.glyphPath.elements[4].point.y, bolt.glyphRect.minY(), 1e-12);

    const auto plug = icon(50, false, true);
    // The plug's size is fixed, and its y is 4.2 from the 7.5 centre line.
    EXPECT_EQ(plug.glyphRect.size(), (ui::Size{6.6, 8.6}));
    EXPECT_NEAR(plug.glyphRect.y, 7.5 - 4.2, 1e-12);
    ASSERT_EQ(plug.glyphPath.elements.size(), 4u);
    EXPECT_NEAR(plug.glyphPath.elements[1].rect.minY(), plug.glyphRect.y + 0.76 * 8.6, 1e-12);  // prongs on top

    // The number sits centred on the body, moved by its offset, on whole
    // points; a wide number moves left to keep a point clear of the glyph.
    struct Case {
        const char* name;
        MenuBarIconModel m;
        double width;
        double x;
    };
    // A narrow number is centred: body midX minus half its width (4) minus the 1.6 offset, then
    // rounded. A wide one is placed so its right edge plus one point meets the glyph's left side:
    // 17 for the bolt, 16 for the plug and the minus bar. A 20-point number is expected at x 2.
    const Case cases[] = {
        {"narrow, bolt", bolt, 8, std::round(bolt.body.midX() - 4 - 1.6)},
        {"wide, bolt", bolt, 13, 17 - 1 - 13},
        {"wide, plug", plug, 13, 16 - 1 - 13},
        {"wide, minus", minus, 13, 16 - 1 - 13},
        {"too wide for the body", bolt, 20, 2},
        {"no glyph", icon(50), 13, std::round(icon(50).body.midX() - 6.5)},
    };
    for (const auto& c : cases) {
        // The number box is 11 points high, so its y is the body's midY minus 5.5 plus 0.4,
        // rounded.
        const auto origin = c.m.numberOrigin({c.width, 11});
        EXPECT_EQ(origin.x, c.x) << c.name;
        EXPECT_EQ(origin.y, std::round(c.m.body.midY() - 5.5 + 0.4)) << c.name;
        // The clear-gap rule is only checked when there is a glyph and the number is narrower than
        // 20 points.
        if (c.m.glyph != MenuBarIconGlyph::none && c.width < 20) {
            EXPECT_LE(origin.x + c.width + MenuBarIconModel::kGlyphGap, c.m.glyphRect.minX()) << c.name;
        }
    }
}

class MenuBarIconRenderTest : public ::testing::Test {
protected:
    // Runs once per suite: painting needs a QApplication, and the screenshot folder must exist
    // before save().
    static void SetUpTestSuite() {
        test_support::ensureOffscreenApplication();
        QDir().mkpath(KELVARA_SCREENSHOT_DIR);
    }
    static QImage render(double p, bool charging, bool idle, bool low, bool discharging, bool shows = true) {
        // Always uses the glyph style at the renderer's default scale, which the tests below
        // expect to be 2 pixels per point.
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
        // 2 pixels per point: the width is twice the whole-point canvas width, and 30 is twice the
        // 15-point height.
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
    // Pixel (4, 15) at 2x is point (2, 7.5), near the left of the body and inside a 57% fill.
    const QColor left = charging.pixelColor(4, 15);
    EXPECT_GT(left.green(), 150);
    EXPECT_LT(left.red(), 100);
    // showsPercentage does not change the drawing.
    EXPECT_EQ(render(42, false, false, false, true, true), render(42, false, false, false, true, false));
}

// The painted number's box, in points from the top-left corner: the pixels
// that carry the number's colour rather than the grey of the body.
QRectF numberInk(const QImage& image) {
    // Saturation is the largest channel minus the smallest. Greys score near 0, so only coloured
    // pixels pass the 0.25 cut.
    const auto saturation = [](QColor c) {
        return std::max({c.redF(), c.greenF(), c.blueF()}) - std::min({c.redF(), c.greenF(), c.blueF()});
    };
    // The box starts inverted so the first hit replaces it. With no hit, right stays -1, the width
    // comes out negative, and the returned rect is empty.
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
    // Pixel bounds are divided by devicePixelRatio to give points; the + 1 makes the box include
    // the last inked column and row.
    const double scale = image.devicePixelRatio();
    return QRectF(left / scale, top / scale, (right + 1 - left) / scale, (bottom + 1 - top) / scale);
}

TEST_F(MenuBarIconRenderTest, NumberIsCentredInTheBodyWhereItIsPainted) {
    // States without a glyph, so the number is not moved aside.
    struct Case {
        double p;
        bool low;
    };
    // Only plain-battery and low-power states are used, since neither has a glyph to push the
    // number aside.
    for (const Case c : {Case{80, false}, Case{8, true}, Case{100, false}, Case{0, false}}) {
        const QImage image = render(c.p, false, false, c.low, false);
        const MenuBarIconModel m = MenuBarIconModel::make(c.p, {false, false, c.low, false, true});
        // The same text centred in the body by Qt's own layout, on the same
        // kind of image, 0.4 pt up as the design nudges it.
        QImage reference(image.size(), image.format());
        // Copying the pixel ratio and the dots-per-metre keeps the point-sized font at the same
        // pixel size as in the rendered image.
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
        // The two centres must agree to within half a point, so whole-point rounding of the origin
        // still passes.
        EXPECT_NEAR(ink.center().x(), centred.center().x(), 0.5) << c.p;
        EXPECT_NEAR(ink.center().y(), centred.center().y(), 0.5) << c.p;
    }
}

// At 1x and 2x the number and the state glyph keep at least one clear pixel
// column between them: the columns that carry their colour form two runs.
TEST_F(MenuBarIconRenderTest, NumberAndGlyphNeverTouchAtOneOrTwoPixelsPerPoint) {
    // Besides the saturation cut, a pixel needs alpha above 0.3, so faint antialiased edges do not
    // count as ink.
    const auto saturated = [](QColor c) {
        return c.alphaF() > 0.3 &&
               std::max({c.redF(), c.greenF(), c.blueF()}) - std::min({c.redF(), c.greenF(), c.blueF()}) > 0.25;
    };
    struct Case {
        double p;
        bool idle, discharging;
    };
    for (int scale : {1, 2}) {
        // Plugged-idle cases carry the plug glyph and discharging cases the minus bar, at levels
        // with one, two and three digits.
        for (const Case c : {Case{80, true, false}, Case{62, true, false}, Case{100, true, false}, Case{8, true, false},
                             Case{42, false, true}, Case{88, false, true}, Case{100, false, true}}) {
            const QImage image = MenuBarIconRenderer::image(MenuBarIconRenderer::Style::glyph, c.p, false, c.idle,
                                                            false, c.discharging, true, scale);
            ASSERT_EQ(image.devicePixelRatio(), scale);
            // A column counts as inked when any pixel in it is saturated.
            std::vector<bool> inked(image.width(), false);
            for (int x = 0; x < image.width(); ++x) {
                for (int y = 0; y < image.height(); ++y) inked[x] = inked[x] || saturated(image.pixelColor(x, y));
            }
            const MenuBarIconModel m = MenuBarIconModel::make(c.p, {false, c.idle, false, c.discharging, true});
            // The glyph's first pixel column at this scale. The column just before it must be
            // empty, with ink to its left (the number) and from it onward (the glyph).
            const int glyphLeft = int(std::floor(m.glyphRect.minX() * scale));
            const auto where = std::string(" at ") + std::to_string(scale) + "x, level " + std::to_string(int(c.p)) +
                               (c.idle ? " plugged" : " discharging");
            EXPECT_FALSE(inked[glyphLeft - 1]) << "the number touches the glyph" << where;
            EXPECT_TRUE(std::any_of(inked.begin(), inked.begin() + glyphLeft - 1, [](bool b) { return b; }))
                << "no number" << where;
            EXPECT_TRUE(std::any_of(inked.begin() + glyphLeft, inked.end(), [](bool b) { return b; }))
                << "no glyph" << where;
        }
    }
    // Charging, white on the bar, and the others, large, at 1x and 2x for people to look at.
    for (int scale : {1, 2}) {
        int x = 8;
        // Room for four icons of up to 34 points each, drawn at 4x, plus margins.
        QImage shot(4 * 4 * 34 + 16, 4 * 15 + 16, QImage::Format_ARGB32);
        shot.fill(QColor(38, 38, 40));
        QPainter painter(&shot);
        for (const auto& [p, charging, idle, discharging] :
             {std::tuple{62.0, true, false, false}, std::tuple{80.0, false, true, false},
              std::tuple{42.0, false, false, true}, std::tuple{100.0, true, false, false}}) {
            const QImage image =
                MenuBarIconRenderer::image(MenuBarIconRenderer::Style::glyph, p, charging, idle, false, discharging,
                                           true, scale);
            // Converts the image's pixel size back to points, so every scale is drawn at the same
            // 4x point size.
            const QSize points = (QSizeF(image.size()) / scale).toSize();
            // Nearest neighbour, so each device pixel shows as a block.
            painter.drawImage(QRect(QPoint(x, 8), points * 4), image);
            x += points.width() * 4 + 8;
        }
        painter.end();
        EXPECT_TRUE(shot.save(QString(KELVARA_SCREENSHOT_DIR) + QString("/icon-glyphs-%1x.png").arg(scale)));
    }
}

}  // namespace
}  // namespace kelvara::app
