#pragma once
// One application of the high-usage list: its icon (or a gear symbol in a
// square of the same size), its name on one line cut in the middle, and its
// power in the secondary colour. Plain text only; no interaction.
#include <QWidget>

#include "app/panel/HighUsageListModel.h"

namespace kelvara::ui {
class ElidedLabel;
}

namespace kelvara::app {

class HighUsageRow final : public QWidget {
    Q_OBJECT
public:
    HighUsageRow(const HighUsageListModel::Row& row, const HighUsageListModel::Sizes& sizes, QWidget* parent = nullptr);
    ui::ElidedLabel* nameLabel() const { return name_; }
    ui::ElidedLabel* powerLabel() const { return power_; }
    QWidget* iconSquare() const { return icon_; }

private:
    ui::ElidedLabel* name_ = nullptr;
    ui::ElidedLabel* power_ = nullptr;
    QWidget* icon_ = nullptr;
};

}  // namespace kelvara::app
