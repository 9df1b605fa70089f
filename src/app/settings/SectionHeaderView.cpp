#include "app/settings/QtTone.h"
#include "app/settings/SectionHeaderView.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "app/settings/TintLabel.h"
#include "app/ui/SymbolView.h"

namespace kelvara::app {

SectionHeaderView::SectionHeaderView(const std::string& title, const std::string& icon,
                                     const std::string& description, QWidget* parent)
    : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(kSpacing);

    // Bold, not semibold: where a script's font has no semibold face (Chinese
    // here) only a bold request gets it emboldened, so a title's Latin and
    // Chinese words, and every card's title, carry the same weight.
    title_ = new TintLabel(QString::fromStdString(title), kTitleSize, QFont::Bold, Tint::primary, this);
    description_ =
        new TintLabel(QString::fromStdString(description), kDescriptionSize, QFont::Normal, Tint::secondary, this);
    description_->setWraps();

    // The symbol's line is as tall as a 16-point line of text.
    QFont symbolFont = font();
    symbolFont.setPixelSize(int(kIconSize));
    icon_ = new ui::SymbolView(icon, kIconSize, toInk(Tint::accent),
                               QSize(kIconColumnWidth, QFontMetrics(symbolFont).height()), this);
    row->addWidget(icon_, 0, Qt::AlignTop);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(kTextSpacing);
    texts->addWidget(title_);
    texts->addWidget(description_);
    row->addLayout(texts, 1);
}

}  // namespace kelvara::app
