#pragma once
// A button's symbol icon in a colour of the button's own palette, drawn
// again whenever that palette changes: the symbol follows the appearance of
// the window the button ends up in, not the one it was built under.
#include <QColor>
#include <QObject>
#include <QPalette>
#include <functional>
#include <string>

class QAbstractButton;

namespace kelvara::ui {

class PaletteSymbolIcon final : public QObject {
public:
    using ColorOf = std::function<QColor(const QPalette&)>;

    // Gives button the icon (see SymbolIcons::icon) and keeps it in colour;
    // the button owns what this makes.
    static void set(QAbstractButton* button, std::string symbol, ColorOf color, double glyphSize, int side);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    PaletteSymbolIcon(QAbstractButton* button, std::string symbol, ColorOf color, double glyphSize, int side);
    void apply();

    QAbstractButton* button_;
    std::string symbol_;
    ColorOf color_;
    double glyphSize_;
    int side_;
    QRgb drawnIn_ = 0;
};

}  // namespace kelvara::ui
