#pragma once
// The onboarding window: titled and closable only, 500 × 450, never
// destroyed; closing it only hides it (the walk is not finished by that).
#include <QWidget>
#include <memory>

#include "app/shell/OnboardingView.h"
#include "app/shell/OnboardingViewModel.h"

namespace kelvara::app {

class OnboardingWindowController {
public:
    static constexpr const char* kTitle = "Kelvara";

    OnboardingWindowController(Executor& main, OnboardingManager& manager, SettingsManager& settings,
                               std::function<void(bool)> setLaunchAtLogin = {});
    ~OnboardingWindowController();

    // Centres the window, fits it onto its screen, shows it in front and
    // activates the application.
    void show();
    void hide();
    bool isWindowVisible() const;

    QWidget* window() const { return window_.get(); }
    OnboardingView* view() const { return view_; }
    OnboardingViewModel& model() { return model_; }

private:
    OnboardingViewModel model_;
    std::unique_ptr<QWidget> window_;
    OnboardingView* view_ = nullptr;
};

}  // namespace kelvara::app
