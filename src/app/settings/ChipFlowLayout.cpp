/*
 * A QLayout that owns its items in insertion order and places them with ChipFlow. Every measure
 * and placement is worked out again from the items' current size hints on each call, so nothing is
 * cached. Qt reads heightForWidth for the height at a given width, and setGeometry then positions
 * the chips.
 */
#include "app/settings/ChipFlowLayout.h"

#include <cmath>
#include <vector>

#include "app/settings/ChipFlow.h"

namespace kelvara::app {

namespace {

// One entry per item at the same index as items_. setGeometry relies on this to pair each origin
// with its item.
std::vector<ui::Size> chipSizes(const QList<QLayoutItem*>& items) {
    std::vector<ui::Size> sizes;
    sizes.reserve(items.size());
    for (auto* item : items) {
        const QSize s = item->sizeHint();
        sizes.push_back({static_cast<double>(s.width()), static_cast<double>(s.height())});
    }
    return sizes;
}

}  // namespace

ChipFlowLayout::ChipFlowLayout(double spacing, QWidget* parent) : QLayout(parent), spacing_(spacing) {
    setContentsMargins(0, 0, 0, 0);
}

// takeAt returns null once the list is empty, which ends the loop; each taken item is deleted
// here.
ChipFlowLayout::~ChipFlowLayout() {
    while (auto* item = takeAt(0)) delete item;
}

void ChipFlowLayout::addItem(QLayoutItem* item) { items_.append(item); }

// Out-of-range indexes return null, since Qt walks itemAt until it gets null.
QLayoutItem* ChipFlowLayout::itemAt(int index) const { return index >= 0 && index < items_.size() ? items_[index] : nullptr; }

QLayoutItem* ChipFlowLayout::takeAt(int index) {
    return index >= 0 && index < items_.size() ? items_.takeAt(index) : nullptr;
}

int ChipFlowLayout::count() const { return static_cast<int>(items_.size()); }

// The layout asks for no extra space in either direction.
Qt::Orientations ChipFlowLayout::expandingDirections() const { return {}; }

bool ChipFlowLayout::hasHeightForWidth() const { return true; }

int ChipFlowLayout::heightForWidth(int width) const {
    // Fractional heights round up so the last row is never clipped.
    return static_cast<int>(std::ceil(ChipFlow::size(chipSizes(items_), spacing_, width).height));
}

QSize ChipFlowLayout::sizeHint() const {
    // No width bound, so all chips sit on one row.
    const auto s = ChipFlow::size(chipSizes(items_), spacing_, std::nullopt);
    return {static_cast<int>(std::ceil(s.width)), static_cast<int>(std::ceil(s.height))};
}

QSize ChipFlowLayout::minimumSize() const {
    // As narrow as the widest chip; the height then comes from heightForWidth.
    QSize size;
    for (auto* item : items_) size = size.expandedTo(item->minimumSize());
    return size;
}

void ChipFlowLayout::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    const auto sizes = chipSizes(items_);
    // The whole rect is used, since the constructor set the margins to zero.
    const auto origins = ChipFlow::place(sizes, spacing_, rect.x(), rect.y(), rect.x() + rect.width());
    for (qsizetype i = 0; i < items_.size(); ++i) {
        const auto& o = origins[static_cast<std::size_t>(i)];
        const auto& s = sizes[static_cast<std::size_t>(i)];
        // Origins are truncated to whole pixels, and each chip gets exactly its size hint.
        items_[i]->setGeometry(QRect(static_cast<int>(o.x), static_cast<int>(o.y), static_cast<int>(s.width),
                                     static_cast<int>(s.height)));
    }
}

}  // namespace kelvara::app
