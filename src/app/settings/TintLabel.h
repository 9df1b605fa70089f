#pragma once
// A plain-text label in the system font at a point size and weight, drawn
// in a Tone resolved from the palette it paints with.
#include <QLabel>

#include "app/settings/Tone.h"

namespace kelvara::app {

class TintLabel final : public QLabel {
public:
    TintLabel(const QString& text, double pointSize, QFont::Weight weight, Tone tone, QWidget* parent = nullptr);

    void setTone(Tone tone);
    Tone tone() const { return tone_; }
    // Wraps onto as many lines as the width needs; never cut vertically.
    void setWraps();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Tone tone_;
};

}  // namespace kelvara::app
