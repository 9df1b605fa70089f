#pragma once
// A plain-text label in the system font at a point size and weight, drawn
// in a Tone resolved from the palette it paints with, or in a fixed colour.
// Nothing is resolved at build time, so the label follows a light or dark
// switch made later.
#include <QColor>
#include <QLabel>
#include <optional>

#include "app/settings/Tone.h"

namespace kelvara::app {

class TintLabel final : public QLabel {
public:
    TintLabel(const QString& text, double pointSize, QFont::Weight weight, Tone tone, QWidget* parent = nullptr);

    // Back to a palette colour.
    void setTone(Tone tone);
    Tone tone() const { return tone_; }
    // A colour no palette changes.
    void setFixedColor(const QColor& color);
    QColor color() const;
    // Wraps onto as many lines as the width needs; never cut vertically.
    void setWraps();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Tone tone_;
    std::optional<QColor> fixed_;
};

}  // namespace kelvara::app
