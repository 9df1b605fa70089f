#include "app/shell/NativeMenuGlassView.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>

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

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.fillPath(roundedOutline(rect()), ui::toQt(NativeMenuGlassModel::kTint));
    }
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
    // The light palette on the host, its content and its window alike.
    QPalette light = palette();
    light.setColor(QPalette::Window, QColor(245, 245, 247));
    light.setColor(QPalette::WindowText, Qt::black);
    light.setColor(QPalette::Text, Qt::black);
    setPalette(light);
    if (content_) content_->setPalette(light);
}

void NativeMenuGlassView::configure(bool reduced, bool dark) {
    applyPalette();  // the model counts the light look itself
    if (model_.configure(reduced, dark) && content_) {
        content_->setParent(model_.contentInGlass ? glass_ : this);
        content_->show();
        glass_->setVisible(model_.glassVisible);
        layoutChildren();
    }
    update();
}

void NativeMenuGlassView::layoutChildren() {
    glass_->setGeometry(rect());
    if (content_) content_->setGeometry(model_.reduced ? rect() : glass_->rect());
    // The continuous clip, as near as a widget mask gets.
    if (!size().isEmpty()) setMask(QRegion(roundedOutline(rect()).toFillPolygon().toPolygon()));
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
