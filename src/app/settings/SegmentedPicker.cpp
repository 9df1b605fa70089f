/*
 * Draws a row of equal segments, with the selected one on a raised control-background cell. Clicks
 * map to a segment index and go to the callback, while show only changes which segment is drawn as
 * selected. selected_ starts at -1, so nothing is raised until show is called.
 */
#include "app/settings/SegmentedPicker.h"

#include <QMouseEvent>
#include <QPainter>

#include "app/settings/QtTone.h"

namespace kelvara::app {

SegmentedPicker::SegmentedPicker(std::vector<std::string> labels, std::function<void(int)> onUserChoice,
                                 QWidget* parent)
    : QWidget(parent), onUserChoice_(std::move(onUserChoice)) {
    for (const auto& label : labels) labels_.push_back(QString::fromStdString(label));
    QFont f = font();
    f.setPixelSize(12);
    setFont(f);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAttribute(Qt::WA_TranslucentBackground);
}

QSize SegmentedPicker::sizeHint() const {
    int w = 0;
    // Each label's width plus 20 pixels of padding, and one line plus 8 pixels in height.
    for (const auto& label : labels_) w += fontMetrics().horizontalAdvance(label) + 20;
    return {w, fontMetrics().height() + 8};
}

void SegmentedPicker::show(int index) {
    if (index == selected_) return;
    selected_ = index;
    update();
}

void SegmentedPicker::choose(int index) {
    // Out-of-range indexes are dropped. selected_ is left alone, so the raised segment moves only
    // when show is called with the new choice.
    if (index >= 0 && index < int(labels_.size()) && onUserChoice_) onUserChoice_(index);
}

void SegmentedPicker::mouseReleaseEvent(QMouseEvent* event) {
    if (labels_.empty() || !rect().contains(event->position().toPoint())) return;
    // Width 300 with three labels: a release at x = 150 gives 150 × 3 / 300 = 1.5, truncated to
    // segment 1.
    choose(int(event->position().x() * double(labels_.size()) / double(width())));
}

void SegmentedPicker::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(toQColor(Tone(Tint::primary, 0.12), palette()), 1));
    p.setBrush(toQColor(Tone(Tint::primary, 0.05), palette()));
    p.drawRoundedRect(r, 6, 6);
    const double w = r.width() / double(labels_.size());
    for (int i = 0; i < int(labels_.size()); ++i) {
        const QRectF cell(r.left() + w * i, r.top(), w, r.height());
        if (i == selected_) {
            p.setPen(Qt::NoPen);
            p.setBrush(toQColor(Tint::controlBackground, palette()));
            p.drawRoundedRect(cell.adjusted(2, 2, -2, -2), 5, 5);
        }
        p.setPen(toQColor(Tint::primary, palette()));
        // Labels longer than the cell width less 6 pixels end in an ellipsis.
        p.drawText(cell, Qt::AlignCenter, fontMetrics().elidedText(labels_[std::size_t(i)], Qt::ElideRight, int(w) - 6));
    }
}

}  // namespace kelvara::app
