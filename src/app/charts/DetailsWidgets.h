#pragma once
// Small pieces the details and the breakdown are built from: labels in the
// text colour at an opacity (plain text only: names and notes come from
// outside), and a symbol drawn at a size.
#include <QWidget>
#include <string>

#include "app/ui/ToneLabel.h"

namespace kelvara::app::details {

inline constexpr double kSecondary = 0.55;

ui::ToneLabel* label(const std::string& text, int pixelSize, QFont::Weight weight, double opacity, QWidget* parent,
                     bool wrap = false);

class SymbolSlot final : public QWidget {
public:
    SymbolSlot(std::string symbol, int size, QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::string symbol_;
};

}  // namespace kelvara::app::details
