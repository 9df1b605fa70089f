#pragma once
// The power-flow diagram as a widget: a thin drawing of PowerFlowSankeyModel
// that animates between scenes, runs the streak from the model's tick, turns
// clicks on the MacBook and output tiles into the model's actions, and hangs
// the details popup on the output column while the model shows them.
#include <QImage>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

#include "app/charts/PowerFlowSankeyModel.h"
#include "app/charts/PowerFlowScene.h"
#include "app/charts/PowerFlowSweepPainter.h"
#include "app/ui/Animator.h"

namespace kelvara::app {

class PowerFlowDetailsPopup;

class PowerFlowSankeyView final : public QWidget {
    Q_OBJECT
public:
    static constexpr double kPadding = 4;
    // Room under the canvas for the notice, which hangs 10 below it.
    static constexpr double kNoticeRoom = 10;

    explicit PowerFlowSankeyView(Executor& main, PowerFlowGeometry geometry = {}, QWidget* parent = nullptr);
    ~PowerFlowSankeyView() override;

    void setDisplay(const PowerDisplayState& display);
    void setReduceMotion(bool on);

    PowerFlowSankeyModel& model() { return model_; }
    // The scene as drawn now (part way through an animation).
    PowerFlowScene shownScene() const;
    // The open details popup, or null.
    PowerFlowDetailsPopup* detailsPopup() const { return popup_; }
    // Where a tile sits in widget coordinates (for clicks from tests).
    std::optional<QRectF> tileRect(const std::string& id) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool event(QEvent* event) override;

private:
    void changed(PowerFlowSankeyModel::Change change);
    void animate(double duration);
    void syncDetails();
    double canvasWidth() const;
    // Where the streak lights the diagram now, in widget coordinates.
    QRectF litColumns() const;
    const PowerFlowTileItem* tileAt(QPointF widgetPoint, const PowerFlowScene& scene) const;
    bool dark() const;
    void paintTracks(QPainter& p, const PowerFlowScene& scene) const;
    void paintFlows(QPainter& p, const PowerFlowScene& scene);
    void paintTiles(QPainter& p, const PowerFlowScene& scene) const;
    void paintTileCopies(QPainter& p, const PowerFlowScene& scene);
    QImage layer(const std::function<void(QPainter&)>& paint) const;

    Executor& main_;
    PowerFlowSankeyModel model_;
    ui::Animator animator_;
    // The scene the model gave at its last change: where an animation starts.
    PowerFlowScene lastTarget_;
    std::optional<PowerFlowScene> from_;
    double fraction_ = 1;
    std::array<double, 7> lastKey_{};
    PowerFlowSweepPainter sweep_;
    // The still layers under and over the moving copies, while settled.
    struct Cache {
        QImage under;
        QImage over;
    };
    std::optional<Cache> cache_;
    QRectF lastLit_;
    PowerFlowDetailsPopup* popup_ = nullptr;
};

}  // namespace kelvara::app
