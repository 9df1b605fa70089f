#pragma once
// One dashboard history chart: the area and line of a series with its grid
// and optional dashed rule; hovering it inspects the nearest sample. The
// rules are DashboardChartPlot's; this widget tracks the pointer, runs the
// 0.18 s change between the compact and inspecting layouts, and paints.
#include <QWidget>
#include <optional>

#include <date/tz.h>

#include "app/charts/DashboardChartPlot.h"
#include "app/ui/Animator.h"
#include "app/ui/Color.h"
#include "app/ui/ReduceMotionSource.h"

namespace kelvara::app {

class DashboardAreaChart final : public QWidget {
public:
    // reduceMotion may be null (motion allowed); zone names the times.
    DashboardAreaChart(Executor& main, const ui::ReduceMotionSource* reduceMotion, const date::time_zone& zone,
                       QWidget* parent = nullptr);

    void setSeries(DashboardChartSeries series, ui::Color color, std::optional<double> dashedLine);
    // The pointer, in the chart's coordinates; nullopt: the pointer left.
    void setPointer(std::optional<ChartPoint> pointer);
    const std::optional<ChartPoint>& pointer() const { return pointer_; }
    // 0 compact, 1 inspecting; in between while the layout changes.
    double inspectProgress() const { return progress_; }
    DashboardChartPlot plotModel() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void animateTo(bool inspecting);

    const ui::ReduceMotionSource* reduceMotion_;
    const date::time_zone& zone_;
    DashboardChartSeries series_;
    ui::Color color_;
    std::optional<double> dashedLine_;
    std::optional<ChartPoint> pointer_;
    bool inspecting_ = false;
    double progress_ = 0;
    double from_ = 0;
    ui::Animator animator_;
};

}  // namespace kelvara::app
