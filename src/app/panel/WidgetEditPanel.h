#pragma once
// The edit panel under the widget list while edit mode is on: a divider,
// the two rows of chips that add hidden widgets back, the drag hint and
// the done button. Rebuilt from WidgetEditModel on every sync.
#include <QAbstractButton>
#include <QWidget>
#include <optional>
#include <vector>

#include "app/panel/WidgetEditModel.h"

class QHBoxLayout;

namespace kelvara::app {

// One chip: symbol and title in white on an accent-coloured rounded fill.
class WidgetChip final : public QAbstractButton {
    Q_OBJECT
public:
    WidgetChip(const WidgetEditModel::Chip& chip, QWidget* parent);
    const WidgetEditModel::Chip& chip() const { return chip_; }
    QSize sizeHint() const override;
    static int chipHeight();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    WidgetEditModel::Chip chip_;
};

// "已完成" on a glass capsule.
class WidgetEditDoneButton final : public QAbstractButton {
    Q_OBJECT
public:
    explicit WidgetEditDoneButton(QWidget* parent);
    void setReduced(bool reduced);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool reduced_ = false;
};

class WidgetEditPanel final : public QWidget {
    Q_OBJECT
public:
    WidgetEditPanel(WidgetEditModel& editor, QWidget* parent);
    // Redraws the chip rows from the preferences as they are now.
    void sync(bool reduced);
    std::vector<WidgetChip*> chips() const;
    WidgetEditDoneButton* doneButton() const { return done_; }

private:
    QHBoxLayout* addRow(const char* title);
    void fillRow(QHBoxLayout* row, const std::vector<PopoverWidgetKey>& keys);

    WidgetEditModel& editor_;
    QHBoxLayout* widgetRow_ = nullptr;
    QHBoxLayout* graphRow_ = nullptr;
    WidgetEditDoneButton* done_ = nullptr;
    std::optional<std::vector<PopoverWidgetKey>> shownChips_;  // none: not filled yet
};

}  // namespace kelvara::app
