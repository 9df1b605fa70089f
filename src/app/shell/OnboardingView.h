#pragma once
// The onboarding window's content: a thin drawing of OnboardingViewModel,
// 500 × 450, rebuilt whenever the walk's state or a preference it shows
// changes.
#include <QWidget>
#include <vector>

#include "app/shell/OnboardingViewModel.h"
#include "base/Executor.h"
#include "base/Lifetime.h"
#include "base/Signal.h"

class QVBoxLayout;

namespace kelvara::app {

class OnboardingView final : public QWidget {
public:
    OnboardingView(Executor& main, OnboardingViewModel& model, QWidget* parent = nullptr);

    OnboardingViewModel& model() { return model_; }
    // Draws the current state now (also what a change schedules).
    void refresh();

private:
    void scheduleRefresh();
    QWidget* buildIndicator();
    QWidget* buildContent();
    QWidget* buildWelcome();
    QWidget* buildSystemCheck();
    QWidget* buildPanelStyle();
    QWidget* buildCompletion();
    QWidget* buildBottomBar();

    Executor& main_;
    OnboardingViewModel& model_;
    QVBoxLayout* layout_ = nullptr;
    QWidget* page_ = nullptr;
    bool refreshPending_ = false;
    std::vector<Subscription> subscriptions_;
    Lifetime lifetime_;
};

}  // namespace kelvara::app
