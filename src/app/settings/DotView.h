#pragma once
// A small filled circle in a Tone: status dots and step dots.
#include <QWidget>

#include "app/settings/Tone.h"

namespace kelvara::app {

class DotView final : public QWidget {
public:
    explicit DotView(int diameter = 8, QWidget* parent = nullptr);

    void setTone(Tone tone);
    Tone tone() const { return tone_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Tone tone_;
};

}  // namespace kelvara::app
