#pragma once
// The wide charge bar at the top of the panel: level capsule with the
// percentage, the state glyph, the committed limit as a dashed marker and a
// draggable handle. A thin drawing of BatteryPercentageBarModel.
#include <QWidget>

#include "app/panel/BatteryPercentageBarModel.h"

namespace kelvara::app {

class BatteryPercentageBar final : public QWidget {
    Q_OBJECT
public:
    BatteryPercentageBar(BatteryPercentageBarModel::LimitChange onLimitChange,
                         BatteryPercentageBarModel::LimitPreviewChange onLimitPreviewChange = {},
                         QWidget* parent = nullptr);

    // Repaints only when what the bar shows changed.
    void setInput(BatteryPercentageBarInput input);
    const BatteryPercentageBarModel& model() const { return model_; }
    QSize sizeHint() const override { return QSize(360, int(BatteryPercentageBarModel::kHeight)); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool event(QEvent* event) override;

private:
    // Everything the bar paints that its input decides.
    struct Look {
        double fill = 0;
        ui::Color fillColor;
        std::string percentage;
        std::vector<BatteryPercentageBarModel::GlyphElement> glyph;
        bool sailing = false;
        int limit = 0;
        ui::Rect handle;
        bool operator==(const Look&) const = default;
    };
    Look look() const;
    void refreshAccessibility();
    // The glyph group's and the sailing symbol's rectangles, y-down.
    QRectF glyphGroupRect() const;
    QRectF sailingRect() const;
    double glyphGroupWidth() const;

    BatteryPercentageBarModel model_;
    bool dragging_ = false;
};

}  // namespace kelvara::app
