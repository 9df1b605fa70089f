#pragma once
// One named symbol centred in a fixed box. Its colour is worked out from the
// palette each time it paints, so it follows light and dark. An unknown name
// draws nothing and keeps its box, so neighbours stay where they are. Mouse
// events go to what lies beneath, unless the symbol has a tool tip to show.
#include <QColor>
#include <QPalette>
#include <QWidget>
#include <functional>
#include <string>

namespace kelvara::ui {

class SymbolView final : public QWidget {
public:
    using Ink = std::function<QColor(const QPalette&)>;
    static Ink fixed(QColor color);
    // The palette's text colour at an opacity.
    static Ink text(double opacity = 1.0);
    static Ink accent();

    // glyphSize: the symbol's size in points; box: the frame it is centred in.
    SymbolView(std::string name, double glyphSize, Ink ink, QSize box, QWidget* parent = nullptr);
    // The symbol filling a square of side points.
    SymbolView(std::string name, int side, Ink ink, QWidget* parent = nullptr);

    void setSymbol(std::string name);
    void setInk(Ink ink);
    const std::string& symbol() const { return name_; }
    // The colour it paints with in its palette now.
    QColor color() const { return ink_(palette()); }

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    std::string name_;
    double glyphSize_;
    Ink ink_;
};

}  // namespace kelvara::ui
