#pragma once
// An RGBA colour with components 0...1, as the view-models state them.
// displayP3 marks components given in the Display P3 space; the Qt side
// draws them as sRGB, the nearest it has.

namespace kelvara::ui {

struct Color {
    double red = 0;
    double green = 0;
    double blue = 0;
    double alpha = 1;
    bool displayP3 = false;

    static constexpr Color rgb(double r, double g, double b, double a = 1) { return {r, g, b, a, false}; }
    static constexpr Color p3(double r, double g, double b, double a = 1) { return {r, g, b, a, true}; }
    static constexpr Color white(double level, double a = 1) { return {level, level, level, a, false}; }
    static constexpr Color clear() { return {0, 0, 0, 0, false}; }
    constexpr Color withAlpha(double a) const { return {red, green, blue, a, displayP3}; }
    bool operator==(const Color&) const = default;
};

}  // namespace kelvara::ui
