/*
 * Computes WCAG relative luminance and contrast from a colour's sRGB components, and moves colours
 * until they reach a target ratio. reachContrast blends from one colour toward another in 40 equal
 * steps and returns the first blend that clears the ratio, so a caller gets the smallest tested
 * change. ControlColors::of chooses white or black as the far end by whether the window is dark.
 * It then derives each control colour from the palette's window, text and highlight through these
 * helpers.
 */
#include "app/ui/Contrast.h"

#include <QPalette>
#include <algorithm>
#include <cmath>

namespace kelvara::ui {

namespace {

// Undoes the sRGB transfer curve: for example, 0.5 becomes (0.555 / 1.055)^2.4 ≈ 0.214.
double channel(double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); }

QColor mix(const QColor& a, const QColor& b, double t) {
    return QColor::fromRgbF(float(a.redF() + (b.redF() - a.redF()) * t), float(a.greenF() + (b.greenF() - a.greenF()) * t),
                            float(a.blueF() + (b.blueF() - a.blueF()) * t));
}

// A luminance under 0.18 counts as dark, which makes white rather than black the colour to push
// toward.
bool isDark(const QColor& c) { return relativeLuminance(c) < 0.18; }

}  // namespace

double relativeLuminance(const QColor& c) {
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

double contrastRatio(const QColor& a, const QColor& b) {
    const double la = relativeLuminance(a);
    const double lb = relativeLuminance(b);
    // The 0.05 terms keep the ratio finite for black; white on black gives 1.05 / 0.05 = 21.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor composite(const QColor& top, const QColor& bottom) {
    const double a = top.alphaF();
    return QColor::fromRgbF(float(top.redF() * a + bottom.redF() * (1 - a)),
                            float(top.greenF() * a + bottom.greenF() * (1 - a)),
                            float(top.blueF() * a + bottom.blueF() * (1 - a)));
}

QColor reachContrast(const QColor& from, const QColor& to, const QColor& against, double ratio) {
    if (contrastRatio(from, against) >= ratio) return from;
    // If none of the 40 blends clears the ratio, the pure target colour is returned, even though
    // it may still fall short.
    constexpr int kSteps = 40;
    for (int i = 1; i <= kSteps; ++i) {
        const QColor c = mix(from, to, double(i) / kSteps);
        if (contrastRatio(c, against) >= ratio) return c;
    }
    return to;
}

QColor markColorOn(const QColor& color, const QColor& background) {
    return reachContrast(color, isDark(background) ? QColor(Qt::white) : QColor(Qt::black), background,
                         kControlContrast);
}

ControlColors ControlColors::of(const QPalette& palette) {
    ControlColors c;
    c.background = palette.color(QPalette::Window);
    const QColor text = palette.color(QPalette::WindowText);
    const bool dark = isDark(c.background);
    const QColor far = dark ? QColor(Qt::white) : QColor(Qt::black);
    // The empty track starts as a faint tint of the text colour and darkens
    // (or lightens) until its edge reads against the window.
    c.track = reachContrast(mix(c.background, text, 0.25), far, c.background, kControlContrast);
    c.trackFill = markColorOn(palette.color(QPalette::Highlight), c.background);
    // On a dark window the knob is the text colour with 5 % of the window mixed in; on a light one
    // it is white and takes the track as its outline.
    c.handle = dark ? mix(text, c.background, 0.05) : QColor(Qt::white);
    c.handleBorder = dark ? c.handle : c.track;
    c.segmentBackground = mix(c.background, text, 0.08);
    c.segmentText = reachContrast(text, far, c.segmentBackground, kTextContrast);
    // The current choice: the accent, light or deep enough to stand apart
    // from the other segments, under a label that reads on it.
    c.selectedText = dark ? QColor(20, 20, 24) : QColor(Qt::white);
    const QColor selected = reachContrast(palette.color(QPalette::Highlight), far, c.segmentBackground, kControlContrast);
    // A second pass, starting from the colour that already stands apart from the segments, also
    // checks it against the label so the label reads at 4.5:1.
    c.selectedSegment = reachContrast(selected, far, c.selectedText, kTextContrast);
    return c;
}

}  // namespace kelvara::ui
