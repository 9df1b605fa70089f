#pragma once
// A timing curve: the eased fraction (0 at the start, 1 at the end) of an
// animation at a time since it began.
namespace kelvara::ui {

class Animation {
public:
    // The standard ease in and out, cubic Bézier (0.42, 0) (0.58, 1).
    static Animation easeInOut(double duration);
    // The standard ease out, cubic Bézier (0, 0) (0.58, 1).
    static Animation easeOut(double duration);
    // A damped spring; response: seconds per undamped oscillation. It may
    // overshoot 1 before it settles.
    static Animation spring(double response = 0.55, double dampingFraction = 0.825);

    // Seconds until it stands at 1 (a spring: until it is within 0.001).
    double duration() const;
    double fraction(double elapsedSeconds) const;

private:
    enum class Kind { easeInOut, easeOut, spring };
    Animation(Kind kind, double a, double b) : kind_(kind), a_(a), b_(b) {}
    Kind kind_;
    double a_;  // duration, or the spring's response
    double b_;  // the spring's damping fraction
};

}  // namespace kelvara::ui
