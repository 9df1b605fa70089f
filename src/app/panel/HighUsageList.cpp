/*
 * Keeps a vertical stack of widgets in step with a HighUsageListModel. setInput builds the next
 * model from the items and rebuilds only when that model differs from the current one. rebuild
 * then replaces every child at once, and rows() and emptyLabel() expose what it made.
 */
#include "app/panel/HighUsageList.h"

#include <QVBoxLayout>
#include <cmath>

#include "app/panel/HighUsageRow.h"
#include "app/ui/ElidedLabel.h"

namespace kelvara::app {

HighUsageList::HighUsageList(int limit, bool compact, QWidget* parent)
    : QWidget(parent), limit_(limit), compact_(compact) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setAlignment(Qt::AlignTop);
    // Starts with no items while measuring, so the measuring line shows until the first real input
    // arrives.
    setInput({}, true);
}

void HighUsageList::setInput(const std::vector<HighPowerApp>& items, bool measuring) {
    auto next = HighUsageListModel::make(items, limit_, compact_, measuring);
    // built_ makes the first call always build, whatever the default model_ compares as.
    if (built_ && next == model_) return;
    model_ = std::move(next);
    built_ = true;
    rebuild();
}

void HighUsageList::rebuild() {
    while (auto* item = layout_->takeAt(0)) {
        if (auto* w = item->widget()) {
            // Deletion is deferred, so hiding takes the old widget off screen at once.
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    empty_ = nullptr;
    layout_->setSpacing(int(model_.sizes.rowSpacing));
    if (model_.emptyText) {
        QFont f;
        f.setPixelSize(int(std::lround(model_.sizes.fontSize)));
        auto* text = new ui::ElidedLabel(QString::fromStdString(*model_.emptyText), f, 0.55, this);
        text->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        empty_ = text;
        layout_->addWidget(text);
    }
    for (const auto& row : model_.rows) layout_->addWidget(new HighUsageRow(row, model_.sizes, this));
    // Shown now rather than on the next turn, so a measure right after
    // counts them.
    for (int i = 0; i < layout_->count(); ++i) layout_->itemAt(i)->widget()->show();
    updateGeometry();
}

// Only HighUsageRow children are collected; the cast skips the empty-list line.
std::vector<HighUsageRow*> HighUsageList::rows() const {
    std::vector<HighUsageRow*> out;
    for (int i = 0; i < layout_->count(); ++i) {
        if (auto* row = qobject_cast<HighUsageRow*>(layout_->itemAt(i)->widget())) out.push_back(row);
    }
    return out;
}

}  // namespace kelvara::app
