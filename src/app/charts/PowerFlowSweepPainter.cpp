#include "app/charts/PowerFlowSweepPainter.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace kelvara::app {

namespace {

// The stops' alpha at t along the gradient, padded past its ends.
double alphaAt(const std::array<PowerFlowSweepMask::Stop, 5>& stops, double t) {
    if (t <= stops.front().location) return stops.front().alpha;
    for (std::size_t i = 1; i < stops.size(); ++i) {
        const auto& a = stops[i - 1];
        const auto& b = stops[i];
        if (t > b.location) continue;
        if (b.location <= a.location) return b.alpha;
        return a.alpha + (b.alpha - a.alpha) * (t - a.location) / (b.location - a.location);
    }
    return stops.back().alpha;
}

// A premultiplied channel scaled by alpha/255, rounded as Qt rounds.
uchar scaled(uchar channel, uchar alpha) {
    const unsigned t = unsigned(channel) * alpha;
    return uchar((t + (t >> 8) + 0x80) >> 8);
}

// Scales each byte of a row by the alpha beside it, sixteen a step, which
// the compiler does at once; the two never overlap.
void scaleRow(uchar* __restrict row, const uchar* __restrict alphas, int count) {
    int i = 0;
    for (; i + 16 <= count; i += 16) {
        for (int k = 0; k < 16; ++k) row[i + k] = scaled(row[i + k], alphas[i + k]);
    }
    for (; i < count; ++i) row[i] = scaled(row[i], alphas[i]);
}

}  // namespace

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
    // Rows are reached through one pointer: scanLine() checks for sharing each call.
    uchar* const bits = scratch_.bits();
    const qsizetype stride = scratch_.bytesPerLine();
    for (int y = 0; y < pixels.height(); ++y) std::memset(bits + y * stride, 0, std::size_t(pixels.width()) * 4);
    const QTransform toLayer =
        world * QTransform::fromScale(ratio, ratio) * QTransform::fromTranslate(-pixelsArea.x(), -pixelsArea.y());
    {
        QPainter layer(&scratch_);
        layer.setRenderHints(target.renderHints());
        layer.setTransform(toLayer);
        paintCopy(layer);
    }
    // The mask only varies along x, so each column is scaled by its alpha
    // here: a gradient fill (or any blend but a plain one) this tall would
    // hand its rows to Qt's thread pool on every frame.
    const double from = toLayer.map(QPointF(left, 0)).x();
    const double to = toLayer.map(QPointF(left + frame.width, 0)).x();
    // One alpha per channel byte, all four channels of a pixel alike.
    const int rowBytes = pixels.width() * 4;
    columns_.resize(std::size_t(rowBytes));
    for (int x = 0; x < pixels.width(); ++x) {
        const double t = (x + 0.5 - from) / (to - from);
        const auto alpha = uchar(std::lround(std::clamp(alphaAt(stops, t), 0.0, 1.0) * 255));
        std::fill_n(columns_.begin() + 4 * x, 4, alpha);
    }
    for (int y = 0; y < pixels.height(); ++y) scaleRow(bits + y * stride, columns_.data(), rowBytes);
    target.save();
    target.setWorldTransform(QTransform::fromScale(1 / ratio, 1 / ratio));
    target.drawImage(pixelsArea.topLeft(), scratch_, QRect(QPoint(0, 0), pixels));
    target.restore();
}

}  // namespace kelvara::app
