#include "app/shell/PanelShadow.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <vector>

namespace kelvara::app {

namespace {

// An alpha plane, 0...255 per pixel, row after row.
struct Plane {
    int width = 0;
    int height = 0;
    std::vector<int> values;

    int& at(int x, int y) { return values[std::size_t(y) * width + x]; }
};

// One pass of a running-sum box filter of the given half width, along the
// rows or along the columns.
void boxPass(Plane& plane, int half, bool rows) {
    const int lines = rows ? plane.height : plane.width;
    const int length = rows ? plane.width : plane.height;
    const int window = 2 * half + 1;
    std::vector<int> line(length);
    for (int l = 0; l < lines; ++l) {
        const auto at = [&](int i) -> int& { return rows ? plane.at(i, l) : plane.at(l, i); };
        for (int i = 0; i < length; ++i) line[i] = at(i);
        int sum = 0;
        for (int i = 0; i <= std::min(half, length - 1); ++i) sum += line[i];
        for (int i = 0; i < length; ++i) {
            at(i) = sum / window;
            if (i - half >= 0) sum -= line[i - half];
            if (i + half + 1 < length) sum += line[i + half + 1];
        }
    }
}

// The shape's coverage at the given opacity, blurred: three box passes each
// way come close to a Gaussian of the given deviation.
Plane blurredShape(QSize size, const QPainterPath& shape, double alpha, double sigma) {
    QImage coverage(size, QImage::Format_Alpha8);
    coverage.fill(0);
    QPainter p(&coverage);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(shape, QColor::fromRgbF(0, 0, 0, float(alpha)));
    p.end();

    Plane plane{size.width(), size.height(), std::vector<int>(std::size_t(size.width()) * size.height())};
    for (int y = 0; y < size.height(); ++y) {
        const uchar* row = coverage.constScanLine(y);
        for (int x = 0; x < size.width(); ++x) plane.at(x, y) = row[x];
    }
    const int half = std::max(1, int(std::lround(std::sqrt(4 * sigma * sigma + 1) / 2 - 0.5)));
    for (int pass = 0; pass < 3; ++pass) {
        boxPass(plane, half, true);
        boxPass(plane, half, false);
    }
    return plane;
}

}  // namespace

QMargins PanelShadow::margins() {
    const int reach = int(std::ceil(3 * kBlur));
    return {reach, std::max(0, reach - int(kOffsetY)), reach, reach + int(kOffsetY)};
}

QImage PanelShadow::render(QSize window, const QRect& content, double radius) {
    QImage shadow(window, QImage::Format_ARGB32_Premultiplied);
    shadow.fill(Qt::transparent);
    if (window.isEmpty() || content.isEmpty()) return shadow;
    QPainterPath panel;
    panel.addRoundedRect(QRectF(content), radius, radius);

    Plane wide = blurredShape(window, panel.translated(0, kOffsetY), kAlpha, kBlur);
    Plane edge = blurredShape(window, panel, kEdgeAlpha, kEdgeBlur);
    for (int y = 0; y < window.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(shadow.scanLine(y));
        for (int x = 0; x < window.width(); ++x) {
            // The edge over the wide shadow.
            const int a = wide.at(x, y);
            const int b = edge.at(x, y);
            row[x] = qRgba(0, 0, 0, std::clamp(b + a * (255 - b) / 255, 0, 255));
        }
    }
    // Nothing under the panel: translucent content shows what lies behind it.
    QPainter p(&shadow);
    p.setRenderHint(QPainter::Antialiasing);
    p.setCompositionMode(QPainter::CompositionMode_Clear);
    p.fillPath(panel, Qt::black);
    return shadow;
}

}  // namespace kelvara::app
