#pragma once
// A rounded panel filled with a Tone (and optionally outlined), holding its
// own layout: the cards' warning panel, status boxes, badges and readouts.
#include <QWidget>

#include "app/settings/Tone.h"

namespace kelvara::app {

class TonedPanel final : public QWidget {
public:
    TonedPanel(Tone fill, double radius, QWidget* parent = nullptr);

    void setFill(Tone fill);
    void setOutline(Tone outline);
    Tone fill() const { return fill_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Tone fill_;
    Tone outline_{Tint::clear};
    double radius_;
};

}  // namespace kelvara::app
