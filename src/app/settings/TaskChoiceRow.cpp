/*
 * Draws one selectable choice of the task editor: an optional symbol, a title and a checkmark that
 * starts hidden. A click is reported through onPress without changing the row itself; the owner
 * calls setSelected, which recolours the parts, shows the checkmark and repaints the tinted,
 * outlined background.
 */
#include "app/settings/TaskChoiceRow.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>

#include "app/settings/QtTone.h"
#include "app/settings/TintLabel.h"
#include "app/ui/Contrast.h"
#include "app/ui/SymbolView.h"

namespace kelvara::app {

TaskChoiceRow::TaskChoiceRow(const std::string& symbol, const std::string& title, std::function<void()> onPress,
                             QWidget* parent)
    : QWidget(parent), onPress_(std::move(onPress)) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(10, 10, 10, 10);
    row->setSpacing(10);
    // With an empty symbol, symbol_ stays null, and setSelected checks for that.
    if (!symbol.empty()) {
        symbol_ = new ui::SymbolView(symbol, 14, toInk(Tint::secondary), QSize(24, 16), this);
        row->addWidget(symbol_);
    }
    title_ = new TintLabel(QString::fromStdString(title), 13, QFont::Normal, Tint::secondary, this);
    row->addWidget(title_);
    row->addStretch();
    check_ = new ui::SymbolView("checkmark", 12, toInk(Tint::accent), QSize(14, 14), this);
    check_->hide();
    row->addWidget(check_);
    setCursor(Qt::PointingHandCursor);
}

void TaskChoiceRow::setSelected(bool selected) {
    // An unchanged selection needs no recolouring or repaint.
    if (selected == selected_) return;
    selected_ = selected;
    if (symbol_) symbol_->setInk(toInk(selected ? Tint::accent : Tint::secondary));
    title_->setTone(selected ? Tint::primary : Tint::secondary);
    check_->setVisible(selected);
    update();
}

void TaskChoiceRow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // The path is inset by 0.75 on each side because the 1.5-wide stroke is centred on it, so half
    // of it, 0.75, would otherwise be clipped at the widget's edge.
    path.addRoundedRect(QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75), 8, 8);
    p.fillPath(path, toQColor(selected_ ? Tone(Tint::accent, 0.16) : Tone(Tint::controlBackground, 0.5), palette()));
    // The chosen row is outlined in the accent, so it reads in the dark too.
    if (selected_) p.strokePath(path, QPen(ui::ControlColors::of(palette()).trackFill, 1.5));
}

void TaskChoiceRow::mouseReleaseEvent(QMouseEvent*) {
    // Selection is not changed here; the owner's callback decides and calls setSelected.
    if (onPress_) onPress_();
}

}  // namespace kelvara::app
