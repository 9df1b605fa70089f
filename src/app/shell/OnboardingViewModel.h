#pragma once
// Everything the onboarding window shows and does, without a display: the
// step's content, the system-check warnings, the preset cards, the bottom
// bar, and what each control calls.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "app/model/PopoverStylePreset.h"
#include "app/shell/OnboardingManager.h"
#include "app/ui/Color.h"

namespace kelvara::app {

class SettingsManager;

enum class OnboardingStepContent { welcome, systemCheck, panelStyle, completion };
enum class OnboardingAction { skip, previous, next, complete };
// Tints by role; the view maps them to the system's colours.
enum class OnboardingTint { accent, green, orange, yellow, secondary };

struct OnboardingFeatureRow {
    const char* symbol;
    const char* title;
    const char* description;
};

struct OnboardingWarningRow {
    const char* symbol;
    const char* title;
    const char* description;
    OnboardingTint tint;
    bool operator==(const OnboardingWarningRow&) const = default;
};

struct OnboardingPresetCard {
    PopoverStylePreset preset;
    const char* symbol;
    const char* title;
    const char* subtitle;
    bool selected;
};

struct OnboardingButton {
    std::string_view title;
    OnboardingAction action;
    bool operator==(const OnboardingButton&) const = default;
};

struct OnboardingBottomBar {
    OnboardingButton left;
    OnboardingButton right;
};

class OnboardingViewModel {
public:
    static constexpr double kWidth = 500;
    static constexpr double kHeight = 450;

    // setLaunchAtLogin: registers or removes the login item, as the general
    // page's switch does; empty: nothing registers.
    OnboardingViewModel(OnboardingManager& manager, SettingsManager& settings,
                        std::function<void(bool)> setLaunchAtLogin = {});

    static OnboardingStepContent content(int step);
    OnboardingStepContent content() const { return content(manager_.currentStep()); }
    static const std::vector<OnboardingFeatureRow>& featureRows();

    // Only the system's charge limit and optimised charging warn.
    bool hasWarnings() const;
    std::vector<OnboardingWarningRow> warningRows() const;
    OnboardingTint checkSymbolTint() const { return hasWarnings() ? OnboardingTint::orange : OnboardingTint::green; }

    // Selected when the stored preset is exactly the card's raw value.
    std::vector<OnboardingPresetCard> presetCards() const;
    static OnboardingBottomBar bottomBar(int step);
    OnboardingBottomBar bottomBar() const { return bottomBar(manager_.currentStep()); }

    void perform(OnboardingAction action);
    void choosePreset(PopoverStylePreset preset);
    void recheck() { manager_.checkSystemSettings(); }
    void openBatterySettings() { manager_.openBatterySettings(); }
    void setAutoLaunch(bool on);
    void setShowDockIcon(bool on);

    OnboardingManager& manager() { return manager_; }
    SettingsManager& settings() { return settings_; }

private:
    OnboardingManager& manager_;
    SettingsManager& settings_;
    std::function<void(bool)> setLaunchAtLogin_;
};

}  // namespace kelvara::app
