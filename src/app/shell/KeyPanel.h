#pragma once
// The panel window: frameless, topmost, shown without activating the
// application, translucent so the content draws its own rounded shape.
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

private:
    QPointer<QWidget> installed_;
    QPropertyAnimation fade_;
    bool shadow_ = true;
    bool clipCorners_ = false;
};

}  // namespace kelvara::app
