/*
 * Builds the card once: a localized heading over a row with one column per model item, each
 * stacking the item's symbol, title and wrapped description, all centred.
 */
#include "app/settings/QtTone.h"
#include "app/settings/UpcomingFeaturesCardView.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "app/settings/CareFonts.h"
#include "app/ui/StringTable.h"
#include "app/settings/TintLabel.h"
#include "app/settings/UpcomingFeaturesModel.h"
#include "app/ui/SymbolView.h"

namespace kelvara::app {

using UpcomingModel = UpcomingFeaturesModel;

UpcomingFeaturesCardView::UpcomingFeaturesCardView(QWidget* parent) : SettingsCard(CardFrame::plain, 12, parent) {
    column()->addWidget(new TintLabel(QString::fromStdString(ui::localized(UpcomingModel::kHeading)), careFont::kHeadline,
                                      careFont::kHeadlineWeight, Tint::primary, this));
    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    for (const auto& item : UpcomingModel::kItems) {
        auto* stack = new QVBoxLayout;
        stack->setSpacing(6);
        // The symbol is drawn in the item's tint faded to the model's symbol opacity.
        stack->addWidget(
            new ui::SymbolView(item.systemName, 24, toInk(Tone(item.color, UpcomingModel::kSymbolOpacity)), QSize(28, 28), this), 0,
            Qt::AlignHCenter);
        stack->addWidget(new TintLabel(QString::fromUtf8(item.title), careFont::kSubheadline, QFont::Medium,
                                       Tint::primary, this),
                         0, Qt::AlignHCenter);
        auto* desc = new TintLabel(QString::fromUtf8(item.desc), careFont::kCaption, QFont::Normal, Tint::secondary, this);
        // Wrapping keeps a long description from widening its column beyond an equal share.
        desc->setWraps();
        desc->setAlignment(Qt::AlignHCenter);
        stack->addWidget(desc);
        // Every column gets the same stretch of 1, so the card's width is split evenly among the
        // items.
        row->addLayout(stack, 1);
    }
    column()->addLayout(row);
}

}  // namespace kelvara::app
