/*
 * Paints and drives the charge bar as a thin Qt layer over BatteryPercentageBarModel, which holds
 * every number the bar shows. setInput hands new status to the model and repaints only when the
 * derived Look changed. paintEvent draws track, fill, border, percentage, glyph group, sailing
 * symbol, limit marker, handle and focus ring in that order, so later layers lie over earlier
 * ones. A left-button drag sends pointer x to the model for previews and commits on release; arrow
 * keys step the limit, and tooltips depend on what lies under the pointer.
 */
#include "app/panel/BatteryPercentageBar.h"

#include <QHelpEvent>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

#include "app/ui/FocusRing.h"
#include "app/ui/PowerPlugGlyph.h"
#include "app/ui/QtGeometry.h"
#include "app/ui/SymbolIcons.h"

namespace kelvara::app {

namespace {

using BarModel = BatteryPercentageBarModel;
constexpr double kH = BarModel::kHeight;
// Gap between glyph elements, gap between the glyph group and the sailing symbol, and the sailing
// symbol's square side, all in pixels.
constexpr double kGlyphSpacing = 2;
constexpr double kBarRowSpacing = 10;
constexpr double kSailingSize = 17;

QColor white(double alpha) { return QColor::fromRgbF(1, 1, 1, float(alpha)); }

// Symbols are laid out as squares of their font size, while plug and bar use their own width; a
// kind outside the switch counts as zero width.
double elementWidth(const BarModel::GlyphElement& e) {
    switch (e.kind) {
        case BarModel::GlyphElement::Kind::plug:
        case BarModel::GlyphElement::Kind::bar: return e.size.width;
        case BarModel::GlyphElement::Kind::symbol: return e.fontSize;
    }
    return 0;
}

}  // namespace

BatteryPercentageBar::BatteryPercentageBar(BarModel::LimitChange onLimitChange,
                                           BarModel::LimitPreviewChange onLimitPreviewChange, QWidget* parent)
    : QWidget(parent), model_(std::move(onLimitChange), std::move(onLimitPreviewChange)) {
    // Height is fixed by the model, while the width expands to fill the panel row.
    setFixedHeight(int(kH));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // StrongFocus lets the bar take focus by tab or click, so the arrow keys in keyPressEvent
    // reach it.
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(QString::fromUtf8(BarModel::kAccessibilityLabel));
    refreshAccessibility();
}

void BatteryPercentageBar::setInput(BatteryPercentageBarInput input) {
    // Both Looks are taken at the same width, so only input-driven changes count; a change that
    // moves none of its fields, such as one only to the bounds, skips the repaint, while the
    // accessibility text is refreshed every time.
    const Look before = look();
    model_.setInput(std::move(input));
    refreshAccessibility();
    if (look() != before) update();
}

BatteryPercentageBar::Look BatteryPercentageBar::look() const {
    // Fill and handle depend on the current width, the rest only on the input.
    const double w = width();
    return {model_.fillWidth(w),     model_.fillColor(),          model_.percentageText(),
            model_.stateGlyph().elements, model_.input().isSailing, model_.input().chargeLimit,
            model_.handle(w)};
}

void BatteryPercentageBar::refreshAccessibility() {
    setAccessibleDescription(QString::fromStdString(model_.accessibilityValue()));
}

// Sums element widths plus one gap between each pair: charging is plug 11 + symbol 10 + 2 = 23,
// paused 11 + 11 + 2 = 24, and disconnected is its lone bar, 15.
double BatteryPercentageBar::glyphGroupWidth() const {
    const auto glyph = model_.stateGlyph();
    double w = 0;
    for (const auto& e : glyph.elements) w += elementWidth(e);
    if (glyph.elements.size() > 1) w += kGlyphSpacing * double(glyph.elements.size() - 1);
    return w;
}

// The group and the optional sailing symbol are centred together as one row. At width 360,
// charging, not sailing: row 23 and x = 168.5; sailing: row 23 + 10 + 17 = 50 and x = 155.
QRectF BatteryPercentageBar::glyphGroupRect() const {
    const double group = glyphGroupWidth();
    const double row = group + (model_.input().isSailing ? kBarRowSpacing + kSailingSize : 0);
    const double x = (width() - row) / 2;
    return QRectF(x, 0, group, kH);
}

// Sits one row gap right of the glyph group and is centred vertically in the bar's height.
QRectF BatteryPercentageBar::sailingRect() const {
    const QRectF g = glyphGroupRect();
    return QRectF(g.right() + kBarRowSpacing, (kH - kSailingSize) / 2, kSailingSize, kSailingSize);
}

void BatteryPercentageBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const double w = width();
    // Model rectangles are y-up, as hit testing passes kH - y, so toQt converts them with the
    // bar's height into widget coordinates.
    const QRectF track = ui::toQt(model_.track(w), kH);
    const double radius = track.height() / 2;

