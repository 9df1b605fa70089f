#pragma once
// A battery-care card's header: its symbol in the card's colour, the title
// (and, unless compact, the description below it), a spacer and an optional
// trailing element pushed to the trailing edge.
#include <QWidget>
#include <string>

#include "app/settings/Tone.h"

namespace kelvara::ui {
class SymbolView;
}  // namespace kelvara::ui

namespace kelvara::app {

class TintLabel;

class CareCardHeader final : public QWidget {
public:
    // description empty: the compact header (the title alone).
    CareCardHeader(const std::string& symbol, Tone tone, const std::string& title, const std::string& description,
                   QWidget* trailing = nullptr, double symbolSize = 20, QWidget* parent = nullptr);

    ui::SymbolView* symbol() const { return symbol_; }
    TintLabel* titleLabel() const { return title_; }

private:
    ui::SymbolView* symbol_;
    TintLabel* title_;
};

}  // namespace kelvara::app
