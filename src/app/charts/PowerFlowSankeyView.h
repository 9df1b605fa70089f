#pragma once
// The power-flow diagram as a widget: a thin drawing of PowerFlowSankeyModel
// that animates between scenes, runs the streak from the model's tick, turns
// clicks on the MacBook and output tiles into the model's actions, and hangs
// the details popup on the output column while the model shows them.
#include <QImage>
#include <QRegion>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

#include "app/charts/PowerFlowLabelLayout.h"
#include "app/charts/PowerFlowSankeyModel.h"
#include "app/charts/PowerFlowScene.h"
#include "app/charts/PowerFlowSweepPainter.h"
#include "app/ui/Animator.h"

namespace kelvara::ui {
class SeenWatcher;
}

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
    // Its labels as drawn now, in row coordinates.
    std::vector<PowerFlowLabel> labels() const { return labels(shownScene()); }
    // Moving from one scene to the next (not the streak).
    bool transitioning() const { return animator_.isRunning(); }
    // How the diagram measures its semibold labels.
    static PowerFlowTextSize measureText(const std::string& text, int pixelSize);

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
    // Seen: shown in a window neither minimised nor unexposed.
    void seenChanged(bool seen);
    void changed(PowerFlowSankeyModel::Change change);
    // The model's scene becomes the target: animated (duration) when the
    // layout moved, relabelled in place when it did not.
    void retarget(std::optional<double> duration);
    void relabel(PowerFlowScene next);
    void animate(double duration);
    std::vector<PowerFlowLabel> labels(const PowerFlowScene& scene) const;
    QRect labelRect(const PowerFlowLabel& label) const;
    void syncDetails();
    double canvasWidth() const;
    // What the streak lights now on the bands and icons, bounded, in widget
    // coordinates.
    QRect litRect() const;
    const PowerFlowTileItem* tileAt(QPointF widgetPoint, const PowerFlowScene& scene) const;
    bool dark() const;
    void paintTracks(QPainter& p, const PowerFlowScene& scene) const;
    // The copies outside clip (widget coordinates) are skipped.
    void paintFlows(QPainter& p, const PowerFlowScene& scene, const QRegion& clip);
    void paintTiles(QPainter& p, const PowerFlowScene& scene, const std::vector<PowerFlowLabel>& labels) const;
    void paintTileCopies(QPainter& p, const PowerFlowScene& scene, const QRegion& clip);
    QImage layer(const std::function<void(QPainter&)>& paint) const;
    // A highlighted copy painted once: what covers `frame` (row coordinates)
    // on the device's pixel grid, and where that starts in the widget.
    struct Copy {
        QImage image;
        QPointF at;
    };
    Copy copy(const QRectF& frame, const std::function<void(QPainter&)>& paint) const;

    Executor& main_;
    PowerFlowSankeyModel model_;
    ui::Animator animator_;
    // What is drawn once settled: the model's scene at its last change,
    // in the geometry last drawn while no edge moved visibly.
    PowerFlowScene target_;
    std::optional<PowerFlowScene> from_;
    double fraction_ = 1;
    std::array<std::string, 7> lastKey_{};
    PowerFlowSweepPainter sweep_;
    // The still layers under and over the moving copies, while settled;
    // rebuilt when the layout changes, patched where a label changes.
    struct Cache {
        QImage under;
        QImage over;
        // The streak only cuts these: one per band, one per tile's icon.
        std::vector<Copy> flows;
        std::vector<Copy> icons;
    };
    std::optional<Cache> cache_;
    QRect lastLit_;
    PowerFlowDetailsPopup* popup_ = nullptr;
    ui::SeenWatcher* seen_ = nullptr;
};

}  // namespace kelvara::app
