#include "app/charts/PowerFlowSweepPainter.h"

#include <QLinearGradient>
#include <algorithm>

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

    // The scratch layer covers the element in device pixels.
    const QTransform toDevice = target.deviceTransform();
    const QRect device = toDevice.mapRect(element).toAlignedRect();
    if (device.isEmpty()) return;
    if (scratch_.width() < device.width() || scratch_.height() < device.height()) {
        scratch_ = QImage(std::max(scratch_.width(), device.width()), std::max(scratch_.height(), device.height()),
                          QImage::Format_ARGB32_Premultiplied);
    }
    scratch_.fill(Qt::transparent);
    {
        QPainter layer(&scratch_);
        layer.setRenderHints(target.renderHints());
        const QTransform toLayer = toDevice * QTransform::fromTranslate(-device.x(), -device.y());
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
        layer.fillRect(QRect(QPoint(0, 0), device.size()), alpha);
    }
    target.save();
    target.resetTransform();
    target.drawImage(device.topLeft(), scratch_, QRect(QPoint(0, 0), device.size()));
    target.restore();
}

}  // namespace kelvara::app
