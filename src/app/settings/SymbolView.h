#pragma once
// One named symbol in a Tone, centred in a fixed box. An unknown name draws
// nothing and keeps its box, so neighbours stay where they are.
#include <QWidget>
#include <string>

#include "app/settings/Tone.h"

namespace kelvara::app {

class SymbolView final : public QWidget {
public:
    // glyphSize: the symbol's size in points; box: the frame it is centred in.
    SymbolView(std::string name, double glyphSize, Tone tone, QSize box, QWidget* parent = nullptr);

    void setName(const std::string& name);
    void setTone(Tone tone);
    const std::string& name() const { return name_; }
    Tone tone() const { return tone_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::string name_;
    double glyphSize_;
    Tone tone_;
};

}  // namespace kelvara::app
