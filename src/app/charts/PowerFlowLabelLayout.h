#pragma once
// Where the power-flow diagram writes its watts: the band labels and the
// tiles' captions, each fitted into its box (smaller type down to the
// smallest size its kind allows, elided past that) and the band labels of
// one zone moved apart so no two overlap. Row coordinates, y down.
#include <functional>
#include <string>
#include <vector>

#include "app/charts/PowerFlowScene.h"

namespace kelvara::app {

struct PowerFlowLabel {
    enum class Kind { band, caption };
    Kind kind = Kind::band;
    std::string owner;  // the band's or tile's id
    std::string text;
    double centerX = 0;
    double centerY = 0;
    double width = 0;      // the box the text is fitted into
    double height = 0;     // one line at pixelSize
    int pixelSize = 12;
    bool elided = false;   // too wide even at the smallest size

    double left() const { return centerX - width / 2; }
    double top() const { return centerY - height / 2; }
    bool operator==(const PowerFlowLabel&) const = default;
};

struct PowerFlowTextSize {
    double width = 0;
    double height = 0;
};
// One line of semibold text at a pixel size.
using PowerFlowTextMeasure = std::function<PowerFlowTextSize(const std::string& text, int pixelSize)>;

class PowerFlowLabelLayout {
public:
    static constexpr double kBandLabelSize = 12;
    static constexpr double kBandMinimumScale = 0.65;
    static constexpr double kBandInset = 4;
    static constexpr double kCaptionMinimumScale = 0.75;
    // A caption keeps clear of the tile's edges by this much on each side.
    static constexpr double kCaptionInset = 3;
    static constexpr double kLabelGap = 1;

    static std::vector<PowerFlowLabel> place(const PowerFlowScene& scene, const PowerFlowTextMeasure& measure);
};

}  // namespace kelvara::app
