/*
 * Lays out a card header in one row: the symbol, then either the title alone or the title over a
 * wrapping description, then an optional trailing widget at the far edge.
 */
#include "app/settings/CareCardHeader.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "app/settings/BatteryCareLayout.h"
#include "app/settings/CareFonts.h"
#include "app/settings/QtTone.h"
#include "app/settings/TintLabel.h"
#include "app/ui/SymbolView.h"

namespace kelvara::app {

CareCardHeader::CareCardHeader(const std::string& symbol, Tone tone, const std::string& title,
                               const std::string& description, QWidget* trailing, double symbolSize, QWidget* parent)
    : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    // The symbol's box is 4 larger than the glyph, so a size of 20 gets a 24 by 24 box.
    const int box = int(symbolSize + 4);
    symbol_ = new ui::SymbolView(symbol, symbolSize, toInk(tone), QSize(box, box), this);
    row->addWidget(symbol_, 0, Qt::AlignVCenter);
    title_ = new TintLabel(QString::fromStdString(title), careFont::kHeadline, careFont::kHeadlineWeight,
                           Tint::primary, this);
    // With no description, the stretch added after the title pushes the trailing widget to the
    // edge. Otherwise the text column takes that stretch itself.
    if (description.empty()) {
        row->addWidget(title_, 0, Qt::AlignVCenter);
    } else {
        auto* texts = new QVBoxLayout;
        texts->setSpacing(BatteryCareLayout::kHeaderTextSpacing);
        texts->addWidget(title_);
        auto* desc = new TintLabel(QString::fromStdString(description), careFont::kSubheadline, QFont::Normal,
                                   Tint::secondary, this);
        desc->setWraps();
        texts->addWidget(desc);
        row->addLayout(texts, 1);
    }
    row->addStretch(description.empty() ? 1 : 0);
    if (trailing) {
        // Reparenting makes the header own the trailing widget, which is then deleted with the
        // header.
        trailing->setParent(this);
        row->addWidget(trailing, 0, Qt::AlignVCenter);
    }
}

}  // namespace kelvara::app
