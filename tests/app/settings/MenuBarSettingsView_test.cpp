/*
 * Widget tests for MenuBarSettingsView, run on an offscreen application over a charging battery
 * status published before each view is made. They check that opening the page writes nothing, that
 * the preview chips follow the flags, the stored order and the catalogue toggles, that text
 * dragged in from outside the page is refused, and they save light and dark screenshots, one of
 * them mid-drag.
 */
#include "app/settings/MenuBarSettingsView.h"

#include <gtest/gtest.h>

#include <QDropEvent>
#include <QMimeData>
#include <QSlider>

#include "app/charge/ChargeServiceFixture.h"
#include "app/model/SettingsManager.h"
#include "app/settings/MenuBarChipViews.h"
#include "app/settings/MenuBarPreviewChip.h"
#include "app/ui/SymbolIcons.h"
#include "app/settings/PageScreenshot.h"

namespace kelvara::app {
namespace {

using Ids = std::vector<std::string>;

struct MenuBarViewTest : testing::ChargeEngineTest {
    std::shared_ptr<SettingsManager> settings = std::make_shared<SettingsManager>(nullptr, nullptr, nullptr);
    void SetUp() override {
        // The offscreen application must exist before any widget is built.
        test_support::ensureOffscreenApplication();
        build();
        BatteryStatus s = battery->status();
        s.percentage = 76;
        s.healthPercentage = 93.2;
        s.cycleCount = 214;
        s.temperature = 31.4;
        s.voltage = 12.61;
        s.amperage = 1830;
        s.timeToFull = 48;
        s.isPluggedIn = true;
        s.isCharging = true;
        s.adapterWattage = 96;
        battery->status = s;
        // Runs the queued publication so the status set above is current before a view reads it.
        main.runUntilIdle();
        settings->showPercentageInIcon = true;
        settings->showVoltage = true;
    }

    static Ids chipIds(const MenuBarSettingsView& view) {
        Ids ids;
        for (auto* chip : view.previewChips()) ids.push_back(chip->itemID());
        return ids;
    }

    // Text dragged over a chip from outside the page (Qt names no source).
    static bool dragOver(MenuBarPreviewChip& chip, const std::string& text, bool drop) {
        // The MIME data holds only text and the events name no source widget, as in a drag that
        // comes from another application. Without a drop, the result is whether the chip accepted
        // the enter event.
        QMimeData mime;
        mime.setText(QString::fromStdString(text));
        const QPoint at(2, 2);
        QDragEnterEvent enter(at, Qt::MoveAction | Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&chip, &enter);
        if (!drop) return enter.isAccepted();
        QDropEvent dropEvent(QPointF(at), Qt::MoveAction | Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&chip, &dropEvent);
        return dropEvent.isAccepted();
    }
};

// Opening the page never writes: a stored interval of 45 (from the general
// page's 1...60 slider) and a spacing of 40 stay as they are.
TEST_F(MenuBarViewTest, ShowingStoredValuesOutsideTheSlidersWritesNothing) {
    settings->updateInterval = 45;
    settings->menuBarItemSpacing = 40;
    std::vector<std::int64_t> intervalWrites;
    // The returned subscription is kept alive in sub so that any write during opening is recorded.
    auto sub = settings->updateInterval.observeChanges([&](std::int64_t v) { intervalWrites.push_back(v); });
    MenuBarSettingsView view(*settings, *battery, *engine);
    view.show();
    QApplication::processEvents();
    EXPECT_EQ(settings->updateInterval(), 45);
    EXPECT_EQ(settings->menuBarItemSpacing(), 40);
    EXPECT_TRUE(intervalWrites.empty());
    // A stored 45 is shown on the slider as 20 while the store keeps 45. Only the later setValue
    // writes.
    EXPECT_EQ(view.intervalSlider()->value(), 20);

    view.intervalSlider()->setValue(7);  // the user's move
    EXPECT_EQ(settings->updateInterval(), 7);
}

TEST_F(MenuBarViewTest, PreviewFollowsFlagsAndOrderAndCatalogueToggles) {
    MenuBarSettingsView view(*settings, *battery, *engine);
    EXPECT_EQ(chipIds(view), (Ids{"percentage", "maxCapacity", "cycles", "temp", "time", "voltage"}));
    settings->menubarItemOrder = Ids{"voltage"};
    QApplication::processEvents();
    EXPECT_EQ(chipIds(view).front(), "voltage");

    auto catalogue = view.catalogChips();
    // The catalogue has fourteen chips, and the first one toggles showPercentageInIcon.
    ASSERT_EQ(catalogue.size(), 14u);
    catalogue[0]->click();  // "显示百分比"
    EXPECT_FALSE(settings->showPercentageInIcon());
    QApplication::processEvents();
    EXPECT_FALSE(catalogue[0]->isOn());
    // Turning the flag off removes the percentage chip from the preview, and the stored order
    // still puts "voltage" first.
    EXPECT_EQ(chipIds(view), (Ids{"voltage", "maxCapacity", "cycles", "temp", "time"}));
}

TEST_F(MenuBarViewTest, TextDraggedInFromElsewhereIsRefused) {
    MenuBarSettingsView view(*settings, *battery, *engine);
    auto chips = view.previewChips();
    ASSERT_GE(chips.size(), 2u);
    // No drag of this page runs: another application's text, even one that
    // names a shown id, is neither entered nor dropped.
    EXPECT_FALSE(dragOver(*chips[1], "percentage", false));
    EXPECT_FALSE(dragOver(*chips[1], "percentage", true));
    // An empty order shows that neither event changed it.
    EXPECT_TRUE(settings->menubarItemOrder().empty());
}

TEST_F(MenuBarViewTest, Screenshots) {
    settings->showCurrent = true;
    settings->showAdapterPower = true;
    engine->isSailingModeEnabled = true;
    for (bool dark : {false, true}) {
        MenuBarSettingsView view(*settings, *battery, *engine);
        testing::saveScreenshot(view, "settings-menubar", dark);
        // Mid-drag: the dragged chip dimmed, the border lit.
        view.beginDrag("cycles");
        testing::saveScreenshot(view, "settings-menubar-dragging", dark);
        view.endDrag();
        EXPECT_FALSE(view.model().draggingItemID());
    }
    // Fails if drawing either view asked for a symbol name that SymbolIcons does not know, and
    // prints those names.
    EXPECT_TRUE(ui::SymbolIcons::unknownNamesDrawn().empty())
        << ::testing::PrintToString(ui::SymbolIcons::unknownNamesDrawn());
}

}  // namespace
}  // namespace kelvara::app
