/*
 * Copies the shared sweep context into one element's mask, then decides for each frame whether the
 * element's highlighted copy is hidden, faded uniformly, or shown through the gradient, either
 * moved by the clock or frozen at a set progress.
 */
#include "app/charts/PowerFlowSweepMask.h"

#include <algorithm>
#include <cmath>

namespace kelvara::app {

PowerFlowSweepMask::PowerFlowSweepMask(const PowerFlowSweepContext& c, double offset_, double height_,
                                       PowerFlowSweepProfile profile_)
    : width(c.width),
      offset(offset_),
      height(height_),
      origin(c.origin),
      flowing(c.flowing),
      reduceMotion(c.reduceMotion),
      frozenProgress(c.frozenProgress),
      profile(profile_) {}

bool PowerFlowSweepMask::geometryValid() const {
    return std::isfinite(width) && width > 0 && std::isfinite(offset) && height > 0;
}

// With width 300 and offset 100 the frame starts at -400 and is 900 wide, so its centre falls at
// element x 50, which is the diagram's centre at 150.
PowerFlowSweepMask::Frame PowerFlowSweepMask::gradientFrame() const { return {-width - offset, 3 * width}; }

std::array<PowerFlowSweepMask::Stop, 5> PowerFlowSweepMask::stops() const {
    return {{{0, 0},
             {0.5 - profile.trailingWidth, 0},
             {0.5, profile.peakAlpha},
             {0.5 + profile.leadingWidth, 0},
             {1, 0}}};
}

// The phase wraps every kPeriod: width 300 after 5 s gives phase 0.5 and translation 0. A negative
// elapsed is clamped to 0, which gives -width.
double PowerFlowSweepMask::runningTranslation(double w, double elapsed) {
    const double e = std::max(elapsed, 0.0);
    const double phase = std::fmod(e, kPeriod) / kPeriod;
    return -w + 2 * w * phase;
}

// Checks run in order: bad geometry or no flow hides the copy, reduce motion outranks a frozen
// progress, and a frozen progress c maps to (2c - 1) × width.
PowerFlowSweepMask::State PowerFlowSweepMask::state(MonoTime now) const {
    if (!geometryValid() || !flowing) return {};
    if (reduceMotion) return {Mode::uniform, profile.peakAlpha, 0, false};
    if (frozenProgress && std::isfinite(*frozenProgress)) {
        const double c = std::clamp(*frozenProgress, 0.0, 1.0);
        return {Mode::moved, 0, (2 * c - 1) * width, false};
    }
    if (!origin) return {};
    return {Mode::moved, 0, runningTranslation(width, Duration(now - *origin).count()), true};
}

}  // namespace kelvara::app
