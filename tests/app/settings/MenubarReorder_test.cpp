/*
 * Tests drag-and-drop reordering of menubar chips and the chip-flow layout. A drop delegate is
 * built from the hovered chip's id, the settings store, the visible segments and an optional
 * shared with the test that holds the dragged id. Entering a chip writes a full new order into
 * settings. Performing the drop empties that optional. Drags that are not ours, or that carry no
 * text, are refused at every step. The ChipFlow cases check size and placement with a spacing of
 * 8, where a chip wraps only when it would end past the width.
 */
#include <gtest/gtest.h>

#include "app/model/SettingsManager.h"
#include "app/settings/ChipFlow.h"
#include "app/settings/MenubarItemDropDelegate.h"

namespace kelvara::app {
namespace {

using Ids = std::vector<std::string>;

// Each segment gets the id itself, and the id followed by " text", so the cases only need to list
// ids.
std::vector<MenubarSegment> items(const Ids& ids) {
    std::vector<MenubarSegment> out;
    for (const auto& id : ids) out.push_back({id, id + " text"});
    return out;
}

// The foreign cases pass false for text from another application, so true here marks a drag
// started on this page.
MenubarDropInfo ours(const std::string& id) { return {true, id}; }

TEST(MenubarItemDropDelegate, EnteringAChipMovesTheDraggedOneJustBeforeIt) {
    struct Case {
        std::string dragged, hovered;
        Ids stored;
    };
    // The dragged id is removed, then inserted just before the hovered one. For example, C over A
    // in A,B,C gives A,B and then C,A,B. A over B stores A,B,C even though nothing moves. Hovering
    // a chip with itself stores nothing.
    const std::vector<Case> cases{
        {"A", "B", {"A", "B", "C"}},  // already just before B
        {"A", "C", {"B", "A", "C"}},
        {"C", "A", {"C", "A", "B"}},
        {"C", "B", {"A", "C", "B"}},
        {"A", "A", {}},  // onto itself
    };
    for (const auto& c : cases) {
        SettingsManager settings(nullptr, nullptr, nullptr);
        std::optional<std::string> dragging = c.dragged;
        MenubarItemDropDelegate delegate(c.hovered, settings, items({"A", "B", "C"}), dragging);
        delegate.dropEntered(ours(c.dragged));
        EXPECT_EQ(settings.menubarItemOrder(), c.stored) << c.dragged << " over " << c.hovered;
        // Entering does not end the drag; only performDrop clears the dragged id.
        EXPECT_EQ(dragging, c.dragged);
    }
}

// The stored order is the list the preview showed: an empty order becomes
// the whole visible list, and an id stored earlier but hidden now is gone.
TEST(MenubarItemDropDelegate, StoresExactlyTheVisibleList) {
    SettingsManager settings(nullptr, nullptr, nullptr);
    // temp is stored but no longer visible, and time is visible but not stored. The result drops
    // temp and keeps time in its visible place.
    settings.menubarItemOrder = Ids{"temp", "cycles", "percentage"};
    std::optional<std::string> dragging = "percentage";
    MenubarItemDropDelegate delegate("cycles", settings, items({"cycles", "percentage", "time"}), dragging);
    delegate.dropEntered(ours("percentage"));
    EXPECT_EQ(settings.menubarItemOrder(), (Ids{"percentage", "cycles", "time"}));
}

TEST(MenubarItemDropDelegate, ForeignDragsAreRefusedAndReorderNothing) {
    SettingsManager settings(nullptr, nullptr, nullptr);
    std::optional<std::string> dragging;
    MenubarItemDropDelegate delegate("B", settings, items({"A", "B", "C"}), dragging);
    const std::vector<MenubarDropInfo> foreign{
        {false, "A"},             // text from another application, naming a shown id
        {false, "hello"},         // any other text
        {true, std::nullopt},     // no text at all
    };
    // Each foreign drag fails validation, is forbidden on update and fails on drop. The stored
    // order stays empty after all three.
    for (const auto& info : foreign) {
        EXPECT_FALSE(delegate.validateDrop(info));
        delegate.dropEntered(info);
        EXPECT_EQ(delegate.dropUpdated(info), MenubarDropOperation::forbidden);
        EXPECT_FALSE(delegate.performDrop(info));
    }
    EXPECT_TRUE(settings.menubarItemOrder().empty());

    // A drag of this page whose id the preview no longer shows.
    dragging = "gone";
    // Even our own drag is refused when its id is not among the visible segments, and the refusal
    // leaves the dragged id in place.
    EXPECT_FALSE(delegate.validateDrop(ours("gone")));
    EXPECT_EQ(dragging, "gone");
}

TEST(MenubarItemDropDelegate, DropOnAChipEndsTheDrag) {
    SettingsManager settings(nullptr, nullptr, nullptr);
    std::optional<std::string> dragging = "A";
    MenubarItemDropDelegate delegate("C", settings, items({"A", "B", "C"}), dragging);
    // A visible drag of ours reports move. A successful drop then resets the shared dragged id to
    // empty.
    EXPECT_EQ(delegate.dropUpdated(ours("A")), MenubarDropOperation::move);
    EXPECT_TRUE(delegate.performDrop(ours("A")));
    EXPECT_FALSE(dragging);
}

TEST(ChipFlow, WrapsOnlyWhenAChipWouldEndBeyondTheWidth) {
    struct Case {
        const char* name;
        std::vector<ui::Size> chips;
        std::optional<double> width;
        ui::Size size;
        std::vector<ui::Point> origins;  // placed in a box of the given width (100 when unbounded)
    };
    // Trace of "three of 40 in 100": the second chip starts at 40+8=48 and ends at 88. The third
    // would end at 96+40=136 > 100, so it wraps to y = 24 (tallest in row one) + 8 = 32. Two chips
    // of 46 end at exactly 100 and stay on one row. A bounded size always reports the full width
    // (100), not the content width. The unbounded size is 40+8+40+8+40 = 136.
    const std::vector<Case> cases{
        {"three of 40 in 100", {{40, 20}, {40, 24}, {40, 18}}, 100, {100, 24 + 8 + 18}, {{0, 0}, {48, 0}, {0, 32}}},
        {"two of 46 fill 100 exactly", {{46, 20}, {46, 20}}, 100, {100, 20}, {{0, 0}, {54, 0}}},
        {"over-wide chip keeps its own row", {{30, 20}, {140, 22}, {30, 20}}, 100, {100, 20 + 8 + 22 + 8 + 20},
         {{0, 0}, {0, 28}, {0, 58}}},
        {"unbounded never wraps", {{40, 20}, {40, 20}, {40, 20}}, std::nullopt, {136, 20}, {{0, 0}, {48, 0}, {0, 28}}},
        {"none", {}, 100, {100, 0}, {}},
        {"none unbounded", {}, std::nullopt, {0, 0}, {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ChipFlow::size(c.chips, 8, c.width), c.size) << c.name;
        // place always gets a width of 100. Its unbounded-case origins therefore wrap even where
        // size reports one 136-wide row.
        EXPECT_EQ(ChipFlow::place(c.chips, 8, 0, 0, c.width.value_or(100)), c.origins) << c.name;
    }
    // Placement starts every row at the box's own corner.
    EXPECT_EQ(ChipFlow::place({{40, 20}, {40, 20}, {40, 20}}, 8, 10, 5, 110),
              (std::vector<ui::Point>{{10, 5}, {58, 5}, {10, 33}}));
}

}  // namespace
}  // namespace kelvara::app
