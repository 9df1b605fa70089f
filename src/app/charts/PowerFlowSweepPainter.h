#pragma once
// Paints a highlighted copy of one element through its sweep mask: the copy
// goes into a scratch layer, the mask's gradient scales its alpha there
// column by column, and the layer is drawn over the target. Without a mask
// (no diagram around the element) the copy is painted as it is.
#include <QImage>
#include <QPainter>
#include <functional>
#include <optional>
#include <vector>

#include "app/charts/PowerFlowSweepMask.h"

namespace kelvara::app {

class PowerFlowSweepPainter {
public:
    // element: the element's frame in the painter's coordinates; the mask's
    // own coordinates start at its left edge. paint draws the copy in the
    // painter's coordinates.
    void paint(QPainter& target, const QRectF& element, const std::optional<PowerFlowSweepMask>& mask,
               MonoTime now, const std::function<void(QPainter&)>& paint);

private:
    QImage scratch_;
    std::vector<uchar> columns_;
};

}  // namespace kelvara::app
