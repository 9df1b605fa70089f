#pragma once
// A colour as the settings view-models name it: a system colour (some of
// which follow the light or dark palette) at an opacity. The views resolve
// it against the palette they paint with.

namespace kelvara::app {

enum class Tint {
    primary,            // the text colour
    secondary,          // secondary text
    accent,             // the accent (selection) colour
    controlBackground,  // the colour behind controls
    clear,
    white,
    indigo,  // sRGB 0.4, 0.4, 0.8
    blue,
    green,
    orange,
    red,
    purple,
    yellow,
    pink,
    gray,
};

struct Tone {
    Tint tint = Tint::primary;
    double opacity = 1.0;

    constexpr Tone(Tint t = Tint::primary, double o = 1.0) : tint(t), opacity(o) {}
    constexpr Tone at(double o) const { return {tint, o}; }
    bool operator==(const Tone&) const = default;
};

}  // namespace kelvara::app
