/*
 * Owns the onboarding window: a top-level QWidget holding an OnboardingView over a model built
 * from the given manager, settings and launch callback. The window survives closing, so show and
 * hide can be called repeatedly for the controller's whole life. show places the window in the
 * primary screen's visible frame, then shows, raises and activates it.
 */
#include "app/shell/OnboardingWindowController.h"

#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>

#include "app/shell/MainWindowModel.h"
#include "app/shell/ScreenFrames.h"
#include "app/ui/QtGeometry.h"

namespace kelvara::app {

OnboardingWindowController::OnboardingWindowController(Executor& main, OnboardingManager& manager,
                                                       SettingsManager& settings,
                                                       std::function<void(bool)> setLaunchAtLogin)
    : model_(manager, settings, std::move(setLaunchAtLogin)) {
    // CustomizeWindowHint limits the decorations to those listed: a title and a close button, with
    // no minimise or maximise.
    window_ = std::make_unique<QWidget>(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                                     Qt::WindowCloseButtonHint);
    window_->setWindowTitle(QString::fromUtf8(kTitle));
    window_->setAttribute(Qt::WA_DeleteOnClose, false);
    auto* layout = new QVBoxLayout(window_.get());
    layout->setContentsMargins(0, 0, 0, 0);
    // The view is parented to window_, so Qt deletes it with the window. model_ is declared first,
    // so it is destroyed last and outlives the view that refers to it.
    view_ = new OnboardingView(main, model_, window_.get());
    layout->addWidget(view_);
    // The model's 500 × 450 doubles are truncated to whole pixels for a size the user cannot
    // change.
    window_->setFixedSize(static_cast<int>(OnboardingViewModel::kWidth), static_cast<int>(OnboardingViewModel::kHeight));
}

OnboardingWindowController::~OnboardingWindowController() = default;

void OnboardingWindowController::show() {
    // Without a primary screen, positioning is skipped and the window appears wherever Qt puts it.
    const auto visible = ScreenFrames::mainVisibleFrame();
    const double primaryHeight = ScreenFrames::primaryScreenHeight();
    if (visible) {
        // Centred in the visible frame, then fitted into it while hidden.
        ui::Rect frame = ui::fromQtScreen(window_->frameGeometry(), primaryHeight);
        // The frame geometry includes decorations, so the whole window is centred. For example, a
        // visible frame with midX 720 and a frame width of 500 gives x = 470.
        frame.x = visible->midX() - frame.width / 2;
        frame.y = visible->midY() - frame.height / 2;
        frame = MainWindowModel::clampToSafeAreaIfHidden(window_->isVisible(), frame, visible);
        window_->move(ui::toQtScreen(frame, primaryHeight).topLeft());
    }
    window_->show();
    window_->raise();
    window_->activateWindow();
}

void OnboardingWindowController::hide() { window_->hide(); }

bool OnboardingWindowController::isWindowVisible() const { return window_->isVisible(); }

}  // namespace kelvara::app
