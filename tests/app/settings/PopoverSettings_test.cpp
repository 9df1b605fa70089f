/*
 * Tests the popover settings page in three parts. The first is the preset model, which writes five
 * popover flags and a notice. The second is the flip-dock section model, which shows options with
 * its switch, resets the position and previews an animation. The third is the assembled Qt view.
 * The models work directly on a SettingsManager built with null arguments. The view test uses the
 * charge-engine fixture and saves light and dark screenshots.
 */
#include "app/settings/PopoverSettingsView.h"

#include <gtest/gtest.h>

#include "app/charge/ChargeServiceFixture.h"
#include "app/model/SettingsManager.h"
#include "app/settings/FlipDockSection.h"
#include "app/settings/PageScreenshot.h"
#include "app/settings/TintLabel.h"

namespace kelvara::app {
namespace {

// The five switches that a preset sets, compared as one value.
struct Flags {
    bool specs, highUsage, health, ports, levelGraph;
    bool operator==(const Flags&) const = default;
};

// The order matches Flags' fields, so the braces in the cases read as specs, highUsage, health,
// ports, levelGraph.
Flags flags(const SettingsManager& s) {
    return {s.showSpecsInPopover(), s.showHighUsageInPopover(), s.showHealthInPopover(), s.showPortsInPopover(),
            s.showLevelGraphInPopover()};
}

TEST(PopoverSettingsModel, PresetsSetTheirFiveFlagsAndTheNotice) {
    struct Case {
        PopoverStylePreset preset;
        Flags flags;
        std::string notice;
    };
    const std::vector<Case> cases{
        {PopoverStylePreset::minimalist, {false, false, false, false, false}, "已套用「极简主义」，可在下方小工具目录里继续微调"},
        {PopoverStylePreset::powerUser, {true, true, true, true, true}, "已套用「高级用户」，可在下方小工具目录里继续微调"},
        {PopoverStylePreset::healthFocused, {false, false, true, false, false},
         "已套用「关注健康」，可在下方小工具目录里继续微调"},
    };
    for (const auto& c : cases) {
        SettingsManager settings(nullptr, nullptr, nullptr);
        // Two switches outside the five are set beforehand, so the test can confirm a preset
        // leaves them alone.
        settings.popoverShowPowerMode = true;
        settings.popoverShowTempGraph = true;
        PopoverSettingsModel model(settings);
        EXPECT_FALSE(model.isSelected(c.preset));  // the empty default selects none
        model.applyPreset(c.preset);
        EXPECT_EQ(flags(settings), c.flags);
        EXPECT_TRUE(settings.popoverShowPowerMode());  // others untouched
        EXPECT_TRUE(settings.popoverShowTempGraph());
        EXPECT_FALSE(settings.popoverShowWattsGraph());
        EXPECT_EQ(model.stylePresetAppliedNotice(), c.notice);
        // Exactly one card is selected after applying: the preset just applied.
        for (const auto& card : PopoverSettingsModel::presets()) {
            EXPECT_EQ(model.isSelected(card.preset), card.preset == c.preset);
        }
        // A switch changed afterwards keeps the card selected.
        settings.showHealthInPopover = !settings.showHealthInPopover();
        // Selection does not follow the flags. Health was just flipped, so the flags no longer
        // match the preset, yet its card stays selected.
        EXPECT_TRUE(model.isSelected(c.preset));
    }
}

TEST(FlipDockSectionModel, OptionsFollowTheSwitchResetAndPreview) {
    SettingsManager settings(nullptr, nullptr, nullptr);
    FlipDockSectionModel model(settings);
    EXPECT_FALSE(model.showsOptions());
    settings.flipDockEnabled = true;
    EXPECT_TRUE(model.showsOptions());
    std::vector<double> written;
    // Records every value written to the position offset, whether or not it changed.
    auto sub = settings.flipDockPositionOffset.observeChanges([&](double v) { written.push_back(v); });
    model.resetPosition();
    // Each reset writes 0, so two resets give two writes even though the value never changes.
    model.resetPosition();  // also when it is 0 already
    EXPECT_EQ(written, (std::vector<double>{0.0, 0.0}));

    int previews = 0;
    FlipDockSectionModel::previewAnimation();  // no handler: nothing
    FlipDockSectionModel::setTestAnimationHandler([&] { ++previews; });
    settings.flipDockEnabled = false;
    // Once a handler is set, the preview calls it even while flip dock is switched off.
    FlipDockSectionModel::previewAnimation();
    EXPECT_EQ(previews, 1);
    // The handler is static, so it is cleared before later tests run.
    FlipDockSectionModel::setTestAnimationHandler(nullptr);
}

struct PopoverViewTest : testing::ChargeEngineTest {
    std::shared_ptr<SettingsManager> settings = std::make_shared<SettingsManager>(nullptr, nullptr, nullptr);
    void SetUp() override {
        // An offscreen application must exist before build() creates any widgets.
        test_support::ensureOffscreenApplication();
        build();
    }
};

TEST_F(PopoverViewTest, FlipDockRowsHideWithTheSwitchAndScreenshots) {
    PopoverSettingsView view(*settings, *battery, *engine);
    view.show();
    EXPECT_FALSE(view.flipDock()->options()->isVisible());
    settings->flipDockEnabled = true;
    // Lets the view react to the changed switch before its visibility is checked.
    QApplication::processEvents();
    EXPECT_TRUE(view.flipDock()->options()->isVisible());
    EXPECT_FALSE(view.notice()->isVisible());

    view.model().applyPreset(PopoverStylePreset::powerUser);
    // The preset is applied through the model, then the view is refreshed before the notice is
    // checked.
    view.refresh();
    EXPECT_TRUE(view.notice()->isVisible());
    for (bool dark : {false, true}) testing::saveScreenshot(view, "settings-flipdock-preset", dark);
    // Every symbol name drawn by the page must be known; on failure, the unknown names are
    // printed.
    EXPECT_TRUE(ui::SymbolIcons::unknownNamesDrawn().empty())
        << ::testing::PrintToString(ui::SymbolIcons::unknownNamesDrawn());
}

}  // namespace
}  // namespace kelvara::app
