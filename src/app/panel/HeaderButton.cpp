/*
 * Paints one header control as a capsule or circle and sizes it to its content. setContent fixes
 * the width from sizeHint, and each setter repaints only when its value changes. paintEvent
 * chooses the fill by state, checking active first, then reduced, then falling back to glass. It
 * draws the title with the symbol after it, or the symbol alone centred.
 */
#include "app/panel/HeaderButton.h"

#include <QPainter>
#include <QPainterPath>
#include <cmath>

#include "app/panel/ChargeControlHeaderModel.h"
#include "app/ui/SymbolIcons.h"

namespace kelvara::app {

namespace {
constexpr double kHeight = ChargeControlHeaderModel::kHeight;
constexpr double kPadding = ChargeControlHeaderModel::kPillPadding;
constexpr double kButtonSpacing = 9;

QFont titleFont(double size) {
    QFont f;
    f.setPixelSize(int(size));
    f.setWeight(QFont::DemiBold);
    return f;
}
}  // namespace

HeaderButton::HeaderButton(QWidget* parent) : QAbstractButton(parent) {
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    setFixedHeight(int(kHeight));
}

void HeaderButton::setContent(const std::string& title, const std::string& symbol, double symbolSize,
                              double fontSize) {
    // Unchanged content returns early, so repeated sync() calls neither reset the width nor
    // repaint.
    if (title == title_ && symbol == symbol_ && symbolSize == symbolSize_ && fontSize == fontSize_) return;
    title_ = title;
    symbol_ = symbol;
    symbolSize_ = symbolSize;
    fontSize_ = fontSize;
    setAccessibleName(QString::fromStdString(title.empty() ? symbol : title));
    // The width is fixed to the size hint, so a layout can neither stretch nor squeeze the
    // capsule.
    setFixedWidth(sizeHint().width());
    update();
}

void HeaderButton::setActive(bool active) {
    if (active == active_) return;
    active_ = active;
    update();
}

void HeaderButton::setOpacity(double opacity) {
    if (opacity == opacity_) return;
    opacity_ = opacity;
    update();
}

void HeaderButton::setReduced(bool reduced) {
    if (reduced == reduced_) return;
    reduced_ = reduced;
    update();
}

QSize HeaderButton::sizeHint() const {
    // Symbol only: a square as wide as it is tall, which the half-height corner radius turns into
    // a circle.
    if (title_.empty()) return QSize(int(kHeight), int(kHeight));
    const QFontMetricsF fm(titleFont(fontSize_));
    // Padding on both sides plus the text; a 40 px title with a 20 pt symbol gives 9 + 40 + 9 + 20
    // + 9 = 87.
    double w = kPadding * 2 + fm.horizontalAdvance(QString::fromStdString(title_));
    if (!symbol_.empty()) w += kButtonSpacing + symbolSize_;
    return QSize(int(std::ceil(w)), int(kHeight));
}

void HeaderButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The opacity applies to the fill, outline, text and symbol alike, so a disabled button fades
    // as a whole.
    p.setOpacity(opacity_);
    const QRectF r = QRectF(rect()).adjusted(0.3, 0.3, -0.3, -0.3);
    QPainterPath shape;
    shape.addRoundedRect(r, r.height() / 2, r.height() / 2);
    const QColor text = palette().color(QPalette::WindowText);
    if (active_) {
        p.fillPath(shape, QColor::fromRgbF(1, 1, 1, 0.95f));
    } else if (reduced_) {
        // The control background: it stands out from the opaque panel, glass or not.
        p.fillPath(shape, palette().color(QPalette::Base));
    } else {
        QColor glass = palette().color(QPalette::Base);
        glass.setAlphaF(0.55f);
        p.fillPath(shape, glass);
        p.setPen(QPen(QColor::fromRgbF(1, 1, 1, 0.25f), 0.6));
        p.drawPath(shape);
    }
    QColor fg = active_ ? palette().color(QPalette::Highlight) : text;
    // Inactive foregrounds are drawn at 85% alpha; the active one uses the palette highlight as
    // the palette gives it.
    if (!active_) fg.setAlphaF(float(ChargeControlHeaderModel::kInactiveForeground));

    if (title_.empty()) {
        ui::SymbolIcons::draw(p, QRectF((width() - symbolSize_) / 2, (height() - symbolSize_) / 2, symbolSize_,
                                      symbolSize_),
                            symbol_, fg);
        return;
    }
    p.setFont(titleFont(fontSize_));
    p.setPen(fg);
    const QFontMetricsF fm(p.font());
    const double tw = fm.horizontalAdvance(QString::fromStdString(title_));
    // One extra pixel of width leaves room for a fractional text advance.
    p.drawText(QRectF(kPadding, 0, tw + 1, height()), Qt::AlignLeft | Qt::AlignVCenter,
               QString::fromStdString(title_));
    if (!symbol_.empty()) {
        const QRectF s(kPadding + tw + kButtonSpacing, (height() - symbolSize_) / 2, symbolSize_, symbolSize_);
        ui::SymbolIcons::draw(p, s, symbol_, fg);
    }
}

}  // namespace kelvara::app
