#pragma once
// The head of a shared settings card: an accent-coloured symbol in a fixed
// column, the card's title and its explanation. Texts are shown as given.
#include <QWidget>
#include <string>

namespace kelvara::ui {
class SymbolView;
}  // namespace kelvara::ui

namespace kelvara::app {

class TintLabel;

class SectionHeaderView final : public QWidget {
public:
    static constexpr int kSpacing = 10;
    static constexpr double kIconSize = 16;
    static constexpr int kIconColumnWidth = 20;
    static constexpr int kTextSpacing = 2;
    static constexpr double kTitleSize = 14;
    static constexpr double kDescriptionSize = 11;

    SectionHeaderView(const std::string& title, const std::string& icon, const std::string& description,
                      QWidget* parent = nullptr);

    ui::SymbolView* icon() const { return icon_; }
    TintLabel* titleLabel() const { return title_; }
    TintLabel* descriptionLabel() const { return description_; }

private:
    ui::SymbolView* icon_;
    TintLabel* title_;
    TintLabel* description_;
};

}  // namespace kelvara::app
