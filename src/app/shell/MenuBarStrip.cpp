/*
 * Draws a dark strip along the top of the primary screen with one status item, a picture and then
 * a title, packed against its right end. itemRect is the single source of the item's geometry, and
 * painting, click hit-testing and the panel anchor all derive from it. That keeps the three in
 * agreement whenever the title, picture or visibility setter changes the item and requests a
 * repaint. anchor converts the item and the usable screen area below the strip into the
 * coordinates the panel expects.
 */
#include "app/shell/MenuBarStrip.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QWindow>

#include "app/shell/KeyPanel.h"
#include "app/shell/StatusItemQtImage.h"
#include "app/ui/QtGeometry.h"

namespace kelvara::app {

namespace {
// Yields pixels only for a Qt-backed image that holds data; a null pointer, another image kind or
// an empty QImage all count as no picture.
const QImage* qtImage(const StatusItemImagePtr& image) {
    auto* qt = dynamic_cast<const StatusItemQtImage*>(image.get());
    return qt && !qt->image.isNull() ? &qt->image : nullptr;
}
}  // namespace

// These flags keep the strip frameless and above other windows without it ever taking keyboard
// focus, and WA_ShowWithoutActivating stops showing it from activating the application.
MenuBarStrip::MenuBarStrip(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus) {
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_DeleteOnClose, false);
    setFocusPolicy(Qt::NoFocus);
    placeOnPrimaryScreen();
    winId();  // the panel's monitors name the strip's window
}

void MenuBarStrip::placeOnPrimaryScreen() {
    QScreen* screen = QGuiApplication::primaryScreen();
    // Without a primary screen a fixed fallback rectangle is used, so the strip still gets a
    // position and a width.
    const QRect g = screen ? screen->geometry() : QRect(0, 0, 1440, 900);
    setGeometry(g.x(), g.y(), g.width(), kHeight);
}

void MenuBarStrip::setTitle(const std::string& title) {
    title_ = title;
    update();
}

void MenuBarStrip::setImage(StatusItemImagePtr image) {
    image_ = std::move(image);
    update();
}

void MenuBarStrip::setItemVisible(bool visible) {
    itemVisible_ = visible;
    update();
}

QFont MenuBarStrip::titleFont() const {
    QFont font = QWidget::font();
    font.setPixelSize(int(kTitleFontSize));
    return font;
}

QSize MenuBarStrip::imageSize() const {
    const QImage* image = qtImage(image_);
    if (!image) return {};
    // The size is in logical pixels: a 32×32 image with device pixel ratio 2 is laid out as 16×16.
    return (QSizeF(image->size()) / image->devicePixelRatio()).toSize();
}

QRect MenuBarStrip::itemRect() const {
    if (!itemVisible_) return {};
    int width = imageSize().width();
    if (!title_.empty()) {
        // The gap is added only when both a picture and a title are present.
        if (width > 0) width += kImageTitleGap;
        width += QFontMetrics(titleFont()).horizontalAdvance(QString::fromStdString(title_));
    }
    width += 2 * kItemPadding;
    // The item is right-aligned and full height. A 16-px picture, gap 4 and a 40-px title give
    // 16+4+40+2×6 = 72, so on a 1440-wide strip x = 1440−12−72 = 1356.
    return {this->width() - kItemMargin - width, 0, width, height()};
}

PanelAnchor MenuBarStrip::anchor() const {
    PanelAnchor a;
    a.window = windowHandle();
    const QRect item = itemRect();
    const double primaryHeight = KeyPanel::primaryScreenHeight();
    // Maps the item to global Qt coordinates, then flips it by the primary screen's height into
    // the anchor's screen coordinates.
    a.rectOnScreen = ui::fromQtScreen(QRect(mapToGlobal(item.topLeft()), item.size()), primaryHeight);
    if (QScreen* screen = this->screen()) {
        QRect visible = screen->availableGeometry();
        visible.setTop(std::max(visible.top(), geometry().bottom() + 1));  // below the strip
        a.visibleFrame = ui::fromQtScreen(visible, primaryHeight);
    }
    return a;
}

void MenuBarStrip::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), QColor(38, 38, 40, 235));
    // The background is still filled while the item is hidden, so the strip remains visible as an
    // empty bar.
    if (!itemVisible_) return;
    const QRect item = itemRect();
    int x = item.x() + kItemPadding;
    if (const QImage* image = qtImage(image_)) {
        const QSize size = imageSize();
        // An image of another resolution than the screen's is scaled smoothly.
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        // Centred vertically; x then advances past the picture and the gap, matching the width
        // itemRect reserved.
        p.drawImage(QRect(QPoint(x, (height() - size.height()) / 2), size), *image);
        x += size.width() + kImageTitleGap;
    }
    if (!title_.empty()) {
        p.setFont(titleFont());
        p.setPen(QColor(245, 245, 245));
        p.drawText(QRect(x, 0, item.right() - x, height()), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                   QString::fromStdString(title_));
    }
}

void MenuBarStrip::mouseReleaseEvent(QMouseEvent* event) {
    const QRect item = itemRect();
    // Only releases inside a visible item count, and buttons other than left and right are
    // ignored.
    if (!onClick || item.isEmpty() || !item.contains(event->position().toPoint())) return;
    if (event->button() == Qt::LeftButton) onClick(StatusItemClick::left);
    if (event->button() == Qt::RightButton) onClick(StatusItemClick::right);
}

}  // namespace kelvara::app