    // The empty track uses the palette's text colour at 0.14 opacity, so it follows light and dark
    // appearance.
    QColor foreground = palette().color(QPalette::WindowText);
    foreground.setAlphaF(0.14f);
    QPainterPath capsule;
    capsule.addRoundedRect(track, radius, radius);
    p.fillPath(capsule, foreground);

    const double fill = model_.fillWidth(w);
    // No fill is drawn at zero width, and the gradient lightens only the top edge to 0.85 opacity.
    if (fill > 0) {
        const QColor c = ui::toQt(model_.fillColor());
        QColor top = c;
        top.setAlphaF(0.85f);
        QLinearGradient gradient(track.topLeft(), track.bottomLeft());
        gradient.setColorAt(0, top);
        gradient.setColorAt(1, c);
        QPainterPath level;
        const QRectF levelRect(track.left(), track.top(), fill, track.height());
        // The corner radius is capped at half the fill, so a 6-pixel-wide fill rounds with 3
        // rather than the track's full radius.
        const double r = std::min(radius, fill / 2);
        level.addRoundedRect(levelRect, r, r);
        p.fillPath(level, gradient);
    }

    QPen border(white(0.3), 0.6);
    p.setPen(border);
    p.setBrush(Qt::NoBrush);
    // Inset by half the 0.6 pen width, so the stroke lies wholly inside the track's edge.
    p.drawRoundedRect(track.adjusted(0.3, 0.3, -0.3, -0.3), radius - 0.3, radius - 0.3);

