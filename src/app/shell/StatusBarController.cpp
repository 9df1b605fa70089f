/*
 * Wires the Qt side of the status item (the strip, the panel window, its monitors and the hosted
 * content) into StatusBarModel, which holds the rules. The constructor builds the panel context,
 * has the factory build the content, installs it, wraps panel and content in Host, and only then
 * creates the model over pointers to all of them. The hooks reach the model with Qt defaults
 * filled in. An application-wide event filter watches the content for a held press and posts a
 * delayed task on the main executor.
 */
#include "app/shell/StatusBarController.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLayout>
#include <QMouseEvent>
#include <QScreen>
#include <cmath>

#include "app/charge/ChargeService.h"
#include "app/model/BatteryService.h"
#include "app/shell/MenuBarIconRenderer.h"
#include "app/shell/StatusItemQtImage.h"

namespace kelvara::app {

// Holds references to the controller's panel and to its QPointer, so it sees the content become
// null once the widget is destroyed. It must not outlive the controller.
class StatusBarController::Host final : public StatusBarContentHost {
public:
    Host(KeyPanel& panel, QPointer<QWidget>& content) : panel_(panel), content_(content) {}

    std::optional<ui::Size> fittingSize(ui::Size proposal) override {
        if (!content_) return std::nullopt;
        // The hint is clamped between the minimum and maximum sizes. With a hint of 0×200 and a
        // proposal 320 wide, the width becomes 320, and the height is heightForWidth(320) or else
        // 200.
        const QSize hint = content_->sizeHint().expandedTo(content_->minimumSize()).boundedTo(content_->maximumSize());
        const int width = hint.width() > 0 ? hint.width() : int(proposal.width);
        const int height = content_->hasHeightForWidth() ? content_->heightForWidth(width) : hint.height();
        // A height of zero or less counts as unmeasurable.
        if (height <= 0) return std::nullopt;
        return ui::Size{double(width), double(height)};
    }
    void layoutIfNeeded() override {
        // activate applies any pending layout now instead of at the next event-loop pass.
        if (content_ && content_->layout()) content_->layout()->activate();
    }
    void makeKeyWindow() override { panel_.activateWindow(); }

private:
    KeyPanel& panel_;
    QPointer<QWidget>& content_;
};

namespace {

// Fills only the hooks left empty, keeping any the caller set.
StatusBarHooks withQtDefaults(StatusBarHooks hooks) {
    if (!hooks.renderIcon) {
        hooks.renderIcon = [](double percentage, const MenuBarIconFlags& f) -> StatusItemImagePtr {
            // Drawn at the screen's own resolution: the strip shows it unscaled.
            const QScreen* screen = QGuiApplication::primaryScreen();
            // Uses the primary screen's device pixel ratio, or 1 when there is no screen.
            const int scale = MenuBarIconRenderer::pixelsPerPoint(screen ? screen->devicePixelRatio() : 1);
            return std::make_shared<StatusItemQtImage>(
                MenuBarIconRenderer::image(MenuBarIconRenderer::Style::glyph, percentage, f.isCharging,
                                           f.isPluggedIdle, f.isLowPower, f.isDischarging, f.showsPercentage, scale));
        };
    }
    // The default terminate ends the Qt event loop.
    if (!hooks.terminate) hooks.terminate = [] { QCoreApplication::quit(); };
    return hooks;
}

// Overwrites these five hooks with the services' versions whatever the caller gave. renderIcon,
// terminate and the rest stay as passed.
StatusBarOptions overServices(BatteryService& battery, ChargeService& charge, StatusBarOptions options) {
    const StatusBarHooks services = StatusBarHooks::over(battery, charge);
    auto& h = options.hooks;
    h.beginPresentationTransition = services.beginPresentationTransition;
    h.endPresentationTransition = services.endPresentationTransition;
    h.setPanelOpen = services.setPanelOpen;
    h.enableCharging = services.enableCharging;
    h.disableCharging = services.disableCharging;
    return options;
}

// Uses the anchor's screen, or else the primary one. The available geometry excludes the system's
// reserved areas. Returns none when no screen exists.
std::optional<double> visibleHeight(const QWidget& anchor) {
    QScreen* screen = anchor.screen();
    if (!screen) screen = QGuiApplication::primaryScreen();
    if (!screen) return std::nullopt;
    return screen->availableGeometry().height();
}

}  // namespace

StatusBarController::StatusBarController(Executor& main, BatteryService& battery, ChargeService& charge,
                                         SettingsManager& settings, StatusBarOptions options)
    : StatusBarController(main, battery.status, charge.chargeMode, settings,
                          overServices(battery, charge, std::move(options))) {}

StatusBarController::StatusBarController(Executor& main, Published<BatteryStatus>& status,
                                         Published<ChargeMode>& chargeMode, SettingsManager& settings,
                                         StatusBarOptions options)
    : main_(main), monitors_(panelWindow_, KeyPanel::kLevel) {
    StatusBarPanelContext context;
    context.maximumHeight = StatusBarModel::maximumContentHeight(visibleHeight(strip_));
    // These callbacks test model_ because it is created last. A callback fired while the factory
    // builds the content finds it null.
    context.onOpenSettings = weakCapture(this, lifetime_, [](StatusBarController& self) {
        if (self.model_) self.model_->openSettingsFromPanel();
    });
    context.onQuit = weakCapture(this, lifetime_, [](StatusBarController& self) {
        if (self.model_) self.model_->quitFromPanel();
    });
    context.onContentSizeChange = weakCapture(this, lifetime_, [](StatusBarController& self) {
        if (self.model_) self.model_->contentSizeDidChange();
    });
    // options.contentFactory must be set; it is called unconditionally.
    content_ = options.contentFactory(context);
    panelWindow_.installContent(content_, options.glassAvailable);
    // Made after installContent so it wraps the installed content.
    host_ = std::make_unique<Host>(panelWindow_, content_);

    strip_.onClick = weakCapture(this, lifetime_, [](StatusBarController& self, StatusItemClick click) {
        // model_ is set before strip_.show() below.
        self.model_->togglePopover(click);
    });
    // The model gets raw pointers to members, which is why the destructor resets it first.
    model_ = std::make_unique<StatusBarModel>(main, status, chargeMode, settings,
                                              StatusBarViews{&strip_, &panelWindow_, &monitors_, host_.get()},
                                              withQtDefaults(std::move(options.hooks)), std::move(options.debug));
    // Filters the whole application, because presses on any child of the content must reach
    // eventFilter.
    qApp->installEventFilter(this);
    strip_.show();
}

StatusBarController::~StatusBarController() {
    qApp->removeEventFilter(this);
    cancelLongPress();
    // The model goes explicitly before any other member, while the views it points to still exist.
    model_.reset();
}

// Cancels a pending long press, if there is one, and clears the id. Calling it with nothing
// pending is harmless.
void StatusBarController::cancelLongPress() {
    if (longPress_) main_.cancel(*longPress_);
    longPress_.reset();
}

// The press recogniser on the hosted content: a left press held still for
// half a second; the events themselves pass on undelayed.
bool StatusBarController::eventFilter(QObject* watched, QEvent* event) {
    auto* widget = qobject_cast<QWidget*>(watched);
    // Only events for the content or its descendants count. Every event is passed on, since the
    // function always returns false.
    if (!content_ || !widget || (widget != content_ && !content_->isAncestorOf(widget))) return false;
    switch (event->type()) {
        case QEvent::MouseButtonPress: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() != Qt::LeftButton) break;
            // A new press replaces any pending one.
            cancelLongPress();
            pressAt_ = mouse->globalPosition();
            longPress_ = main_.postAfter(seconds(kLongPressDuration),
                                         weakCapture(this, lifetime_, [](StatusBarController& self) {
                                             // The id is cleared first, so a later release does
                                             // not cancel a task that has already run.
                                             self.longPress_.reset();
                                             if (!self.content_) return;
                                             // The stored global point is mapped into the
                                             // content's coordinates when the task fires, not at
                                             // the press.
                                             const QPointF local = self.content_->mapFromGlobal(self.pressAt_);
                                             self.model_->popoverPressFired({local.x(), local.y()});
                                         }));
            break;
        }
        case QEvent::MouseMove: {
            const QPointF d = static_cast<QMouseEvent*>(event)->globalPosition() - pressAt_;
            // Only a pending press is cancelled, once the pointer is more than 10 from where it
            // went down. A move of (6, 8) is exactly 10 and keeps the press; (7, 8) is about 10.6
            // and cancels it.
            if (longPress_ && std::hypot(d.x(), d.y()) > kLongPressMovement) cancelLongPress();
            break;
        }
        case QEvent::MouseButtonRelease:
            cancelLongPress();
            break;
        default:
            break;
    }
    return false;
}

}  // namespace kelvara::app
