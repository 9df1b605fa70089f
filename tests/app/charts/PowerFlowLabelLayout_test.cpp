// Where the diagram writes its watts, measured with the font it draws in:
// every caption inside its tile, no two labels over each other.
#include <gtest/gtest.h>

#include <algorithm>

#include "app/charts/PowerFlowFixture.h"
#include "app/charts/PowerFlowLabelLayout.h"
#include "app/charts/PowerFlowSankeyView.h"
#include "base/ManualExecutor.h"
#include "support/OffscreenApplication.h"

namespace kelvara::app {
namespace {

using namespace flowfixture;

// Two labels overlap only when they share area on both axes. The strict comparisons let labels
// whose edges just touch pass.
bool overlap(const PowerFlowLabel& a, const PowerFlowLabel& b) {
    return a.left() < b.left() + b.width && b.left() < a.left() + a.width && a.top() < b.top() + b.height &&
           b.top() < a.top() + a.height;
}

TEST(PowerFlowLabelLayoutTest, LabelsFitTheirTilesAndNeverOverlap) {
    test_support::ensureOffscreenApplication();
    const struct {
        const char* name;
        PowerDisplayState display;
    } cases[] = {
        {"wide adapter figure", fresh(live(true, false, 45.7, 0, 45.7))},
        {"three figures beside each other",
         fresh(withBreakdown(live(true, false, 10.5, 0, 10.5), 6.25, 1.47, 2.27, 0.51))},
        {"the largest figures", fresh(withBreakdown(live(true, false, 199.9, 0, 188.8), 88.8, 44.4, 22.2, 33.3))},
        {"joint supply, four outputs",
         fresh(withBreakdown(live(true, true, 30, -31.4, 61.4), 28.3, 9.6, 4.1, 19.4))},
        {"charging, thin load", fresh(live(true, false, 99.9, 99.5, 0.4))},
    };
    // Each case gets its own executor and model, so no timer or battery-node state carries over
    // from an earlier case.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ManualExecutor main;
        PowerFlowSankeyModel model(main);
        model.setDisplay(c.display);
        model.appear();
        // Two seconds is longer than the battery node's 1.5 s join delay, so the charging cases
        // place labels on the forked layout and not on the single one.
        main.advance(seconds(2));  // the battery node, where it comes
        const auto scene = PowerFlowScene::build(model, 400);
        // Labels are measured with the view's own measureText, the same function the width check
        // below uses. A label that fits here therefore fits when it is drawn.
        const auto labels = PowerFlowLabelLayout::place(scene, &PowerFlowSankeyView::measureText);
        for (const auto& l : labels) {
            SCOPED_TRACE(l.owner + " " + l.text);
            EXPECT_FALSE(l.elided);
            EXPECT_LE(PowerFlowSankeyView::measureText(l.text, l.pixelSize).width, l.width);
            EXPECT_GE(l.top(), 0);
            EXPECT_LE(l.top() + l.height, scene.height);
            if (l.kind == PowerFlowLabel::Kind::caption) {
                const auto* t = scene.tile(l.owner);
                ASSERT_TRUE(t);
                // The 1e-9 allowance absorbs rounding in the inset arithmetic. Captions must sit
                // at least kCaptionInset inside both tile edges and stay at 8 px or more. Band
                // labels must stay within their band and at 7 px or more.
                EXPECT_GE(l.left(), t->x + PowerFlowLabelLayout::kCaptionInset - 1e-9);
                EXPECT_LE(l.left() + l.width, t->x + t->width - PowerFlowLabelLayout::kCaptionInset + 1e-9);
                EXPECT_GE(l.pixelSize, 8);
            } else {
                const auto* b = scene.band(l.owner);
                ASSERT_TRUE(b);
                EXPECT_GE(l.left(), b->x);
                EXPECT_LE(l.left() + l.width, b->x + b->width);
                EXPECT_GE(l.pixelSize, 7);
            }
            // Every ordered pair is compared, so a single collision fails twice, once from each
            // label's side.
            for (const auto& other : labels) {
                if (&other != &l) {
                    EXPECT_FALSE(overlap(l, other)) << "over " << other.owner;
                }
            }
        }
        // Every output shows its own watts, "其他" too.
        for (const auto& b : scene.bands) {
            const bool labelled =
                std::any_of(labels.begin(), labels.end(), [&](const auto& l) { return l.owner == b.id; });
            EXPECT_TRUE(labelled) << b.id;
        }
    }
}

}  // namespace
}  // namespace kelvara::app
