/*
 * Builds the settings window once and keeps it for the whole process. setupWindow creates the
 * frame and its content view, sizes and centres it, and turns off delete-on-close so that closing
 * only hides the frame. The appearance preference is observed and applied to the frame's palette.
 * openSettingsHandler hands out a callback bound through lifetime_ that leads to showWindow.
 * Before a hidden window is shown again, it is pulled back onto its screen by MainWindowModel's
 * toolkit-free rule, with both rectangles flipped to y-up against the primary screen's height.
 */
#include "app/shell/MainWindowController.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>

#include "app/model/SettingsManager.h"
#include "app/ui/QtGeometry.h"
#include "app/ui/SeenWatcher.h"
#include "app/ui/WheelNeedsFocus.h"

namespace kelvara::app {

// The watcher is parented to the frame and forwards each seen state to the model. In the
// controller, model_ is declared before window_, so the model is built before the frame and
// destroyed after it.
MainWindowFrame::MainWindowFrame(MainWindowModel& model)
    : model_(model),
      seen_(new ui::SeenWatcher(this, [this](bool seen) { model_.windowVisibilityChanged(seen); })) {}

void MainWindowFrame::showEvent(QShowEvent* event) {
    // Base handling runs first, so the window is already shown when the watcher is told.
    QMainWindow::showEvent(event);
    seen_->shown();
}

void MainWindowFrame::hideEvent(QHideEvent* event) {
    QMainWindow::hideEvent(event);
    seen_->check();
}

MainWindowController::MainWindowController(Executor& main, MainWindowServices services, SettingsPageTable pages,
                                           std::shared_ptr<platform::UserDefaults> defaults)
    : main_(main), services_(services), defaults_(std::move(defaults)) {
    setupWindow(std::move(pages));
    setupNotifications();
    setupAppearanceBindings();
}

// Drops the appearance subscription before any member is destroyed, so no later change can reach a
// half-destroyed controller.
MainWindowController::~MainWindowController() { cancellables_.clear(); }

void MainWindowController::setupWindow(SettingsPageTable pages) {
    ui::WheelNeedsFocus::install();
    const auto start = MainWindowModel::startSection(defaults_.get());
    window_ = std::make_unique<MainWindowFrame>(model_);
    // Parented to the frame, so the frame owns it and content_ stays a plain pointer.
    content_ = new MainContentView(main_, services_, std::move(pages), start, window_.get());
    window_->setCentralWidget(content_);
    window_->setWindowTitle(QString::fromUtf8(MainWindowModel::kTitle));
    window_->resize(static_cast<int>(MainWindowModel::kContentWidth), static_cast<int>(MainWindowModel::kContentHeight));
    window_->setMinimumSize(static_cast<int>(MainWindowModel::kMinimumWidth),
                            static_cast<int>(MainWindowModel::kMinimumHeight));
    // Closing only hides the frame; window_ keeps owning it, and showWindow brings the same window
    // back.
    window_->setAttribute(Qt::WA_DeleteOnClose, false);
    // Centres on the primary screen's available area. For example, an available area spanning
    // 0..1439 by 25..899 puts a 1000×680 frame's top-left corner at (220, 123).
    if (auto* screen = QGuiApplication::primaryScreen()) {
        QRect frame(QPoint(0, 0), window_->size());
        frame.moveCenter(screen->availableGeometry().center());
        window_->move(frame.topLeft());
    }
}

void MainWindowController::setupNotifications() {
    // The window opens on request through openSettingsHandler(); there is
    // nothing to observe until then.
}

void MainWindowController::setupAppearanceBindings() {
    cancellables_.push_back(services_.settingsManager.appearance.observeChanges(
        weakCapture(this, lifetime_, [](MainWindowController& self, const AppearanceMode& mode) {
            self.applyAppearanceMode(mode);
        })));
    // Applies the current value now; the observer covers only later changes.
    applyAppearanceMode(services_.settingsManager.appearance());
}

void MainWindowController::applyAppearanceMode(AppearanceMode mode) {
    // Guards against a call before setupWindow has made the frame.
    if (!window_) return;
    // The content view draws the chosen scheme; the frame follows it.
    auto scheme = MainWindowModel::appearanceFor(mode);
    // A chosen light or dark scheme copies the content view's palette; system mode falls back to
    // the application palette.
    window_->setPalette(scheme ? content_->palette() : QApplication::palette());
}

std::function<void()> MainWindowController::openSettingsHandler() {
    return weakCapture(this, lifetime_, [](MainWindowController& self) { self.showWindow(); });
}

void MainWindowController::clampToSafeAreaIfHidden() {
    auto* screen = window_->screen() ? window_->screen() : QGuiApplication::primaryScreen();
    auto* primary = QGuiApplication::primaryScreen();
    // Without any screen there is nothing to clamp against.
    if (!screen || !primary) return;
    // Both rectangles are flipped against the primary screen's height into the model's y-up space,
    // and the result is flipped back the same way.
    const double primaryHeight = primary->geometry().height();
    const ui::Rect frame = ui::fromQtScreen(window_->frameGeometry(), primaryHeight);
    const ui::Rect visibleFrame = ui::fromQtScreen(screen->availableGeometry(), primaryHeight);
    const ui::Rect clamped = MainWindowModel::clampToSafeAreaIfHidden(window_->isVisible(), frame, visibleFrame);
    // A visible window, or one already inside the visible area, comes back unchanged and is left
    // where it is.
    if (clamped == frame) return;
    const QRect target = ui::toQtScreen(clamped, primaryHeight);
    // The frame includes the title bar; the geometry Qt sets excludes it.
    const QMargins decoration(window_->geometry().left() - window_->frameGeometry().left(),
                              window_->geometry().top() - window_->frameGeometry().top(),
                              window_->frameGeometry().right() - window_->geometry().right(),
                              window_->frameGeometry().bottom() - window_->geometry().bottom());
    // For example, a 28-point title bar gives a top margin of 28, so the client geometry sits 28
    // below the clamped frame's top edge.
    window_->setGeometry(target.marginsRemoved(decoration));
}

void MainWindowController::showWindow() {
    if (!window_) return;
    // Runs while the window is still hidden, the only state in which the model moves it.
    clampToSafeAreaIfHidden();
    // show() alone would leave a minimised window minimised.
    if (window_->isMinimized()) window_->showNormal();
    window_->show();
    window_->raise();
    window_->activateWindow();
}

// A minimised window counts as not visible here, although Qt's isVisible reports true for it.
bool MainWindowController::isWindowVisible() const { return window_ && window_->isVisible() && !window_->isMinimized(); }

}  // namespace kelvara::app
