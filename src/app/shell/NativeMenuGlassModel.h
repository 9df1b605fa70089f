#pragma once
// The rules of the panel's glass surface: glass with a light tint normally,
// an opaque light background when transparency is reduced, the light look
// in either colour scheme, a 28 pt continuous clip.
#include <optional>
#include <string>

#include "app/ui/Color.h"

namespace kelvara::app {

struct NativeMenuGlassModel {
    static constexpr double kCornerRadius = 28;
    static constexpr int kGlassStyle = 0;
    static constexpr ui::Color kTint = ui::Color::rgb(0.96, 0.97, 0.99, 0.62);
    static constexpr ui::Color kReducedBackground = ui::Color::white(0.96);
    static constexpr const char* kAppearanceName = "NSAppearanceNameAqua";

    bool reduced = false;
    bool glassVisible = true;
    bool contentInGlass = true;
    ui::Color background = ui::Color::clear();
    int lightLookApplied = 0;  // how often the light look was (re)applied

    // Whether the system draws panels on glass: macOS 26 and later, as the
    // system's product version ("26.4") says; unknown: no.
    static bool availableOn(const std::optional<std::string>& osProductVersion);

    // dark has no effect: the surface keeps its light look. Returns whether
    // the content moved between the glass and the host.
    bool configure(bool reducedTransparency, bool dark);
    void applyLightLook() { ++lightLookApplied; }
};

}  // namespace kelvara::app
