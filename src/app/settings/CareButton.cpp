/*
 * Paints a button whose whole rectangle is its fill, with an optional symbol and the text centred
 * together as one group. sizeHint measures the same text, symbol and spacing that paintEvent lays
 * out, then adds the padding. While disabled everything is drawn at the style's disabled opacity.
 * A focus ring is drawn just inside the fill when ui::showsFocusRing allows it.
 */
#include "app/settings/CareButton.h"

#include <QFontMetrics>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>

#include "app/settings/QtTone.h"
#include "app/ui/Contrast.h"
#include "app/ui/FocusRing.h"
#include "app/ui/SymbolIcons.h"

namespace kelvara::app {

CareButton::CareButton(const std::string& text, CareButtonStyle style, QWidget* parent)
    : QAbstractButton(parent), style_(std::move(style)) {
    setText(QString::fromStdString(text));
    QFont f = font();
    // The pixel size is textSize rounded to the nearest whole pixel; 13 gives 13.
    f.setPixelSize(int(style_.textSize + 0.5));
    f.setWeight(style_.weight);
    setFont(f);
    setCursor(Qt::PointingHandCursor);
    // A full-width button grows with the layout; its height always stays at the hint.
    setSizePolicy(style_.fullWidth ? QSizePolicy::Expanding : QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize CareButton::sizeHint() const {
    const QFontMetrics fm(font());
    int w = fm.horizontalAdvance(text());
    int h = fm.height();
    if (!style_.symbol.empty()) {
        // A symbol adds its size plus the spacing to the width, and the height becomes at least
        // the symbol size.
        w += int(style_.symbolSize) + style_.spacing;
        h = std::max(h, int(style_.symbolSize));
    }
    const auto& m = style_.padding;
    return {w + m.left() + m.right(), h + m.top() + m.bottom()};
}

void CareButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // This opacity covers everything painted after it: the fill, the symbol, the text and the
    // focus ring.
    p.setOpacity(drawnOpacity());
    const QRectF r(rect());
    p.setPen(Qt::NoPen);
    if (style_.gradientEnd) {
        // The gradient runs across the width from the fill colour at the left to gradientEnd at
        // the right.
        QLinearGradient g(r.topLeft(), r.topRight());
        g.setColorAt(0, toQColor(style_.fill, palette()));
        g.setColorAt(1, *style_.gradientEnd);
        p.setBrush(g);
    } else {
        p.setBrush(toQColor(style_.fill, palette()));
    }
    p.drawRoundedRect(r, style_.radius, style_.radius);

    const QColor fg = toQColor(style_.foreground, palette());
    const QFontMetrics fm(font());
    const double textWidth = fm.horizontalAdvance(text());
    const double symbolWidth = style_.symbol.empty() ? 0 : style_.symbolSize + style_.spacing;
    // Starts the group so it sits centred: on a 200-wide button with text 60 wide and a 12 symbol
    // plus 8 spacing, x is 100 - 40 = 60.
    double x = r.center().x() - (textWidth + symbolWidth) / 2;
    if (!style_.symbol.empty()) {
        const QRectF box(x, r.center().y() - style_.symbolSize / 2, style_.symbolSize, style_.symbolSize);
        ui::SymbolIcons::draw(p, box, style_.symbol, fg);
        x += symbolWidth;
    }
    p.setPen(fg);
    p.setFont(font());
    p.drawText(QRectF(x, r.top(), textWidth + 1, r.height()), Qt::AlignVCenter | Qt::AlignLeft, text());
    // The fill is the whole button, so the ring runs just inside it.
    if (ui::showsFocusRing(this)) {
        const double room = ui::kFocusRingRoom;
        QPainterPath inner;
        // The ring's radius shrinks by the same inset and never goes below zero.
        inner.addRoundedRect(r.adjusted(room, room, -room, -room), std::max(0.0, style_.radius - room),
                             std::max(0.0, style_.radius - room));
        const QColor window = palette().color(QPalette::Window);
        // The ring's contrast is judged against the fill as it appears over the window colour.
        ui::drawFocusRing(p, inner, palette(), ui::composite(toQColor(style_.fill, palette()), window));
    }
}

}  // namespace kelvara::app
