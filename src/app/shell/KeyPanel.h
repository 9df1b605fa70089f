#pragma once
// The panel window: frameless, topmost, shown without activating the
// application. Where the windowing system composites, it is translucent: the
// content draws its own antialiased rounded shape and the window draws a soft
// shadow around it in a transparent margin. Elsewhere the rounded shape is a
// mask and there is no shadow.
#include <QImage>
#include <QPointer>
#include <QPropertyAnimation>
#include <QWidget>

#include "app/shell/PanelWindow.h"

namespace kelvara::app {

class KeyPanel final : public QWidget, public PanelWindow {
    Q_OBJECT
public:
    // The pop-up-menu level: above ordinary windows.
    static constexpr int kLevel = 101;

    explicit KeyPanel(QWidget* parent = nullptr);

    // Installs the content: inside the glass host when glass is available
    // (and then without shadow), else clipped to 28 pt corners with shadow.
    void installContent(QWidget* content, bool glassAvailable);
    QWidget* installedContent() const { return installed_; }
    bool hasShadow() const { return shadow_; }
    // Translucent with its shadow drawn where the windowing system blends
    // windows (composited), else masked to its rounded shape. Asked of the
    // system at creation and at every show; the panel's frame stays put.
    void followCompositing(bool composited);
    bool composited() const { return composited_; }
    // Where the content sits in the window: inside the shadow's margin.
    QRect contentRect() const { return rect().marginsRemoved(margins_); }

    // The frame and the content size are the panel's, without the shadow.
    ui::Rect frame() const override;
    void setFrame(const ui::Rect& frame) override;
    void setContentSize(ui::Size size) override;
    bool isVisible() const override { return QWidget::isVisible(); }
    void setAlpha(double alpha) override;
    void animateAlpha(double target, double duration) override;
    void makeKeyAndOrderFront() override;
    void orderOut() override;
    int level() const override { return kLevel; }
    const void* identity() const override;

    static double primaryScreenHeight();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void updateMask();

    QPointer<QWidget> installed_;
    QPropertyAnimation fade_;
    bool shadow_ = true;
    bool composited_ = false;
    QMargins margins_;
    QImage shadowImage_;
};

}  // namespace kelvara::app
