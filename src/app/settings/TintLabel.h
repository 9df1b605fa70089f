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
    // Wraps onto at most lines lines, as tall as the lines it shows; text
    // beyond them ends the last one with "…". Lines are never cut across.
    void setLineLimit(int lines);
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // The text as shown in width: whole lines up to the limit, the last one
    // elided when text remains.
    QStringList shownLines(int width) const;
    int limitedHeight(int width) const;

    Tone tone_;
    std::optional<QColor> fixed_;
    int lineLimit_ = 0;  // 0: no limit
};

}  // namespace kelvara::app
