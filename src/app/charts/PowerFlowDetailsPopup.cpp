#include "app/charts/PowerFlowDetailsPopup.h"

#include <QGuiApplication>
#include <algorithm>
#include <cmath>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>
#include <QScreen>
#include <QVBoxLayout>

#include "app/charts/PowerFlowDetailsView.h"
#include "app/shell/KeyPanel.h"
#include "app/shell/MenuBarPanel.h"
#include "app/shell/NativeMenuGlassView.h"
#include "app/shell/WindowCompositing.h"
#include "app/ui/UsableScreenArea.h"
#include "app/ui/WindowAppearance.h"

namespace kelvara::app {

namespace {

constexpr int kInset = 2;

QPainterPath outline(const QRectF& r, double radius) {
    QPainterPath shape;
    shape.addRoundedRect(r, radius, radius);
    return shape;
}

// The panel by the frame the user sees, its gap from the screen's edge and
// its corners; any other window by its frame.
PowerFlowDetailsHost hostOf(const QWidget& window) {
    if (const auto* panel = qobject_cast<const KeyPanel*>(&window)) {
        const QRect shown = panel->contentRect();
        return {QRect(panel->mapToGlobal(shown.topLeft()), shown.size()), int(MenuBarPanel::kScreenMargin),
                MenuBarPanel::kCornerRadius};
    }
    return {window.frameGeometry()};
}

// The panel's glass host, when the panel sits on glass.
const NativeMenuGlassView* glassOf(const QWidget& window) {
    const auto* panel = qobject_cast<const KeyPanel*>(&window);
    return panel ? qobject_cast<const NativeMenuGlassView*>(panel->installedContent()) : nullptr;
}

}  // namespace

PowerFlowDetailsPopup::PowerFlowDetailsPopup(Executor& main, QWidget* anchor)
    : QFrame(anchor, Qt::Popup | Qt::FramelessWindowHint) {
    setAttribute(Qt::WA_TranslucentBackground);
    // The appearance of the window it opens from: the panel's, whatever the system's.
    ui::followParentAppearance(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(kInset, kInset, kInset, kInset);
    details_ = new PowerFlowDetailsView(main, this);
    layout->addWidget(details_);
}

void PowerFlowDetailsPopup::setComponents(const PowerFlowComponents& components) {
    details_->setComponents(components);
}

void PowerFlowDetailsPopup::showBeside(QPoint anchor) {
    const QScreen* screen = QGuiApplication::screenAt(anchor);
    if (!screen) screen = parentWidget()->screen();
    const PowerFlowDetailsHost host = hostOf(*parentWidget()->window());
    cornerRadius_ = host.cornerRadius;
    // Beside a panel on glass the details are on the same glass.
    const NativeMenuGlassView* glass = glassOf(*parentWidget()->window());
    glassSurface_ = glass ? std::optional(glass->surfaceColor()) : std::nullopt;
    // The corners keep clear of the list inside.
    const int inset = std::max(kInset, int(cornerRadius_ * 0.3));
    layout()->setContentsMargins(inset, inset, inset, inset);
    // Its scroll bar runs along the straight part of the edge only, as far
    // from the corners' curve as from the edge.
    details_->setScrollBarEndInset(int(std::ceil(cornerRadius_)) - inset);
    const QSize full(PowerFlowDetailsView::kWidth + 2 * inset, PowerFlowDetailsView::kHeight + 2 * inset);
    const QRect frame = placePowerFlowDetails(full, host, anchor, ui::usableScreenArea(*screen));
    // A short screen shortens the list; it scrolls.
    details_->setFixedSize(frame.size() - QSize(2 * inset, 2 * inset));
    setFixedSize(frame.size());
    move(frame.topLeft());
    // Without a compositor the transparent corners would show black.
    if (WindowCompositing::available()) {
        clearMask();
    } else {
        setMask(QRegion(outline(QRectF(rect()), cornerRadius_).toFillPolygon().toPolygon()));
    }
    if (!isVisible()) show();
}

void PowerFlowDetailsPopup::hideEvent(QHideEvent* e) {
    QFrame::hideEvent(e);
    if (auto closed = onClosed) closed();
}

void PowerFlowDetailsPopup::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (glassSurface_) {
        // The panel's glass: its fill, no outline.
        p.fillPath(outline(QRectF(rect()), cornerRadius_), *glassSurface_);
        return;
    }
    const QPainterPath shape = outline(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), cornerRadius_);
    p.fillPath(shape, palette().color(QPalette::Window));
    p.setPen(QPen(QColor::fromRgbF(0.5f, 0.5f, 0.5f, 0.25f), 1));
    p.drawPath(shape);
}

}  // namespace kelvara::app
