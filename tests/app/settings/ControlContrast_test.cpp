// Every themed control keeps its contrast in light and dark: its parts 3:1
// against what is behind them, text 4.5:1. The colours are the ones the
// controls compute from the palette they are drawn in.
#include <gtest/gtest.h>

#include <QColor>
#include <QPalette>
#include <string>
#include <vector>

#include "app/settings/MenuBarPreviewChip.h"
#include "app/ui/Contrast.h"
#include "app/ui/SchemePalette.h"

namespace kelvara::app {
namespace {

// A dark system palette whose accent is a deep blue, as some desktop themes
// give it: what "follow the system" draws in.
QPalette deepAccentDark() {
    QPalette p = ui::schemePalette(ui::Appearance::dark);
    p.setColor(QPalette::Window, QColor(20, 20, 22));
    p.setColor(QPalette::Highlight, QColor(21, 83, 158));
    return p;
}

TEST(ControlContrastTest, EveryThemedControlReadsInLightAndDark) {
    const std::vector<std::pair<std::string, QPalette>> palettes{
        {"light", ui::schemePalette(ui::Appearance::light)},
        {"dark", ui::schemePalette(ui::Appearance::dark)},
        {"dark, deep accent", deepAccentDark()},
    };
    for (const auto& [name, palette] : palettes) {
        const auto c = ui::ControlColors::of(palette);
        const auto chip = MenuBarPreviewChip::colors(palette);
        const QColor stripOnWindow = ui::composite(chip.strip, c.background);
        struct Pair {
            const char* what;
            QColor front;
            QColor back;
            double minimum;
        };
        const Pair pairs[] = {
            {"slider groove", c.track, c.background, ui::kControlContrast},
            {"slider filled part", c.trackFill, c.background, ui::kControlContrast},
            {"slider knob outline", c.handleBorder, c.background, ui::kControlContrast},
            {"switch off: outline", c.track, c.background, ui::kControlContrast},
            {"switch on", c.trackFill, c.background, ui::kControlContrast},
            {"check box outline", c.track, c.background, ui::kControlContrast},
            {"segmented: current choice against the others", c.selectedSegment, c.segmentBackground,
             ui::kControlContrast},
            {"segmented: outline", c.track, c.background, ui::kControlContrast},
            {"segmented: current choice's label", c.selectedText, c.selectedSegment, ui::kTextContrast},
            {"segmented: other labels", c.segmentText, c.segmentBackground, ui::kTextContrast},
            {"panel level graph line", ui::markColorOn(palette.color(QPalette::Highlight), c.background),
             c.background, ui::kControlContrast},
            {"menu-bar preview chip text", chip.text, ui::composite(chip.chip, stripOnWindow), ui::kTextContrast},
        };
        for (const auto& pair : pairs) {
            EXPECT_GE(ui::contrastRatio(pair.front, pair.back), pair.minimum)
                << name << ": " << pair.what << " " << pair.front.name().toStdString() << " on "
                << pair.back.name().toStdString();
        }
    }
}

TEST(ControlContrastTest, RatiosAsWcagDefinesThem) {
    EXPECT_NEAR(ui::contrastRatio(Qt::black, Qt::white), 21, 1e-9);
    EXPECT_NEAR(ui::contrastRatio(QColor(118, 118, 118), Qt::white), 4.54, 0.01);
    EXPECT_NEAR(ui::contrastRatio(Qt::white, QColor(118, 118, 118)), 4.54, 0.01);
    EXPECT_EQ(ui::composite(QColor(255, 255, 255, 0), QColor(10, 20, 30)), QColor(10, 20, 30));
    EXPECT_EQ(ui::composite(QColor(0, 0, 0, 255), QColor(10, 20, 30)), QColor(0, 0, 0));
    // A colour already far enough apart is left as it is.
    EXPECT_EQ(ui::markColorOn(QColor(255, 149, 0), QColor(20, 20, 22)), QColor(255, 149, 0));
}

}  // namespace
}  // namespace kelvara::app
