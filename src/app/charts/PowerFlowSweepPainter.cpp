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

    // The scratch layer covers the element in the painter's logical
    // coordinates, at the device's pixel ratio.
    const QTransform world = target.worldTransform();
    const QRectF area = world.mapRect(element);
    if (area.isEmpty()) return;
    const double ratio = target.device() ? target.device()->devicePixelRatioF() : 1.0;
    const QSize pixels(int(std::ceil(area.width() * ratio)), int(std::ceil(area.height() * ratio)));
    if (scratch_.width() < pixels.width() || scratch_.height() < pixels.height()) {
        scratch_ = QImage(std::max(scratch_.width(), pixels.width()), std::max(scratch_.height(), pixels.height()),
                          QImage::Format_ARGB32_Premultiplied);
    }
    scratch_.fill(Qt::transparent);
    {
        QPainter layer(&scratch_);
        layer.setRenderHints(target.renderHints());
        const QTransform toLayer =
            world * QTransform::fromTranslate(-area.x(), -area.y()) * QTransform::fromScale(ratio, ratio);
        layer.setTransform(toLayer);
        paintCopy(layer);

        // The mask's gradient, in element coordinates, moved by the clock.
        const auto frame = mask->gradientFrame();
        const double left = element.left() + frame.x + state.translation;
        QLinearGradient alpha(toLayer.map(QPointF(left, element.center().y())),
                              toLayer.map(QPointF(left + frame.width, element.center().y())));
        for (const auto& stop : mask->stops()) {
            alpha.setColorAt(stop.location, QColor::fromRgbF(1, 1, 1, float(stop.alpha)));
        }
        layer.resetTransform();
        layer.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        layer.fillRect(QRect(QPoint(0, 0), pixels), alpha);
    }
    target.save();
    target.setWorldTransform(QTransform());
    target.drawImage(area, scratch_, QRectF(QPointF(0, 0), QSizeF(pixels)));
    target.restore();
}

}  // namespace kelvara::app
