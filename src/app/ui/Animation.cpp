/*
 * Turns time since an animation began into an eased fraction for three kinds of curve. The two
 * Bézier eases find the curve parameter for the time fraction by bisection and return the curve's
 * y there. The spring uses the closed-form step response of a damped oscillator, in its critically
 * damped form at damping 1 or above. fraction() checks duration() first, so every kind reports
 * exactly 1 from that point on.
 */
#include "app/ui/Animation.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kelvara::ui {

namespace {

// One coordinate of the Bézier from (0,0) over p1, p2 to (1,1) at t.
double bezier(double t, double p1, double p2) {
    const double u = 1 - t;
    return 3 * u * u * t * p1 + 3 * u * t * t * p2 + t * t * t;
}

// The curve through (x1, 0) and (x2, 1) at x.
double cubicAt(double x, double x1, double x2) {
    // Solve x(t) = x by bisection: x(t) rises monotonically.
    double lo = 0, hi = 1;
    // Each pass halves [0, 1], so 40 passes leave an interval of about 1e-12.
    for (int i = 0; i < 40; ++i) {
        const double mid = (lo + hi) / 2;
        (bezier(mid, x1, x2) < x ? lo : hi) = mid;
    }
    return bezier((lo + hi) / 2, 0, 1);
}

}  // namespace

Animation Animation::easeInOut(double duration) { return {Kind::easeInOut, std::max(duration, 0.0), 0}; }

Animation Animation::easeOut(double duration) { return {Kind::easeOut, std::max(duration, 0.0), 0}; }

Animation Animation::spring(double response, double dampingFraction) {
    return {Kind::spring, std::max(response, 0.01), std::max(dampingFraction, 0.01)};
}

double Animation::duration() const {
    if (kind_ != Kind::spring) return a_;
    const double omega = 2 * std::numbers::pi / a_;
    // Example: response 0.55 and damping 0.825 give ω ≈ 11.42, so the duration is ln 1000 / (0.825
    // × 11.42) ≈ 0.73 s.
    return std::log(1000.0) / (std::min(b_, 1.0) * omega);
}

double Animation::fraction(double t) const {
    if (t >= duration()) return 1;
    if (t <= 0) return 0;
    if (kind_ == Kind::easeInOut) return cubicAt(t / a_, 0.42, 0.58);
    if (kind_ == Kind::easeOut) return cubicAt(t / a_, 0, 0.58);
    const double omega = 2 * std::numbers::pi / a_;
    const double zeta = b_;
    if (zeta >= 1) return 1 - std::exp(-omega * t) * (1 + omega * t);
    const double damped = omega * std::sqrt(1 - zeta * zeta);
    return 1 - std::exp(-zeta * omega * t) *
                   (std::cos(damped * t) + zeta * omega / damped * std::sin(damped * t));
}

}  // namespace kelvara::ui
