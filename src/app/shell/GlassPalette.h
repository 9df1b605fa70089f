#pragma once
// The panel's glass as this platform draws it. Nothing here blurs what lies
// behind a window (X11 has no request for it, and no compositor we run under
// offers one), so the glass is its tint laid flat over whatever shows
// through: another window's text and buttons as much as a plain desktop.
// The tint is made just opaque enough that every text on it keeps 4.5:1
// from the glass laid over black and over white, the extremes any
// background lies between; a coloured text is deepened as far as it must.
#include <QColor>
#include <QPalette>
#include <initializer_list>

namespace kelvara::app {

struct GlassPalette {
    QColor fill;           // the tint, at the opacity its texts need
    QColor primaryText;
    QColor secondaryText;  // the primary text at the secondary opacity

    // For the palette the glass gives its content (contentPalette).
    static GlassPalette of(const QPalette& content);
    // The glass's light look, whatever the system's scheme: the colours of
    // a light palette, the system's accent kept.
    static QPalette contentPalette(const QPalette& system);
    // The lower of text's contrasts with the layers (bottom first) laid
    // over black and over white.
    static double worstContrast(const QColor& text, std::initializer_list<QColor> layers);

    // ink moved toward the primary text until it keeps 4.5:1 on backing
    // laid over this glass, whatever lies behind.
    QColor inkOn(const QColor& ink, const QColor& backing) const;
};

}  // namespace kelvara::app
