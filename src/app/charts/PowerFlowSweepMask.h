#pragma once
// The alpha mask of one highlighted element: a horizontal gradient three
// diagram widths wide, placed so that its centre is the diagram's centre
// whatever the element's own left edge (offset), then moved by the clock.
// Element coordinates: x from the element's left edge.
#include <array>
#include <optional>

#include "app/charts/PowerFlowSweepContext.h"
#include "app/charts/PowerFlowSweepProfile.h"

namespace kelvara::app {

struct PowerFlowSweepMask {
    static constexpr double kPeriod = 10.0 / 3.0;  // seconds per pass

    double width = 0;   // the diagram's
    double offset = 0;  // the element's left edge in diagram coordinates
    double height = 0;  // the element's
    std::optional<MonoTime> origin;
    bool flowing = false;
    bool reduceMotion = false;
    std::optional<double> frozenProgress;
    PowerFlowSweepProfile profile;

    PowerFlowSweepMask(const PowerFlowSweepContext& context, double offset, double height,
                       PowerFlowSweepProfile profile);

    enum class Mode {
        hidden,   // the coloured copy is invisible
        uniform,  // reduce motion: one still alpha over the whole element
        moved,    // the gradient, translated
    };
    struct State {
        Mode mode = Mode::hidden;
        double alpha = 0;        // uniform
        double translation = 0;  // moved: added to the gradient's x
        bool running = false;    // moved by the clock (else frozen)
    };
    State state(MonoTime now) const;

    bool geometryValid() const;
    struct Frame {
        double x;
        double width;
    };
    Frame gradientFrame() const;
    struct Stop {
        double location;
        double alpha;
    };
    std::array<Stop, 5> stops() const;

    // Where the clock has the streak after elapsed seconds: -width ... width.
    static double runningTranslation(double width, double elapsedSeconds);
};

}  // namespace kelvara::app
