#pragma once
// Contrast between two colours as WCAG measures it (1:1 to 21:1), and the
// colours the themed controls derive from a palette so that they keep the
// contrast a reader needs: 4.5:1 for text, 3:1 for a control's parts.
#include <QColor>

class QPalette;

namespace kelvara::ui {

constexpr double kTextContrast = 4.5;
constexpr double kControlContrast = 3.0;

double relativeLuminance(const QColor& c);
double contrastRatio(const QColor& a, const QColor& b);
// top over bottom by top's alpha; the result is opaque.
QColor composite(const QColor& top, const QColor& bottom);
// from moved toward to until it stands at least ratio apart from against;
// to itself when no step gets there.
QColor reachContrast(const QColor& from, const QColor& to, const QColor& against, double ratio);

// A line or mark of colour drawn on background, lightened or deepened as
// far as it needs to stand 3:1 apart from it.
QColor markColorOn(const QColor& color, const QColor& background);

// The colours of the themed controls, from the palette they are drawn in.
struct ControlColors {
    QColor background;       // the window behind the control
    QColor track;            // a slider's empty groove, a switch when off, outlines of boxes and segments
    QColor trackFill;        // a slider's filled part, a switch when on, a checked box
    QColor handle;           // a slider's knob
    QColor handleBorder;     // its outline
    QColor segmentBackground;  // a segmented control's unselected segments
    QColor segmentText;      // their labels
    QColor selectedSegment;  // the current choice
    QColor selectedText;     // its label
    static ControlColors of(const QPalette& palette);
};

}  // namespace kelvara::ui
