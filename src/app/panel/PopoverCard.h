#pragma once
// A widget card of the panel: the widget's body on a rounded, lightly
// filled rectangle with room for its edge shadow. In edit mode it carries
// the minus button at its top-left corner, and while it is the dragged card
// it fades to 0.45 and shrinks to 0.98 about its centre over 0.12 s.
// Qt stand-ins: the fade and the shrink are one graphics effect that paints
// the card smaller (Qt Widgets have no view transform); continuous corners
// are drawn as plain rounded ones.
#include <QAbstractButton>
#include <QPointer>
#include <QWidget>
#include <functional>

#include "app/ui/Animator.h"

namespace kelvara::app {

class CardDragEffect;

// The red minus on a white disc, 8 pt above the card's corner.
class CardMinusButton final : public QAbstractButton {
    Q_OBJECT
public:
    explicit CardMinusButton(QWidget* parent);
    QSize sizeHint() const override { return QSize(16, 16); }

protected:
    void paintEvent(QPaintEvent* event) override;
};

class PopoverCard final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kShadowReserve = 4;
    static constexpr int kMinusLift = 8;

    PopoverCard(QWidget* body, Executor& main, QWidget* parent);
    ~PopoverCard() override;

    // Edit mode: the minus button with its tooltip and action, and no
    // long-press tooltip.
    void setEditMode(bool editing, const QString& minusTooltip, std::function<void()> onMinus);
    // Animates towards the dragged look or back; with reduce motion it
    // jumps there.
    void setDragged(bool dragged, bool reduceMotion = false);
    CardMinusButton* minusButton() const { return minus_; }
    // 0: normal, 1: fully the dragged look.
    double dragProgress() const;
    // On the system's glass surface the card is a thin material instead of
    // a light or dark fill.
    void setGlass(bool glass);

protected:
    void paintEvent(QPaintEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void placeMinus();

    ui::Animator animator_;
    CardDragEffect* effect_ = nullptr;
    QPointer<CardMinusButton> minus_;  // a sibling, so it may stand above the card
    std::function<void()> onMinus_;
    bool editing_ = false;
    bool dragged_ = false;
    bool glass_ = false;
};

}  // namespace kelvara::app
