#include "app/charts/DashboardPowerFlowCard.h"

namespace kelvara::app {

namespace {

using dashboard::kSecondary;
using dashboard::text;

constexpr QColor kSystemOrange(255, 149, 0);

QWidget* chipWidget(const DashboardChip& chip) {
    auto* w = new QWidget;
    auto* r = dashboard::row(4);
    const QColor colour = chip.systemOrange ? kSystemOrange
                                            : QColor::fromRgbF(float(chip.color.red), float(chip.color.green),
                                                               float(chip.color.blue), float(chip.color.alpha));
    r->addWidget(new dashboard::Symbol(chip.icon, 10, 1, colour));
    r->addWidget(text(chip.title, 11, QFont::Normal, kSecondary));
    r->addWidget(text(chip.value, 11, QFont::DemiBold));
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
    if (context.reduceMotion) diagram_->setReduceMotion(context.reduceMotion->reduceMotion());
}

void DashboardPowerFlowCard::sync(const PowerDisplayState& display) {
    diagram_->setDisplay(display);
    auto chips = dashboardPowerChips(display);
    if (filled_ && chips == chips_) return;
    filled_ = true;
    chips_ = std::move(chips);
    while (auto* item = chipsRow_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (const auto& chip : chips_) chipsRow_->addWidget(chipWidget(chip));
    chipsRow_->addStretch(1);
}

}  // namespace kelvara::app
