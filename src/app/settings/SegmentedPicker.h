#pragma once
// A segmented control: one segment per choice, the selected one raised.
// Only a click reports a choice; showing the published one reports nothing.
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

namespace kelvara::app {

class SegmentedPicker final : public QWidget {
public:
    SegmentedPicker(std::vector<std::string> labels, std::function<void(int)> onUserChoice, QWidget* parent = nullptr);

    void show(int index);
    int selected() const { return selected_; }
    void choose(int index);  // as a click on segment index
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    std::vector<QString> labels_;
    std::function<void(int)> onUserChoice_;
    int selected_ = -1;
};

}  // namespace kelvara::app
