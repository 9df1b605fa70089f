/*
 * Builds a fixed palette for light or dark from a default QPalette, so any role not set here keeps
 * its default. Window, base, text and placeholder colours differ between the two appearances. The
 * highlight colours are shared.
 */
#include "app/ui/SchemePalette.h"

namespace kelvara::ui {

QPalette schemePalette(Appearance appearance) {
    QPalette palette;
    const bool dark = appearance == Appearance::dark;
    const QColor window = dark ? QColor(30, 30, 32) : QColor(246, 246, 248);
    const QColor base = dark ? QColor(40, 40, 44) : QColor(255, 255, 255);
    const QColor text = dark ? QColor(236, 236, 240) : QColor(24, 24, 28);
    palette.setColor(QPalette::Window, window);
    palette.setColor(QPalette::Base, base);
    // Alternate rows take the window colour so they stand apart from the base colour.
    palette.setColor(QPalette::AlternateBase, window);
    palette.setColor(QPalette::Button, base);
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::ButtonText, text);
    palette.setColor(QPalette::PlaceholderText, dark ? QColor(150, 150, 158) : QColor(120, 120, 128));
    palette.setColor(QPalette::Highlight, QColor(10, 132, 255));
    palette.setColor(QPalette::HighlightedText, Qt::white);
    return palette;
}

}  // namespace kelvara::ui
