/*
 * Draws two capsule-shaped chips. The catalog chip switches between an accent fill and an outline
 * and runs its action on a left click released inside it. The status chip has a trailing dot that
 * turns green when active. Both size themselves with chipSize from shared padding constants, and
 * both paint the symbol at kChipPadX with the text after kSymbol + kGap. Changing a constant
 * therefore moves the size and the paint together.
 */
#include "app/settings/MenuBarChipViews.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include "app/settings/SettingsPageKit.h"
#include "app/ui/SymbolIcons.h"

namespace kelvara::app {

namespace {

constexpr int kChipPadX = 10;
constexpr int kChipPadY = 6;
constexpr int kSymbol = 10;
constexpr int kGap = 5;
constexpr int kDot = 5;

// A corner radius of half the height gives fully round ends.
QPainterPath capsule(const QRectF& r) {
    QPainterPath path;
    path.addRoundedRect(r, r.height() / 2, r.height() / 2);
    return path;
}

// Takes the color by value and returns the copy with its alpha replaced.
QColor withAlpha(QColor c, double alpha) {
    c.setAlphaF(static_cast<float>(alpha));
    return c;
}

QSize chipSize(const QFont& font, const std::string& title, int extra) {
    const QFontMetrics m(font);
    const int text = m.horizontalAdvance(QString::fromStdString(title));
    // Width is 2·10 + 10 + 5 + text + extra, for example 75 px for 40 px of text, or 85 px for the
    // status chip with its 5 + 5 extra. Height is max(font height, 10) + 12.
    return {kChipPadX * 2 + kSymbol + kGap + text + extra, std::max(m.height(), kSymbol) + kChipPadY * 2};
}

}  // namespace

MenuBarCatalogChip::MenuBarCatalogChip(std::string symbol, std::string title, std::function<void()> action,
                                       QWidget* parent)
    : QWidget(parent), symbol_(std::move(symbol)), title_(std::move(title)), action_(std::move(action)) {
    setFont(page::font(11, QFont::Medium));
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(QString::fromStdString(title_));
}

void MenuBarCatalogChip::setOn(bool on) {
    // Skips the repaint when the state is unchanged.
    if (on == on_) return;
    on_ = on;
    update();
}

QSize MenuBarCatalogChip::sizeHint() const { return chipSize(font(), title_, 0); }

void MenuBarCatalogChip::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor primary = palette().color(QPalette::WindowText);
    const QColor fg = on_ ? QColor(Qt::white) : primary;
    // The half-pixel inset puts the 1 px stroke on pixel centers, so it is not clipped at the
    // edges.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.fillPath(capsule(r), on_ ? page::accent(this) : withAlpha(primary, 0.06));
    // The outline is drawn only when off; the on state is a solid accent fill.
    if (!on_) {
        p.setPen(QPen(withAlpha(primary, 0.18), 1));
        p.drawPath(capsule(r));
    }
    const double cy = height() / 2.0;
    ui::SymbolIcons::draw(p, QRectF(kChipPadX, cy - kSymbol / 2.0, kSymbol, kSymbol), symbol_, fg);
    p.setPen(fg);
    p.setFont(font());
    p.drawText(QRectF(kChipPadX + kSymbol + kGap, 0, width() - kChipPadX * 2 - kSymbol - kGap, height()),
               Qt::AlignVCenter | Qt::AlignLeft, QString::fromStdString(title_));
}

void MenuBarCatalogChip::mouseReleaseEvent(QMouseEvent* event) {
    // Fires only for the left button released inside the chip, so pressing and dragging off does
    // nothing.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) action_();
}

MenuBarStatusChipView::MenuBarStatusChipView(std::string symbol, std::string title, QWidget* parent)
    : QWidget(parent), symbol_(std::move(symbol)), title_(std::move(title)) {
    setFont(page::font(11, QFont::Medium));
    setAccessibleName(QString::fromStdString(title_));
}

// Repaints even when active is unchanged, because the tooltip text may have changed.
void MenuBarStatusChipView::setActive(bool active, const std::string& help) {
    active_ = active;
    setToolTip(QString::fromStdString(help));
    update();
}

QSize MenuBarStatusChipView::sizeHint() const { return chipSize(font(), title_, kGap + kDot); }

void MenuBarStatusChipView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor primary = palette().color(QPalette::WindowText);
    const QColor secondary = withAlpha(primary, page::kSecondary);
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.fillPath(capsule(r), withAlpha(primary, 0.05));
    p.setPen(QPen(withAlpha(primary, 0.12), 1));
    p.drawPath(capsule(r));
    const double cy = height() / 2.0;
    ui::SymbolIcons::draw(p, QRectF(kChipPadX, cy - kSymbol / 2.0, kSymbol, kSymbol), symbol_, secondary);
    const QFontMetrics m(font());
    // The text is drawn at its measured width so that the dot lands at textX + textWidth + kGap,
    // which matches the kGap + kDot extra in sizeHint.
    const int textWidth = m.horizontalAdvance(QString::fromStdString(title_));
    const double textX = kChipPadX + kSymbol + kGap;
    p.setPen(secondary);
    p.setFont(font());
    p.drawText(QRectF(textX, 0, textWidth, height()), Qt::AlignVCenter | Qt::AlignLeft,
               QString::fromStdString(title_));
    p.setPen(Qt::NoPen);
    // The inactive dot uses the primary color at 0.35 times the secondary alpha.
    p.setBrush(active_ ? page::kGreen : withAlpha(primary, 0.35 * page::kSecondary));
    p.drawEllipse(QRectF(textX + textWidth + kGap, cy - kDot / 2.0, kDot, kDot));
}

}  // namespace kelvara::app
