#pragma once
// Everything the power-flow diagram draws for one pass, placed in the row's
// coordinates (x from the left, y down, 0...height): the bands back to
// front, then the tiles. Built from the model; the widget only paints it.
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "app/charts/PowerFlowSankeyModel.h"
#include "app/charts/SmoothPowerBand.h"
#include "app/ui/Color.h"

namespace kelvara::app {

struct PowerFlowBandItem {
    std::string id;
    double x = 0;
    double width = 0;
    double canvasTop = 0;  // the band's frame, which its mask covers
    double canvasHeight = 0;
    SmoothPowerBand shape;  // fromY / toY in row coordinates
    std::array<ui::Color, 2> colors;
    std::string text;
};

enum class PowerFlowTileAction { none, toggleExpanded, openDetails };

struct PowerFlowTileItem {
    std::string id;
    PowerFlowNode node = PowerFlowNode::other;
    double x = 0;  // left edge
    double centerY = 0;
    double width = 0;
    double height = 0;  // as asked; the frame is never lower than 16
    bool leading = false;
    bool trailing = false;
    std::optional<ui::Color> color;  // none: the neutral colour
    ui::Color sweepColor;            // the highlighted copy's
    std::optional<std::string> symbol;  // none: the plug glyph
    std::optional<std::string> powerText;
    std::string help;
    std::string accessibilityLabel;
    std::string accessibilityValue;
    PowerFlowTileAction action = PowerFlowTileAction::none;
};

struct PowerFlowScene {
    double width = 0;
    double height = 0;
    std::vector<PowerFlowBandItem> bands;
    std::vector<PowerFlowTileItem> tiles;
    std::optional<std::string> notice;
    // The column of output tiles, where the details open; none when folded.
    struct Column {
        double x = 0;
        double width = 0;
    };
    std::optional<Column> outputColumn;

    static PowerFlowScene build(const PowerFlowSankeyModel& model, double width);
    // The scene part way (t 0...1) from one scene to another: items present
    // in both move, the others are taken as they are in `to`.
    static PowerFlowScene interpolate(const PowerFlowScene& from, const PowerFlowScene& to, double t);

    // The same items, colours, symbols and notice, every edge within
    // `tolerance` points: nothing but texts a viewer could tell apart.
    static bool sameLayout(const PowerFlowScene& a, const PowerFlowScene& b, double tolerance);
    // Takes the geometry of a scene of the same layout (sameLayout), so a
    // shift too small to see does not move what is drawn.
    void keepGeometryOf(const PowerFlowScene& drawn);

    const PowerFlowTileItem* tile(const std::string& id) const;
    const PowerFlowBandItem* band(const std::string& id) const;
};

}  // namespace kelvara::app
