#pragma once
// One choice of the task editor: rounded, tinted when selected, the whole
// row a button. Selection is shown in place, so choosing moves nothing.
#include <QWidget>
#include <functional>
#include <string>

namespace kelvara::ui {
class SymbolView;
}

namespace kelvara::app {

class TintLabel;

class TaskChoiceRow final : public QWidget {
public:
    // symbol: empty for a row of text only.
    TaskChoiceRow(const std::string& symbol, const std::string& title, std::function<void()> onPress, QWidget* parent);
    void setSelected(bool selected);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool selected_ = false;
    std::function<void()> onPress_;
    ui::SymbolView* symbol_ = nullptr;
    TintLabel* title_ = nullptr;
    ui::SymbolView* check_ = nullptr;
};

}  // namespace kelvara::app
