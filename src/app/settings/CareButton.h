#pragma once
// A plain-style button whose label is the whole button: an optional symbol
// and a text on a rounded fill (a Tone, or a left-to-right gradient).
#include <QAbstractButton>
#include <optional>
#include <string>

#include "app/settings/Tone.h"

namespace kelvara::app {

struct CareButtonStyle {
    std::string symbol;  // none when empty
    double symbolSize = 12;
    double textSize = 13;
    QFont::Weight weight = QFont::Medium;
    Tone foreground{Tint::primary};
    Tone fill{Tint::clear};
    std::optional<QColor> gradientEnd;  // the fill runs from fill to this colour
    double radius = 8;
    QMargins padding{10, 5, 10, 5};
    int spacing = 4;
    bool fullWidth = false;
    double disabledOpacity = 0.5;
};

class CareButton final : public QAbstractButton {
public:
    CareButton(const std::string& text, CareButtonStyle style, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    // Drawn at this opacity (the disabled one while disabled).
    double drawnOpacity() const { return isEnabled() ? 1.0 : style_.disabledOpacity; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    CareButtonStyle style_;
};

}  // namespace kelvara::app
