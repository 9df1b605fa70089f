/*
 * Maps a Tone to a QColor against the palette passed at paint time. Dark appearance is decided
 * from the window colour's lightness. Semantic tints read palette roles, and fixed tints use
 * constants or the named system colours. The tone's opacity then scales whatever alpha the colour
 * already has.
 */
#include "app/settings/QtTone.h"

namespace kelvara::app {

namespace {

// The system colours, slightly lighter in the dark appearance as macOS draws them.
QColor named(Tint tint, bool dark) {
    switch (tint) {
        case Tint::blue: return dark ? QColor(10, 132, 255) : QColor(0, 122, 255);
        case Tint::green: return dark ? QColor(48, 209, 88) : QColor(52, 199, 89);
        case Tint::orange: return dark ? QColor(255, 159, 10) : QColor(255, 149, 0);
        case Tint::red: return dark ? QColor(255, 69, 58) : QColor(255, 59, 48);
        case Tint::purple: return dark ? QColor(191, 90, 242) : QColor(175, 82, 222);
        case Tint::yellow: return dark ? QColor(255, 214, 10) : QColor(255, 204, 0);
        case Tint::pink: return dark ? QColor(255, 55, 95) : QColor(255, 45, 85);
        case Tint::gray: return dark ? QColor(152, 152, 157) : QColor(142, 142, 147);
        default: return {};
    }
}

}  // namespace

QColor toQColor(Tone tone, const QPalette& palette) {
    // Lightness runs 0…255, so a window colour below the midpoint counts as dark.
    const bool dark = palette.color(QPalette::Window).lightness() < 128;
    QColor c;
    switch (tone.tint) {
        case Tint::primary: c = palette.color(QPalette::WindowText); break;
        case Tint::secondary:
            c = palette.color(QPalette::WindowText);
            c.setAlphaF(dark ? 0.55f : 0.5f);
            break;
        case Tint::accent: c = palette.color(QPalette::Highlight); break;
        case Tint::controlBackground: c = palette.color(QPalette::Base); break;
        // Returns before the opacity step, so this is fully transparent whatever the opacity.
        case Tint::clear: return QColor(0, 0, 0, 0);
        case Tint::white: c = QColor(255, 255, 255); break;
        case Tint::indigo: c = QColor::fromRgbF(0.4f, 0.4f, 0.8f); break;
        default: c = named(tone.tint, dark); break;
    }
    // Multiplies rather than replaces: secondary at opacity 0.5 in light mode ends at 0.5 × 0.5 =
    // 0.25 alpha.
    c.setAlphaF(float(c.alphaF() * tone.opacity));
    return c;
}

ui::SymbolView::Ink toInk(Tone tone) {
    // The lambda holds its own copy of the tone, so it outlives the caller's value.
    return [tone](const QPalette& palette) { return toQColor(tone, palette); };
}

}  // namespace kelvara::app
