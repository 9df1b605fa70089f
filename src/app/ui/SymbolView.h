#pragma once
// One named symbol drawn in a square of the given side, in one colour.
#include <QColor>
#include <QWidget>
#include <string>

namespace kelvara::ui {

class SymbolView final : public QWidget {
public:
    SymbolView(std::string name, int side, QColor color, QWidget* parent = nullptr);
    void setSymbol(std::string name, QColor color);
    const std::string& symbol() const { return name_; }
    const QColor& color() const { return color_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::string name_;
    QColor color_;
};

}  // namespace kelvara::ui
