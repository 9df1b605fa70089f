/*
 * Holds the settings window's chosen section and lock. It mirrors three preferences through
 * subscriptions and emits changed for each change it accepts.
 */
#include "app/shell/MainContentModel.h"

#include "app/shell/MainWindowModel.h"

namespace kelvara::app {

MainContentModel::MainContentModel(SettingsManager& settings, SidebarSection startSection)
    : selected_(startSection),
      sleepDisabled_(settings.completelyDisableSleep()),
      lockWanted_(settings.lockSettingsWhileSleepDisabled()),
      appearance_(settings.appearance()) {
    // Every assignment is announced, changed or not; only a real switch of
    // sleep ends an unlock.
    subscriptions_.push_back(settings.completelyDisableSleep.observeChanges([this](const bool& value) {
        // An assignment of the same value is ignored, so it cannot clear an unlock.
        if (value == sleepDisabled_) return;
        sleepDisabled_ = value;
        unlockedThisSession_ = false;
        notify();
    }));
    subscriptions_.push_back(settings.lockSettingsWhileSleepDisabled.observeChanges([this](const bool& value) {
        lockWanted_ = value;
        notify();
    }));
    subscriptions_.push_back(settings.appearance.observeChanges([this](const AppearanceMode& value) {
        appearance_ = value;
        notify();
    }));
}

void MainContentModel::select(SidebarSection section) {
    // While locked, sidebar clicks are ignored.
    if (settingsLocked() || section == selected_) return;
    selected_ = section;
    notify();
}

// For example, with the lock wanted and sleep disabled, settings stay locked until unlock().
// Switching sleep off and on again resets unlockedThisSession_ and locks them again.
bool MainContentModel::settingsLocked() const { return lockWanted_ && sleepDisabled_ && !unlockedThisSession_; }

void MainContentModel::unlock() {
    if (unlockedThisSession_) return;
    unlockedThisSession_ = true;
    notify();
}

std::optional<ui::Appearance> MainContentModel::preferredColorScheme() const {
    return MainWindowModel::appearanceFor(appearance_);
}

}  // namespace kelvara::app
