#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPainter>

#include "MenuBarContentFixture.h"
#include "app/panel/BannerViews.h"
#include "app/panel/MenuBarContentView.h"
#include "app/shell/GlassPalette.h"
#include "app/ui/Contrast.h"
#include "app/energy/PowerFlowNode.h"
#include "app/ui/SymbolIcons.h"
#include "support/OffscreenApplication.h"

namespace kelvara::app {
namespace {

using K = PopoverWidgetKey;

struct PanelAppearanceTest : testing::MenuBarContentTest {
    static void SetUpTestSuite() { test_support::ensureOffscreenApplication(); }

    std::unique_ptr<MenuBarContentView> view;

    void settle() {
        main.runUntilIdle();
        QApplication::processEvents();
        view->resize(view->preferredSize());
        QApplication::processEvents();
    }

    void paint(bool dark) {
        QPalette palette = view->palette();
        palette.setColor(QPalette::Window, dark ? QColor(38, 38, 42) : QColor(245, 245, 247));
        palette.setColor(QPalette::WindowText, dark ? QColor(235, 235, 240) : QColor(20, 20, 24));
        view->setPalette(palette);
        settle();
    }

    // The panel as seen on its window colour.
    QImage shot() {
        QImage image(view->size(), QImage::Format_ARGB32);
        image.fill(view->palette().color(QPalette::Window));
        QPainter painter(&image);
        painter.drawPixmap(0, 0, view->grab());
        return image;
    }

    // How much lighter (positive) or darker the label's most visible ink is
    // than the background behind it.
    int inkContrast(const QImage& image, const QLabel& label) {
        const QRect r(label.mapTo(view.get(), QPoint(0, 0)), label.size());
        const int background = image.pixelColor(r.right(), r.top()).lightness();
        int ink = background;
        for (int x = r.left(); x <= r.right(); ++x) {
            for (int y = r.top(); y <= r.bottom(); ++y) {
                const int l = image.pixelColor(x, y).lightness();
                if (std::abs(l - background) > std::abs(ink - background)) ink = l;
            }
        }
        return ink - background;
    }
};

// Texts of cards built while the panel was light are drawn light once it
// turns dark, and dark again when it turns back.
TEST_F(PanelAppearanceTest, CardTextsFollowASwitchMadeAfterTheyWereBuilt) {
    start(62);
    showOnly({K::powerMode, K::highUsage});
    view = std::make_unique<MenuBarContentView>(services());
    view->show();
    paint(false);
    std::vector<QLabel*> labels;
    for (auto* label : view->findChildren<QLabel*>()) {
        const QString text = label->text();
        if (text == QString::fromUtf8("电源模式：") || text == QString::fromUtf8("高功耗：") ||
            label->objectName() == "powerModeState") {
            labels.push_back(label);
        }
    }
    ASSERT_EQ(labels.size(), 3u);
    for (const bool dark : {true, false}) {
        paint(dark);
        const QImage image = shot();
        for (auto* label : labels) {
            const int contrast = inkContrast(image, *label);
            if (dark) {
                EXPECT_GT(contrast, 40) << label->text().toStdString() << " is not light on dark";
            } else {
                EXPECT_LT(contrast, -40) << label->text().toStdString() << " is not dark on light";
            }
        }
    }
}

// Every symbol the panel draws, with every widget, notice and banner shown
// and the header's buttons in their other states, is one that draws ink.
TEST_F(PanelAppearanceTest, EverySymbolThePanelDrawsIsKnown) {
    start(62);
    std::vector<K> all;
    for (const auto& raw : allKeys()) all.push_back(*fromRawText<K>(raw));
    showOnly(all);
    engine->nativeLimitNotice = std::string("notice");
    engine->shouldShowHelperSetupBanner = true;
    systemCheck = BannerCheckResult{{{"优化电池充电", true}}};
    view = std::make_unique<MenuBarContentView>(services());
    view->show();
    for (const bool dark : {false, true}) {
        engine->autoDischargeEnabled = dark;
        engine->chargeLimit = dark ? 100 : 80;
        paint(dark);
        view->grab();
    }
    EXPECT_EQ(ui::SymbolIcons::unknownNamesDrawn(), std::vector<std::string>{});

    // Named by the widget table and the power-flow nodes for views to come:
    // each of those draws ink too.
    std::vector<std::string> named;
    for (auto key : all) named.push_back(MenuBarContentModel::info(key).symbol);
    for (auto node : {PowerFlowNode::battery, PowerFlowNode::adapter, PowerFlowNode::macbook, PowerFlowNode::soc,
                      PowerFlowNode::usb, PowerFlowNode::display, PowerFlowNode::other}) {
        if (auto name = symbol(node)) named.push_back(*name);
    }
    for (const auto& name : named) {
        QImage image(16, 16, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        EXPECT_TRUE(ui::SymbolIcons::draw(painter, QRectF(0, 0, 16, 16), name, Qt::black)) << name;
        painter.end();
        int ink = 0;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) ink += qAlpha(image.pixel(x, y)) > 60;
        EXPECT_GT(ink, 6) << name;
    }
}

// Nothing behind the glass is blurred: every text the panel draws on it
// keeps 4.5:1 from the glass laid over black and over white, the extremes of
// whatever window shows through, in a light and a dark system alike. The
// glass is no more opaque than that takes.
TEST(GlassPaletteTest, TextsReadOnTheGlassOverAnyBackground) {
    QPalette darkSystem;
    darkSystem.setColor(QPalette::Window, QColor(38, 38, 42));
    darkSystem.setColor(QPalette::WindowText, QColor(235, 235, 240));
    const QColor orange = QColor::fromRgbF(1.0f, 0.584f, 0.0f);
    const auto orangeAt = [&](double opacity) {
        QColor c = orange;
        c.setAlphaF(float(opacity));
        return c;
    };
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark system" : "light system");
        const GlassPalette glass = GlassPalette::of(GlassPalette::contentPalette(dark ? darkSystem : QPalette()));
        const QColor ink = bannerInk(glass);
        const struct {
            const char* text;
            QColor color;
            std::optional<QColor> backing;
        } cases[] = {
            {"primary", glass.primaryText, std::nullopt},
            {"secondary", glass.secondaryText, std::nullopt},
            {"native limit notice", ink, std::nullopt},
            {"system-check banner", ink, orangeAt(SystemCheckBannerView::kFillOpacity)},
            {"helper banner, light", ink, orangeAt(HelperBannerModel::kLightFillOpacity)},
            {"helper banner, dark", ink, orangeAt(HelperBannerModel::kDarkFillOpacity)},
        };
        double least = 21;
        for (const auto& c : cases) {
            const double contrast = c.backing ? GlassPalette::worstContrast(c.color, {glass.fill, *c.backing})
                                              : GlassPalette::worstContrast(c.color, {glass.fill});
            EXPECT_GE(contrast, ui::kTextContrast) << c.text;
            if (!c.backing) least = std::min(least, contrast);
        }
        EXPECT_LT(least, ui::kTextContrast + 0.2) << "more opaque than reading needs";
        EXPECT_LT(glass.fill.alphaF(), 1.0f);
    }
}

}  // namespace
}  // namespace kelvara::app
