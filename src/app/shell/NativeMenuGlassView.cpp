#include "app/shell/NativeMenuGlassView.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>

#include "app/shell/WindowCompositing.h"
#include "app/ui/QtGeometry.h"

namespace kelvara::app {

namespace {

QPainterPath roundedOutline(const QRectF& r) {
    QPainterPath path;
    path.addRoundedRect(r, NativeMenuGlassModel::kCornerRadius, NativeMenuGlassModel::kCornerRadius);
    return path;
}

// The tinted glass layer.
class GlassLayer final : public QWidget {
public:
    explicit GlassLayer(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_TranslucentBackground); }

    void setFill(const QColor& fill) {
        if (fill == fill_) return;
        fill_ = fill;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.fillPath(roundedOutline(rect()), fill_);
    }

private:
    QColor fill_;
};

}  // namespace

NativeMenuGlassView::NativeMenuGlassView(QWidget* content, QWidget* parent)
    : QWidget(parent), glass_(new GlassLayer(this)), content_(content) {
    setAttribute(Qt::WA_TranslucentBackground);
    if (content_) content_->setParent(glass_);
    applyBrightPanel();
    layoutChildren();
}

void NativeMenuGlassView::applyBrightPanel() {
    model_.applyLightLook();
    applyPalette();
}

void NativeMenuGlassView::applyPalette() {
    // The light look on the host and its content alike, whatever the
    // system's scheme.
    setPalette(GlassPalette::contentPalette(palette()));
    if (content_) content_->setPalette(GlassPalette::contentPalette(content_->palette()));
    // Worked out again only when the text it must carry changes.
    const QPalette& shown = content_ ? content_->palette() : palette();
    if (!look_.fill.isValid() || shown.color(QPalette::WindowText) != look_.primaryText) {
        look_ = GlassPalette::of(shown);
        static_cast<GlassLayer*>(glass_)->setFill(look_.fill);
    }
}

QColor NativeMenuGlassView::surfaceColor() const {
    return model_.reduced ? ui::toQt(model_.background) : look_.fill;
}

void NativeMenuGlassView::configure(bool reduced, bool dark) {
    applyPalette();  // the model counts the light look itself
    const ui::Color before = model_.background;
    const bool moved = model_.configure(reduced, dark);
    if (moved && content_) {
        content_->setParent(model_.contentInGlass ? glass_ : this);
        content_->show();
        glass_->setVisible(model_.glassVisible);
        layoutChildren();
    }
    // The content redraws after every change it reports: the surface
    // repaints only when it looks different.
    if (moved || !(model_.background == before)) update();
}

void NativeMenuGlassView::layoutChildren() {
    glass_->setGeometry(rect());
    if (content_) content_->setGeometry(model_.reduced ? rect() : glass_->rect());
    // The continuous clip: where windows are blended the glass and the
    // background are drawn rounded and smooth; elsewhere a mask, which has
    // no partial pixels.
    if (WindowCompositing::available()) {
        clearMask();
    } else if (!size().isEmpty()) {
        setMask(QRegion(roundedOutline(rect()).toFillPolygon().toPolygon()));
    }
}

void NativeMenuGlassView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutChildren();
}

void NativeMenuGlassView::paintEvent(QPaintEvent*) {
    if (model_.background.alpha <= 0) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(roundedOutline(rect()), ui::toQt(model_.background));
}

void NativeMenuGlassView::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ParentChange) applyBrightPanel();
}

MenuGlassAppearanceBridge::MenuGlassAppearanceBridge(bool glassAvailable, QWidget* parent)
    : QWidget(parent), glassAvailable_(glassAvailable) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_TranslucentBackground);
}

void MenuGlassAppearanceBridge::update(bool reduced, bool dark) {
    reduced_ = reduced;
    dark_ = dark;
    tellHost();
}

NativeMenuGlassView* MenuGlassAppearanceBridge::findHost() const {
    for (QWidget* w = parentWidget(); w; w = w->parentWidget()) {
        if (auto* host = qobject_cast<NativeMenuGlassView*>(w)) return host;
    }
    return nullptr;
}

void MenuGlassAppearanceBridge::tellHost() {
    if (!glassAvailable_) return;
    if (auto* host = findHost()) host->configure(reduced_, dark_);
}

bool MenuGlassAppearanceBridge::event(QEvent* event) {
    const bool handled = QWidget::event(event);
    // Attached to a window: the host learns the state it missed.
    if (event->type() == QEvent::ParentChange || event->type() == QEvent::Show) tellHost();
    return handled;
}

}  // namespace kelvara::app
