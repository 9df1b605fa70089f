#include "app/charts/PowerFlowSweepPainter.h"

#include <QLinearGradient>
#include <algorithm>
#include <cmath>

namespace kelvara::app {

void PowerFlowSweepPainter::paint(QPainter& target, const QRectF& element,
                                  const std::optional<PowerFlowSweepMask>& mask, MonoTime now,
                                  const std::function<void(QPainter&)>& paintCopy) {
    if (!mask) {
        paintCopy(target);
        return;
    }
    const auto state = mask->state(now);
    switch (state.mode) {
        case PowerFlowSweepMask::Mode::hidden: return;
        case PowerFlowSweepMask::Mode::uniform:
            target.save();
            target.setOpacity(target.opacity() * state.alpha);
            paintCopy(target);
            target.restore();
            return;
        case PowerFlowSweepMask::Mode::moved: break;
    }

    // Only where the streak is does the copy show: the rest of the element
    // is masked out whatever is painted there.
    const auto frame = mask->gradientFrame();
    const double left = element.left() + frame.x + state.translation;
    const auto stops = mask->stops();
    const QRectF lit = QRectF(QPointF(left + stops[1].location * frame.width, element.top()),
                              QPointF(left + stops[3].location * frame.width, element.bottom()))
                           .intersected(element);
    if (lit.isEmpty()) return;

    // The scratch layer covers that part on the device's pixel grid, so it
    // is drawn back unscaled.
    const QTransform world = target.worldTransform();
    const double ratio = target.device() ? target.device()->devicePixelRatioF() : 1.0;
    const QRect pixelsArea = (world * QTransform::fromScale(ratio, ratio)).mapRect(lit).toAlignedRect();
    if (pixelsArea.isEmpty()) return;
    const QSize pixels = pixelsArea.size();
    if (scratch_.width() < pixels.width() || scratch_.height() < pixels.height()) {
        scratch_ = QImage(std::max(scratch_.width(), pixels.width()), std::max(scratch_.height(), pixels.height()),
                          QImage::Format_ARGB32_Premultiplied);
    }
    scratch_.fill(Qt::transparent);
    {
        QPainter layer(&scratch_);
        layer.setRenderHints(target.renderHints());
        const QTransform toLayer = world * QTransform::fromScale(ratio, ratio) *
                                   QTransform::fromTranslate(-pixelsArea.x(), -pixelsArea.y());
        layer.setTransform(toLayer);
        paintCopy(layer);

        // The mask's gradient, moved by the clock.
        QLinearGradient alpha(toLayer.map(QPointF(left, element.center().y())),
                              toLayer.map(QPointF(left + frame.width, element.center().y())));
        for (const auto& stop : stops) {
            alpha.setColorAt(stop.location, QColor::fromRgbF(1, 1, 1, float(stop.alpha)));
        }
        layer.resetTransform();
        layer.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        layer.fillRect(QRect(QPoint(0, 0), pixels), alpha);
    }
    target.save();
    target.setWorldTransform(QTransform::fromScale(1 / ratio, 1 / ratio));
    target.drawImage(pixelsArea.topLeft(), scratch_, QRect(QPoint(0, 0), pixels));
    target.restore();
}

}  // namespace kelvara::app
