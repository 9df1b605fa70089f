/*
 * Paints a row of equally wide cells, each filled from its own Tone. The row is clipped to a
 * capsule whose end radius is half the height.
 */
#include "app/settings/SegmentBar.h"

#include <QPainter>
#include <QPainterPath>

#include "app/settings/QtTone.h"

namespace kelvara::app {

SegmentBar::SegmentBar(int height, QWidget* parent) : QWidget(parent) {
    setFixedHeight(height);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAttribute(Qt::WA_TranslucentBackground);
}

void SegmentBar::setCells(std::vector<Tone> cells) {
    // Unchanged cells cause no repaint.
    if (cells == cells_) return;
    cells_ = std::move(cells);
    update();
}

void SegmentBar::paintEvent(QPaintEvent*) {
    if (cells_.empty()) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath capsule;
    const QRectF r(rect());
    capsule.addRoundedRect(r, r.height() / 2, r.height() / 2);
    p.setClipPath(capsule);
    p.setPen(Qt::NoPen);
    const double w = r.width() / double(cells_.size());
    for (std::size_t i = 0; i < cells_.size(); ++i) {
        p.setBrush(toQColor(cells_[i], palette()));
        // Width 200 with 100 cells gives 2 per cell; the extra 0.01 overlaps each neighbour so
        // antialiasing leaves no seam between them.
        p.drawRect(QRectF(r.left() + w * double(i), r.top(), w + 0.01, r.height()));
    }
}

}  // namespace kelvara::app
