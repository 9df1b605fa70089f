#pragma once
// A dashboard card: its surface (the dashboard chrome, or the plainer
// figures-table look) and the hover lift. A hovered card is drawn
// scaled about its centre with a soft shadow, by a graphics effect that
// may paint past the card's edges and is off while the card rests, and
// raised above its neighbours. The
// lift springs between its states through the shared animator; with
// reduce motion it jumps.
#include <QPixmap>
#include <QVBoxLayout>
#include <QWidget>

#include "app/charts/DashboardCardsModel.h"
#include "app/charts/DashboardHoverLiftEffect.h"
#include "app/ui/Animator.h"
#include "app/ui/ReduceMotionSource.h"

namespace kelvara::app {

class DashboardCard : public QWidget {
public:
    enum class Surface { card, specTable };

    DashboardCard(Executor& main, const ui::ReduceMotionSource* reduceMotion, double liftScale, Surface surface,
                  QWidget* parent = nullptr);

    QVBoxLayout* content() const { return content_; }
    bool hovering() const { return hovering_; }
    void setHovering(bool hovering);
    // The lift as drawn now (part way through the spring).
    const DashboardHoverLift& shownLift() const { return effect_->lift(); }
    // Drawn through the lift's effect (lifted or on the way).
    bool drawnLifted() const { return effect_->isEnabled(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    bool dark() const;
    // The surface is the same every frame; painted once per size and
    // palette, so a small update inside the card copies only its pixels.
    void paintSurface(QPainter& p) const;
    QPixmap surfaceCache_;
    std::size_t surfaceCacheKey_ = 0;

    const ui::ReduceMotionSource* reduceMotion_;
    double liftScale_;
    Surface surface_;
    QVBoxLayout* content_;
    DashboardHoverLiftEffect* effect_;
    ui::Animator animator_;
    bool hovering_ = false;
};

}  // namespace kelvara::app
