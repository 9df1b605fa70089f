/*
 * Draws one capsule of the preview strip and carries it through drag and drop. A left press and
 * then a move past the platform drag distance starts the drag. The chip tells the page the drag
 * began, runs a blocking QDrag whose text is the item's id, and tells the page it ended. As a drop
 * target, each drag event builds a fresh drop delegate from the page's model for this chip's item
 * and lets it decide. A drop always refreshes the page afterwards.
 */
#include "app/settings/MenuBarPreviewChip.h"

#include <QApplication>
#include <QDrag>
#include <QDropEvent>
#include <QFontMetrics>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>

#include "app/settings/MenuBarSettingsView.h"
#include "app/settings/SettingsPageKit.h"

namespace kelvara::app {

namespace {
// Padding around the text: text 40 pixels wide with a font height of 13 gives a chip of 54 by 19.
constexpr int kPreviewPadX = 7;
constexpr int kPreviewPadY = 3;
}  // namespace

MenuBarPreviewChip::MenuBarPreviewChip(MenuBarSettingsView& page, QWidget* parent) : QWidget(parent), page_(page) {
    setAcceptDrops(true);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFont(page::font(10, QFont::Medium));
}

MenuBarPreviewChip::Colors MenuBarPreviewChip::colors(const QPalette& palette) {
    const QColor window = palette.color(QPalette::Window);
    // A lightness under 128 of 255 counts as dark; the strip colour is the same translucent black
    // in both cases.
    const bool dark = window.lightness() < 128;
    // A light chip on the grey strip in light mode, a faint one in dark,
    // each under the window's own text colour.
    return {QColor(0, 0, 0, 56), dark ? QColor(255, 255, 255, 31) : QColor(255, 255, 255, 170),
            palette.color(QPalette::WindowText)};
}

void MenuBarPreviewChip::showItem(const MenubarSegment& item, double opacity) {
    // sizeHint() depends only on the text, so the layout recomputes only when the text differs; an
    // opacity change just repaints.
    const bool resized = item.text != item_.text;
    item_ = item;
    opacity_ = opacity;
    if (resized) updateGeometry();
    update();
}

QSize MenuBarPreviewChip::sizeHint() const {
    const QFontMetrics m(font());
    return {m.horizontalAdvance(QString::fromStdString(item_.text)) + 2 * kPreviewPadX, m.height() + 2 * kPreviewPadY};
}

void MenuBarPreviewChip::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(opacity_);
    const QRectF r = QRectF(rect());
    QPainterPath capsule;
    // A corner radius of half the height makes both ends full semicircles.
    capsule.addRoundedRect(r, r.height() / 2, r.height() / 2);
    const auto shades = colors(palette());
    p.fillPath(capsule, shades.chip);
    p.setPen(shades.text);
    p.setFont(font());
    p.drawText(r, Qt::AlignCenter, QString::fromStdString(item_.text));
}

void MenuBarPreviewChip::mousePressEvent(QMouseEvent* event) {
    // Any other button clears pressed_, so only a left press can start a drag.
    pressed_ = event->button() == Qt::LeftButton;
    pressedAt_ = event->position().toPoint();
}

void MenuBarPreviewChip::mouseMoveEvent(QMouseEvent* event) {
    if (!pressed_ || !(event->buttons() & Qt::LeftButton)) return;
    if ((event->position().toPoint() - pressedAt_).manhattanLength() < QApplication::startDragDistance()) return;
    // Cleared first, so one press starts at most one drag even if more moves arrive.
    pressed_ = false;
    // The id is copied because beginDrag() refreshes the page, and that rewrites this chip's
    // item_.
    const std::string id = item_.id;
    page_.beginDrag(id);
    auto* drag = new QDrag(this);
    auto* mime = new QMimeData;
    mime->setText(QString::fromStdString(id));
    drag->setMimeData(mime);
    drag->setPixmap(grab());
    // exec() returns only when the drag is over, so endDrag() runs after any drop handler.
    drag->exec(Qt::MoveAction);
    // Dropped on a chip, outside, cancelled or refused: the drag is over.
    page_.endDrag();
}

MenubarDropInfo MenuBarPreviewChip::dropInfo(const QDropEvent* event) const {
    MenubarDropInfo info;
    // fromThisPage is set only when the drag's source widget is the page or one of its
    // descendants; a drag from elsewhere leaves it false.
    const auto* source = qobject_cast<const QWidget*>(event->source());
    for (const QWidget* w = source; w; w = w->parentWidget()) {
        if (w == &page_) {
            info.fromThisPage = true;
            break;
        }
    }
    if (event->mimeData() && event->mimeData()->hasText()) info.text = event->mimeData()->text().toStdString();
    return info;
}

void MenuBarPreviewChip::dragEnterEvent(QDragEnterEvent* event) {
    const auto info = dropInfo(event);
    // If the delegate refuses, the enter is ignored and Qt sends this chip no move or drop events
    // for the drag.
    auto delegate = page_.model().dropDelegate(item_.id);
    if (!delegate.validateDrop(info)) {
        event->ignore();
        return;
    }
    delegate.dropEntered(info);
    event->setDropAction(Qt::MoveAction);
    event->accept();
}

void MenuBarPreviewChip::dragMoveEvent(QDragMoveEvent* event) {
    if (page_.model().dropDelegate(item_.id).dropUpdated(dropInfo(event)) == MenubarDropOperation::move) {
        event->setDropAction(Qt::MoveAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void MenuBarPreviewChip::dropEvent(QDropEvent* event) {
    if (page_.model().dropDelegate(item_.id).performDrop(dropInfo(event))) {
        event->setDropAction(Qt::MoveAction);
        event->accept();
    } else {
        event->ignore();
    }
    // Refreshed whether or not the drop was performed, so the preview shows the stored order.
    page_.refresh();
}

}  // namespace kelvara::app
