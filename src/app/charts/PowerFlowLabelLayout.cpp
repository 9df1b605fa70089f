/*
 * Places the diagram's watt labels. Band labels are fitted to their band's width, grouped into
 * zones that share an exact centre x, and pushed apart within each zone. Tile captions are fitted
 * afterwards and never moved. Text size comes from the caller's measure function.
 */
#include "app/charts/PowerFlowLabelLayout.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "app/charts/PowerFlowTileMetrics.h"

namespace kelvara::app {

namespace {

// The largest whole pixel size from `size` down to its smallest scale at
// which the text fits `room`; elided at the smallest when none does.
PowerFlowLabel fitted(PowerFlowLabel label, double room, double size, double minimumScale,
                      const PowerFlowTextMeasure& measure) {
    // Example: size 12 and minimumScale 0.65 give largest 12 and smallest floor(7.8) = 7. Sizes 12
    // down to 7 are tried, and if none fits the label stays at 7, marked elided. The min keeps
    // smallest from exceeding largest.
    label.width = std::max(0.0, room);
    const int largest = std::max(1, int(std::lround(size)));
    const int smallest = std::min(largest, std::max(1, int(std::floor(size * minimumScale))));
    label.pixelSize = smallest;
    label.elided = true;
    for (int px = largest; px >= smallest; --px) {
        if (measure(label.text, px).width <= label.width) {
            label.pixelSize = px;
            label.elided = false;
            break;
        }
    }
    // Measured at the chosen size, so the stacking below uses the height the text really takes.
    label.height = measure(label.text, label.pixelSize).height;
    return label;
}

// Labels of one zone, stacked where they would overlap: overlapping ones
// form a block centred where their bands want them, kept inside the canvas.
void separate(std::vector<PowerFlowLabel*> labels, double canvasHeight) {
    // Sorting by wanted centre means overlaps are checked only between neighbouring blocks.
    std::sort(labels.begin(), labels.end(), [](auto* a, auto* b) { return a->centerY < b->centerY; });
    struct Block {
        std::vector<PowerFlowLabel*> members;
        double wanted = 0;  // the mean of the members' centres
        double height = 0;
    };
    // A block is centred on its wanted y and clamped into the canvas. A block taller than the
    // canvas sits at 0.
    const auto top = [canvasHeight](const Block& b) {
        return std::clamp(b.wanted - b.height / 2, 0.0, std::max(0.0, canvasHeight - b.height));
    };
    std::vector<Block> blocks;
    for (auto* l : labels) blocks.push_back({{l}, l->centerY, l->height});
    // The scan restarts after each merge, because a grown block may now reach the block before it.
    // It stops after a full pass with no merge.
    for (bool merged = true; merged;) {
        merged = false;
        for (std::size_t i = 0; i + 1 < blocks.size(); ++i) {
            Block& a = blocks[i];
            Block& b = blocks[i + 1];
            if (top(a) + a.height + PowerFlowLabelLayout::kLabelGap <= top(b)) continue;
            const double n = double(a.members.size() + b.members.size());
            // Example: a one-member block wanting 50 and a two-member block wanting 80 merge to
            // (50 + 2·80) / 3 = 70.
            a.wanted = (a.wanted * double(a.members.size()) + b.wanted * double(b.members.size())) / n;
            a.height += PowerFlowLabelLayout::kLabelGap + b.height;
            a.members.insert(a.members.end(), b.members.begin(), b.members.end());
            blocks.erase(blocks.begin() + std::ptrdiff_t(i) + 1);
            merged = true;
            break;
        }
    }
    for (const Block& block : blocks) {
        // Members are laid out top to bottom in sorted order, kLabelGap apart.
        double y = top(block);
        for (auto* l : block.members) {
            l->centerY = y + l->height / 2;
            y += l->height + PowerFlowLabelLayout::kLabelGap;
        }
    }
}

}  // namespace

std::vector<PowerFlowLabel> PowerFlowLabelLayout::place(const PowerFlowScene& scene,
                                                        const PowerFlowTextMeasure& measure) {
    std::vector<PowerFlowLabel> labels;
    for (const auto& b : scene.bands) {
        // A band without text, or no wider than both insets, gets no label.
        if (b.text.empty() || b.width <= 2 * kBandInset) continue;
        PowerFlowLabel l;
        l.kind = PowerFlowLabel::Kind::band;
        l.owner = b.id;
        l.text = b.text;
        l.centerX = b.x + b.width / 2;
        l.centerY = (b.shape.fromY + b.shape.toY) / 2;
        labels.push_back(fitted(l, b.width - 2 * kBandInset, kBandLabelSize, kBandMinimumScale, measure));
    }
    // The pointers into labels stay valid only because nothing is pushed onto labels until every
    // zone is separated; the caption loop below pushes later.
    std::map<double, std::vector<PowerFlowLabel*>> zones;
    for (auto& l : labels) zones[l.centerX].push_back(&l);
    for (auto& [x, zone] : zones) separate(zone, scene.height);

    for (const auto& t : scene.tiles) {
        if (!t.powerText) continue;
        // A caption's point size and its offset from the tile's centre come from the tile metrics
        // for that tile's height.
        const auto m = PowerFlowTileMetrics::of(t.height, true);
        PowerFlowLabel l;
        l.kind = PowerFlowLabel::Kind::caption;
        l.owner = t.id;
        l.text = *t.powerText;
        l.centerX = t.x + t.width / 2;
        l.centerY = t.centerY + m.captionOffset;
        labels.push_back(fitted(l, t.width - 2 * kCaptionInset, m.captionPointSize, kCaptionMinimumScale, measure));
    }
    return labels;
}

}  // namespace kelvara::app
