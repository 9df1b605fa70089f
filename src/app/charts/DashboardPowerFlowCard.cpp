/*
 * Keeps the power-flow card, a row of chips over a PowerFlowSankeyView, in step with each
 * PowerDisplayState passed to sync. sync hands the state to the diagram every time and then
 * derives the chip list. It rebuilds the row only when a chip's icon, colour, flag or title
 * differs, or when the number of chips changes. When only the figures differ, it sets just those
 * labels. chipWidget returns each chip's value label through its out parameter, so values_ stays
 * index-parallel to chips_.
 */
#include "app/charts/DashboardPowerFlowCard.h"

#include <algorithm>

namespace kelvara::app {

namespace {

using dashboard::kSecondary;
using dashboard::text;

constexpr QColor kSystemOrange(255, 149, 0);

QWidget* chipWidget(const DashboardChip& chip, ui::ToneLabel*& value) {
    auto* w = new QWidget;
    auto* r = dashboard::row(4);
    // A systemOrange chip takes the fixed orange and ignores its colour. The other chips turn
    // their colour's components into a QColor.
    const QColor colour = chip.systemOrange ? kSystemOrange
                                            : QColor::fromRgbF(float(chip.color.red), float(chip.color.green),
                                                               float(chip.color.blue), float(chip.color.alpha));
    r->addWidget(new dashboard::Symbol(chip.icon, 10, 1, colour));
    r->addWidget(text(chip.title, 11, QFont::Normal, kSecondary));
    value = text(chip.value, 11, QFont::DemiBold);
    r->addWidget(value);
    w->setLayout(r);
    return w;
}

}  // namespace

DashboardPowerFlowCard::DashboardPowerFlowCard(const DashboardCardContext& context, QWidget* parent)
    : DashboardCard(context.main, context.reduceMotion, kLiftScale, Surface::card, parent),
      chipsRow_(dashboard::row(14)),
      diagram_(new PowerFlowSankeyView(context.main, PowerFlowGeometry{}, this)) {
    content()->setSpacing(10);
    content()->addLayout(chipsRow_);
    // The diagram keeps its full height however short the page is.
    diagram_->setMinimumHeight(diagram_->sizeHint().height());
    content()->addWidget(diagram_, 0, Qt::AlignHCenter);
    // Reduce motion is read once, at construction. Without a source, the diagram keeps its own
    // default.
    if (context.reduceMotion) diagram_->setReduceMotion(context.reduceMotion->reduceMotion());
}

void DashboardPowerFlowCard::sync(const PowerDisplayState& display) {
    diagram_->setDisplay(display);
    auto chips = dashboardPowerChips(display);
    // Equal to the last filled chips: the labels already show them.
    if (filled_ && chips == chips_) return;
    // The same chips with other figures: only the figures that changed are set.
    const auto sameChip = [](const DashboardChip& a, const DashboardChip& b) {
        return a.icon == b.icon && a.color == b.color && a.systemOrange == b.systemOrange && a.title == b.title;
    };
    // std::equal over both ranges also requires equal lengths, so a chip that is added or dropped
    // falls through to the full rebuild below.
    if (filled_ && std::equal(chips.begin(), chips.end(), chips_.begin(), chips_.end(), sameChip)) {
        for (std::size_t i = 0; i < chips.size(); ++i) {
            if (chips[i].value != chips_[i].value) values_[i]->setText(QString::fromStdString(chips[i].value));
        }
        chips_ = std::move(chips);
        return;
    }
    filled_ = true;
    chips_ = std::move(chips);
    values_.clear();
    // This empties the row completely, deleting each chip widget and the stretch item from the
    // last fill, before the row is filled again.
    while (auto* item = chipsRow_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (const auto& chip : chips_) {
        ui::ToneLabel* value = nullptr;
        chipsRow_->addWidget(chipWidget(chip, value));
        values_.push_back(value);
    }
    // The trailing stretch keeps the chips at their natural widths and packs them to the leading
    // edge.
    chipsRow_->addStretch(1);
}

}  // namespace kelvara::app