    QFont percentFont;
    percentFont.setPixelSize(14);
    percentFont.setWeight(QFont::DemiBold);
    p.setFont(percentFont);
    p.setPen(white(0.9));
    p.drawText(track.adjusted(11, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
               QString::fromStdString(model_.percentageText()));

    // State glyph group, then the sailing symbol, centred on the bar.
    const auto glyph = model_.stateGlyph();
    // x walks the group left to right with the same widths and gaps as glyphGroupWidth, so the
    // drawing matches the rectangle tooltips test against.
    double x = glyphGroupRect().left();
    const double mid = track.center().y();
    for (const auto& e : glyph.elements) {
        const double ew = elementWidth(e);
        switch (e.kind) {
            case BarModel::GlyphElement::Kind::plug: {
                // The plug's frame is built in the model's y-up space and converted with toQt,
                // while symbol and bar are placed directly around the track's vertical centre.
                const ui::Rect frame{x, kH / 2 - e.size.height / 2, e.size.width, e.size.height};
                p.setPen(Qt::NoPen);
                p.setBrush(white(0.9));
                p.drawPath(ui::toQt(ui::PowerPlugGlyph::path(frame), kH));
                break;
            }
            case BarModel::GlyphElement::Kind::symbol:
                ui::SymbolIcons::draw(p, QRectF(x, mid - e.fontSize / 2, e.fontSize, e.fontSize), e.symbol, white(0.9));
                break;
            case BarModel::GlyphElement::Kind::bar: {
                QPainterPath bar;
                bar.addRoundedRect(QRectF(x, mid - e.size.height / 2, e.size.width, e.size.height), 1.5, 1.5);
                p.fillPath(bar, white(0.9));
                break;
            }
        }
        x += ew + kGlyphSpacing;
    }
    if (model_.input().isSailing) {
        ui::SymbolIcons::draw(p, sailingRect(), BarModel::kSailingSymbol, white(0.9));
    }

    // The committed limit: a dashed marker across the bar.
    const double markerX = BarModel::limitX(model_.input().chargeLimit, w);
    QPen dash(white(0.5), 2);
    dash.setCapStyle(Qt::RoundCap);
    dash.setDashPattern({1.0, 3.0});  // in pen widths: 2 pt on, 6 pt off
    p.setPen(dash);
    // Near either end it stays inside the bar's rounded end.
    p.save();
    p.setClipPath(capsule);
    p.drawLine(QPointF(markerX, track.top()), QPointF(markerX, track.bottom()));
    p.restore();

    const QRectF handle = ui::toQt(model_.handle(w), kH);
    QPainterPath handlePath;
    handlePath.addRoundedRect(handle, BarModel::kHandleRadius, BarModel::kHandleRadius);
    p.fillPath(handlePath, white(0.55));
    // The bar fills its width, so the keyboard's ring runs just inside the
    // capsule, made to read against the panel like its empty part.
    const double room = ui::kFocusRingRoom;
    const QRectF inner = track.adjusted(room, room, -room, -room);
    QPainterPath ringed;
    ringed.addRoundedRect(inner, inner.height() / 2, inner.height() / 2);
    ui::drawFocusRing(p, ringed, this);
}

void BatteryPercentageBar::mousePressEvent(QMouseEvent* event) {
    const QPointF pos = event->position();
    // The y coordinate is flipped into the model's y-up space; other buttons and presses outside
    // the track plus its outset go on to QWidget.
    if (event->button() != Qt::LeftButton || !model_.hitTest(pos.x(), kH - pos.y(), width())) {
        QWidget::mousePressEvent(event);
        return;
    }
    dragging_ = true;
    // The press alone moves the preview to the pointer, so a click with no motion still sets the
    // limit there on release.
    model_.pointerMoved(pos.x(), width());
    update();
}

void BatteryPercentageBar::mouseMoveEvent(QMouseEvent* event) {
    // Moves before a press lands on the track are ignored.
    if (!dragging_) return;
    model_.pointerMoved(event->position().x(), width());
    update();
}

void BatteryPercentageBar::mouseReleaseEvent(QMouseEvent* event) {
    // Releasing another button mid-drag leaves the drag running.
    if (!dragging_ || event->button() != Qt::LeftButton) return;
    dragging_ = false;
    // The release position, not the last move, decides the committed limit; the accessibility text
    // is refreshed as the preview ends.
    model_.pointerReleased(event->position().x(), width());
    refreshAccessibility();
    update();
}

// The keyboard stands in for the accessibility adjustable action.
void BatteryPercentageBar::keyPressEvent(QKeyEvent* event) {
    // Up and Right raise the limit, Down and Left lower it; any other key goes to QWidget's
    // handler, which ignores it so it can reach the parent.
    switch (event->key()) {
        case Qt::Key_Up:
        case Qt::Key_Right: model_.accessibilityIncrement(); break;
        case Qt::Key_Down:
        case Qt::Key_Left: model_.accessibilityDecrement(); break;
        default: QWidget::keyPressEvent(event); return;
    }
}

bool BatteryPercentageBar::event(QEvent* event) {
    // The general tooltip is the default; the glyph group is tested before the sailing symbol, and
    // returning true stops Qt from handling the event again.
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        std::string text = model_.tooltip();
        // help->pos() is y-down widget space, the same space glyphGroupRect and sailingRect use.
        if (glyphGroupRect().contains(help->pos())) {
            text = model_.stateGlyph().text;
        } else if (model_.input().isSailing && sailingRect().contains(help->pos())) {
            text = BarModel::kSailingText;
        }
        QToolTip::showText(help->globalPos(), QString::fromStdString(text), this);
        return true;
    }
    return QWidget::event(event);
}

}  // namespace kelvara::app
