/*
 * Builds the diagram's scene from the model for one row width, blends two scenes for an animation,
 * compares scenes within a tolerance, and carries drawn geometry over to a newer scene. build lays
 * out a source column, the MacBook column and, when expanded, an output column from left to right,
 * choosing between three layouts by the model's layout choice. interpolate matches bands and tiles
 * by id, while sameLayout and keepGeometryOf pair them by index, so both scenes must list their
 * items in the same order. tile and band return the first item with the id, or null.
 */
#include "app/charts/PowerFlowScene.h"

#include <algorithm>
#include <cmath>

#include "app/charts/PowerFlowNodeStyle.h"
#include "app/charts/PowerWattsText.h"
#include "app/ui/StringTable.h"

namespace kelvara::app {

namespace {

// Every band built here gets this cap radius; sameLayout compares it exactly, not within the
// tolerance.
constexpr double kCapRadius = 4;

PowerFlowBandItem makeBand(std::string id, double x, double width, double top, double canvasHeight, double fromY,
                           double toY, double thickness, double toThickness, std::array<ui::Color, 2> colors,
                           std::string text) {
    return {std::move(id),  x, width, top, canvasHeight, {fromY, toY, thickness, toThickness, kCapRadius}, colors,
            std::move(text)};
}

// Unclamped: t 0 gives a, t 1 gives b, and lerp(10, 20, 0.25) is 12.5.
double lerp(double a, double b, double t) { return a + (b - a) * t; }

// All four channels blend; the displayP3 flag is taken from b at every t rather than blended.
ui::Color lerp(const ui::Color& a, const ui::Color& b, double t) {
    return {lerp(a.red, b.red, t), lerp(a.green, b.green, t), lerp(a.blue, b.blue, t), lerp(a.alpha, b.alpha, t),
            b.displayP3};
}

}  // namespace

// W is the row width the scene is laid out in; the height always comes from the model's geometry.
PowerFlowScene PowerFlowScene::build(const PowerFlowSankeyModel& m, double W) {
    const auto& g = m.geometry();
    const auto& s = m.display().status;
    const auto f = m.flow();
    const auto c = m.components();
    const double H = g.height;
    const double nw = g.nodeWidth;
    const double zone = m.zoneWidth(W);
    const bool expanded = m.expanded();

    PowerFlowScene scene;
    scene.width = W;
    scene.height = H;
    scene.notice = m.dataNotice();

    // The row is centred in W; with a zone of 0 it may overflow both sides.
    const double content = expanded ? 3 * nw + 4 * g.gap + 2 * zone : 2 * nw + 2 * g.gap + zone;
    // Worked folded case: W 300, nw 40, gap 8, zone 100 gives content 196, sourceX 52, zoneX 100
    // and deviceX 208, so the MacBook ends at 248 = 52 + 196. The out zone and output positions
    // are computed in both cases but used only when expanded.
    const double sourceX = (W - content) / 2;
    const double zoneX = sourceX + nw + g.gap;
    const double deviceX = zoneX + zone + g.gap;
    const double outZoneX = deviceX + nw + g.gap;
    const double outputsX = outZoneX + zone + g.gap;

    const std::string load = diagramWattsText(f.load);
    // Band texts show the battery's magnitude; the help text picks input or output wording from
    // the sign of f.battery.
    const std::string batteryWatts = diagramWattsText(std::abs(f.battery));
    // Only the charge fork uses this: it tints the MacBook end of the adapter's band blue when the
    // adapter powers the system, orange otherwise.
    const bool adapterPowers = s.isPluggedIn && !s.isBatterySupplyingSystem;

    PowerFlowTileItem device;
    device.id = "macbook";
    device.node = PowerFlowNode::macbook;
    device.x = deviceX;
    device.centerY = H / 2;
    device.width = nw;
    device.height = g.nodeHeight;
    device.sweepColor = nodeColor(PowerFlowNode::macbook, s);
    device.symbol = "laptopcomputer";
    device.powerText = load;
    device.help = m.deviceHelp();
    device.accessibilityLabel = "MacBook";
    device.accessibilityValue = m.deviceAccessibilityValue();
    device.action = PowerFlowTileAction::toggleExpanded;

    // Fills what every tile but the MacBook shares: the node's sweep colour, symbol and display
    // name, and the column width nw. Callers add the leading or trailing flag, colour, help and
    // action.
    const auto tileAt = [&](std::string id, PowerFlowNode node, double x, double centerY, double height) {
        PowerFlowTileItem t;
        t.id = std::move(id);
        t.node = node;
        t.x = x;
        t.centerY = centerY;
        t.width = nw;
        t.height = height;
        t.sweepColor = nodeColor(node, s);
        t.symbol = symbol(node);
        t.accessibilityLabel = displayName(node);
        return t;
    };

    switch (m.layoutChoice()) {
        // Battery and adapter both feed the MacBook: two source tiles stacked at the fork's column
        // centres, each band narrowing from its tile onto its stem entry at the device.
        case PowerFlowLayoutChoice::jointSupply: {
            const auto L = m.jointFork();
            // A negative adapter reading is shown and described as 0 W.
            const double adapterIn = std::max(s.adapterInputPower, 0.0);
            auto battery = tileAt("battery", PowerFlowNode::battery, sourceX, L.columnTileCenter(0), L.tileHeights[0]);
            battery.leading = true;
            battery.color = flowcolors::orange;
            battery.symbol = "battery.100";
            battery.help = ui::localized("电池") + ui::localized("输出：") + batteryWatts;
            auto adapter = tileAt("adapter", PowerFlowNode::adapter, sourceX, L.columnTileCenter(1), L.tileHeights[1]);
            adapter.leading = true;
            adapter.help = ui::localized("电源适配器") + ui::localized("输入：") + diagramWattsText(adapterIn);
            scene.tiles.push_back(battery);
            scene.tiles.push_back(adapter);
            scene.bands.push_back(makeBand("battery.macbook", zoneX, zone, 0, H, L.columnTileCenter(0),
                                           L.stemEntryCenter(0), L.columnThicknesses[0], L.stemThicknesses[0],
                                           {flowcolors::orange, flowcolors::blue}, batteryWatts));
            scene.bands.push_back(makeBand("supply.macbook", zoneX, zone, 0, H, L.columnTileCenter(1),
                                           L.stemEntryCenter(1), L.columnThicknesses[1], L.stemThicknesses[1],
                                           {flowcolors::yellow, flowcolors::blue}, diagramWattsText(adapterIn)));
            // Only this layout extends the MacBook's help; in the others it stays the model's
            // device help.
            device.help += "\nMacBook" + ui::localized("负载：") + load + "\n" + m.sourceHelp();
            scene.tiles.push_back(device);
            break;
        }
        // Both layouts start from one source tile centred vertically at the node height.
        case PowerFlowLayoutChoice::single:
        case PowerFlowLayoutChoice::chargeFork: {
            const PowerFlowNode sourceNode = m.sourceNode();
            auto source = tileAt("source", sourceNode, sourceX, H / 2, g.nodeHeight);
            source.leading = true;
            // Only an adapter source carries a watts caption; a battery source is coloured orange
            // instead.
            if (sourceNode == PowerFlowNode::adapter) {
                source.powerText = diagramWattsText(f.source);
            } else {
                source.color = flowcolors::orange;
            }
            source.help = m.sourceHelp();
            scene.tiles.push_back(source);
            const ui::Color sourceColor =
                sourceNode == PowerFlowNode::adapter ? flowcolors::yellow : flowcolors::orange;

            if (m.layoutChoice() == PowerFlowLayoutChoice::single) {
                // One straight band the height of a node, its frame only that tall: with H 120 and
                // nodeHeight 48, top is 36 and mid 60. toThickness 0 keeps the start thickness to
                // the end.
                const double top = (H - g.nodeHeight) / 2;
                const double mid = top + g.nodeHeight / 2;
                scene.bands.push_back(makeBand("supply.macbook", zoneX, zone, top, g.nodeHeight, mid, mid, g.nodeHeight,
                                               0, {sourceColor, flowcolors::blue}, load));
                scene.tiles.push_back(device);
                break;
            }
            // The adapter splits into the battery (fork slot 0) and the MacBook (slot 1), both in
            // the device column; the battery is green while f.battery is 0 or more, orange while
            // it is discharging.
            const auto L = m.chargeFork();
            const ui::Color batteryColor = f.battery >= 0 ? flowcolors::green : flowcolors::orange;
            scene.bands.push_back(makeBand("supply.battery", zoneX, zone, 0, H, L.stemEntryCenter(0),
                                           L.columnTileCenter(0), L.stemThicknesses[0], L.columnThicknesses[0],
                                           {flowcolors::yellow, batteryColor}, batteryWatts));
            scene.bands.push_back(makeBand("supply.macbook", zoneX, zone, 0, H, L.stemEntryCenter(1),
                                           L.columnTileCenter(1), L.stemThicknesses[1], L.columnThicknesses[1],
                                           {flowcolors::yellow, adapterPowers ? flowcolors::blue : flowcolors::orange},
                                           load));
            auto battery = tileAt("battery", PowerFlowNode::battery, deviceX, L.columnTileCenter(0), L.tileHeights[0]);
            battery.color = batteryColor;
            // The bolt shows while charging, or while live telemetry reports more than 0.5 W going
            // into the battery.
            battery.symbol = s.isCharging || (s.hasLivePowerTelemetry && s.batteryChargePower > 0.5)
                                 ? "battery.100.bolt"
                                 : "battery.100";
            battery.help = ui::localized("电池") + ui::localized(f.battery < 0 ? "输出" : "输入") + "：" + batteryWatts;
            scene.tiles.push_back(battery);
            // The MacBook leaves the row's centre for the fork's slot 1 and takes that slot's
            // height.
            device.centerY = L.columnTileCenter(1);
            device.height = L.tileHeights[1];
            scene.tiles.push_back(device);
            break;
        }
    }

    // Folded scenes end here with no outputColumn, so there is nowhere for the details to hang.
    if (!expanded) return scene;
    const auto O = m.tailFork();
    const auto outputs = c.visibleOutputs();
    scene.outputColumn = Column{outputsX, nw};
    // Outputs are paired with the tail fork's slots by index; outputs beyond the fork's slot count
    // get neither band nor tile.
    for (std::size_t i = 0; i < outputs.size() && i < O.outlet.size(); ++i) {
        const auto& o = outputs[i];
        const std::string watts = diagramWattsText(o.watts);
        // Band and tile share the id "out." plus the output's id, which is how interpolate matches
        // them across scenes; the band runs from its inlet at the device to the tile's centre,
        // blue into the node's colour.
        scene.bands.push_back(makeBand("out." + o.id(), outZoneX, zone, 0, H, O.inletCenters[i], O.outletCenters[i],
                                       O.inlet[i], O.outlet[i], {flowcolors::blue, nodeColor(o.node, s)}, watts));
        auto tile = tileAt("out." + o.id(), o.node, outputsX, O.outletCenters[i], O.outlet[i]);
        tile.trailing = true;
        const std::string name = displayName(o.node);
        tile.help = name + "：" + watts + "\n" + o.explanation + "\n" + ui::localized("点击查看功率明细");
        tile.accessibilityLabel = name + "，" + watts + ui::localized("，查看功率明细");
        tile.action = PowerFlowTileAction::openDetails;
        scene.tiles.push_back(tile);
    }
    return scene;
}

// Starting from a copy of `to` means texts, symbols, help and actions switch at t 0. Items only in
// `to` appear at once in their final place, items only in `from` are dropped, and tile widths are
// never blended.
PowerFlowScene PowerFlowScene::interpolate(const PowerFlowScene& from, const PowerFlowScene& to, double t) {
    PowerFlowScene out = to;
    for (auto& b : out.bands) {
        const auto* a = from.band(b.id);
        if (!a) continue;
        b.x = lerp(a->x, b.x, t);
        b.width = lerp(a->width, b.width, t);
        b.canvasTop = lerp(a->canvasTop, b.canvasTop, t);
        b.canvasHeight = lerp(a->canvasHeight, b.canvasHeight, t);
        // A kept start thickness (toThickness 0) moves as the thickness it stands for.
        const double fromEnd = a->shape.ends(a->width).endThickness;
        const double toEnd = b.shape.ends(b.width).endThickness;
        b.shape.fromY = lerp(a->shape.fromY, b.shape.fromY, t);
        b.shape.toY = lerp(a->shape.toY, b.shape.toY, t);
        b.shape.thickness = lerp(a->shape.thickness, b.shape.thickness, t);
        b.shape.toThickness = lerp(fromEnd, toEnd, t);
        // Colours are blended as well, so a tint change fades rather than jumps.
        b.colors = {lerp(a->colors[0], b.colors[0], t), lerp(a->colors[1], b.colors[1], t)};
    }
    for (auto& tile : out.tiles) {
        const auto* a = from.tile(tile.id);
        if (!a) continue;
        tile.x = lerp(a->x, tile.x, t);
        tile.centerY = lerp(a->centerY, tile.centerY, t);
        tile.height = lerp(a->height, tile.height, t);
    }
    return out;
}

// Widths, heights, notices, counts, ids, colours, symbols, actions and cap radii must match
// exactly; only edges get the tolerance. Of the texts, only whether a tile has a powerText counts,
// so a change in watts alone still compares equal.
bool PowerFlowScene::sameLayout(const PowerFlowScene& a, const PowerFlowScene& b, double tolerance) {
    const auto near = [tolerance](double x, double y) { return std::abs(x - y) <= tolerance; };
    if (a.width != b.width || a.height != b.height || a.notice != b.notice || a.bands.size() != b.bands.size() ||
        a.tiles.size() != b.tiles.size() || a.outputColumn.has_value() != b.outputColumn.has_value()) {
        return false;
    }
    for (std::size_t i = 0; i < a.bands.size(); ++i) {
        const auto& x = a.bands[i];
        const auto& y = b.bands[i];
        // Effective end thicknesses are compared, so toThickness 0 and an explicit end equal to
        // the start thickness count as the same.
        const double xEnd = x.shape.ends(x.width).endThickness;
        const double yEnd = y.shape.ends(y.width).endThickness;
        if (x.id != y.id || x.colors != y.colors || !near(x.x, y.x) || !near(x.width, y.width) ||
            !near(x.canvasTop, y.canvasTop) || !near(x.canvasHeight, y.canvasHeight) ||
            !near(x.shape.fromY, y.shape.fromY) || !near(x.shape.toY, y.shape.toY) ||
            !near(x.shape.thickness, y.shape.thickness) || !near(xEnd, yEnd) ||
            x.shape.capRadius != y.shape.capRadius) {
            return false;
        }
    }
    for (std::size_t i = 0; i < a.tiles.size(); ++i) {
        const auto& x = a.tiles[i];
        const auto& y = b.tiles[i];
        if (x.id != y.id || x.node != y.node || x.leading != y.leading || x.trailing != y.trailing ||
            x.color != y.color || x.sweepColor != y.sweepColor || x.symbol != y.symbol ||
            x.powerText.has_value() != y.powerText.has_value() || x.action != y.action || !near(x.x, y.x) ||
            !near(x.centerY, y.centerY) || !near(x.width, y.width) || !near(x.height, y.height)) {
            return false;
        }
    }
    return true;
}

// Pairs items by index, so it expects a scene for which sameLayout held. Only positions, sizes and
// the whole shape are copied; texts and colours stay this scene's, and items past the shorter list
// keep their own geometry.
void PowerFlowScene::keepGeometryOf(const PowerFlowScene& drawn) {
    for (std::size_t i = 0; i < bands.size() && i < drawn.bands.size(); ++i) {
        auto& b = bands[i];
        const auto& d = drawn.bands[i];
        b.x = d.x;
        b.width = d.width;
        b.canvasTop = d.canvasTop;
        b.canvasHeight = d.canvasHeight;
        b.shape = d.shape;
    }
    for (std::size_t i = 0; i < tiles.size() && i < drawn.tiles.size(); ++i) {
        auto& t = tiles[i];
        const auto& d = drawn.tiles[i];
        t.x = d.x;
        t.centerY = d.centerY;
        t.width = d.width;
        t.height = d.height;
    }
    outputColumn = drawn.outputColumn;
}

// Linear search. The pointer refers into tiles and holds only while that vector is unchanged.
const PowerFlowTileItem* PowerFlowScene::tile(const std::string& id) const {
    auto it = std::find_if(tiles.begin(), tiles.end(), [&](const auto& t) { return t.id == id; });
    return it == tiles.end() ? nullptr : &*it;
}

const PowerFlowBandItem* PowerFlowScene::band(const std::string& id) const {
    auto it = std::find_if(bands.begin(), bands.end(), [&](const auto& b) { return b.id == id; });
    return it == bands.end() ? nullptr : &*it;
}

}  // namespace kelvara::app
