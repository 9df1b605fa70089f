#pragma once
// The shape of the moving highlight: its peak opacity and the lengths of
// its front edge and tail, as fractions of the mask's gradient width.
namespace kelvara::app {

struct PowerFlowSweepProfile {
    double peakAlpha = 0.5;
    double leadingWidth = 0.02;
    double trailingWidth = 0.2;

    static constexpr PowerFlowSweepProfile band() { return {0.5, 0.02, 0.2}; }
    static constexpr PowerFlowSweepProfile tile() { return {1.0, 0.125, 0.125}; }
    bool operator==(const PowerFlowSweepProfile&) const = default;
};

}  // namespace kelvara::app
