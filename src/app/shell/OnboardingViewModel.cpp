/*
 * Turns the onboarding manager's current step and system status, plus the stored settings, into
 * the rows, cards and buttons the onboarding window draws. It also routes each control back: step
 * buttons go to the manager, and preset, launch and Dock choices go to the settings. Steps 0 to 3
 * map to welcome, system check, panel style and completion. The static content and bottomBar
 * overloads take a step number, so they work without a manager. Warning rows and preset cards are
 * rebuilt on every call, so they show the status and settings at that moment.
 */
#include "app/shell/OnboardingViewModel.h"

#include "app/model/SettingsManager.h"

namespace kelvara::app {

OnboardingViewModel::OnboardingViewModel(OnboardingManager& manager, SettingsManager& settings,
                                         std::function<void(bool)> setLaunchAtLogin)
    : manager_(manager), settings_(settings), setLaunchAtLogin_(std::move(setLaunchAtLogin)) {}

// Anything that is not 0, 1 or 2 lands on completion, including negatives: step 5 and step -1 both
// give completion.
OnboardingStepContent OnboardingViewModel::content(int step) {
    switch (step) {
        case 0: return OnboardingStepContent::welcome;
        case 1: return OnboardingStepContent::systemCheck;
        case 2: return OnboardingStepContent::panelStyle;
        default: return OnboardingStepContent::completion;
    }
}

// A function-local static is built on the first call only, so the returned reference stays valid
// for the rest of the program.
const std::vector<OnboardingFeatureRow>& OnboardingViewModel::featureRows() {
    static const std::vector<OnboardingFeatureRow> rows = {
        {"speedometer", "智能充电限制", "设置充电上限，保护电池健康"},
        {"chart.bar", "详细电池数据", "实时监控电池状态与健康度"},
        {"moon.zzz", "睡眠行为控制", "优化睡眠时的充电策略"},
    };
    return rows;
}

bool OnboardingViewModel::hasWarnings() const {
    const auto& s = manager_.systemStatus();
    return s.hasSystemChargeLimit || s.hasOptimizedBatteryCharging;
}

// Rows come in check order, the charge-limit warning (orange) before optimised charging (yellow),
// so they give zero to two rows and agree with hasWarnings.
std::vector<OnboardingWarningRow> OnboardingViewModel::warningRows() const {
    std::vector<OnboardingWarningRow> rows;
    const auto& s = manager_.systemStatus();
    if (s.hasSystemChargeLimit) {
        rows.push_back({"exclamationmark.triangle.fill", "系统充电上限已开启", "请在系统设置中将充电上限设为 100%",
                        OnboardingTint::orange});
    }
    if (s.hasOptimizedBatteryCharging) {
        rows.push_back({"exclamationmark.triangle.fill", "优化电池充电已开启", "建议关闭以获得更精确的充电控制",
                        OnboardingTint::yellow});
    }
    return rows;
}

std::vector<OnboardingPresetCard> OnboardingViewModel::presetCards() const {
    struct Row {
        PopoverStylePreset preset;
        const char* symbol;
        const char* title;
        const char* subtitle;
    };
    static const Row rows[] = {
        {PopoverStylePreset::minimalist, "circle.dashed", "极简主义", "状态、功率流和关键电池数据"},
        {PopoverStylePreset::powerUser, "gauge.open.with.lines.needle.84percent", "高级用户",
         "完整数据、功率流、图表及充电器信息"},
        {PopoverStylePreset::healthFocused, "heart.text.square", "关注健康",
         "电池健康状况、容量、状态及循环次数的追踪"},
    };
    std::vector<OnboardingPresetCard> cards;
    for (const auto& r : rows) {
        // Selection is an exact string match against rawText, so a stored value that names none of
        // the three presets leaves every card unselected.
        cards.push_back({r.preset, r.symbol, r.title, r.subtitle, settings_.popoverStylePreset() == rawText(r.preset)});
    }
    return cards;
}

// Step 0 or below gets skip/next, and step 3 gets previous/complete. Steps 1, 2 and anything above
// 3 get previous/next; for example, step 4 shows "继续".
OnboardingBottomBar OnboardingViewModel::bottomBar(int step) {
    if (step < 1) return {{"跳过", OnboardingAction::skip}, {"继续", OnboardingAction::next}};
    if (step == 3) return {{"上一步", OnboardingAction::previous}, {"开始使用", OnboardingAction::complete}};
    return {{"上一步", OnboardingAction::previous}, {"继续", OnboardingAction::next}};
}

// Each action makes exactly one manager call; keeping the step within range is left to the
// manager.
void OnboardingViewModel::perform(OnboardingAction action) {
    switch (action) {
        case OnboardingAction::skip: manager_.skipOnboarding(); break;
        case OnboardingAction::previous: manager_.previousStep(); break;
        case OnboardingAction::next: manager_.nextStep(); break;
        case OnboardingAction::complete: manager_.completeOnboarding(); break;
    }
}

void OnboardingViewModel::choosePreset(PopoverStylePreset preset) { apply(preset, settings_); }

// The login item is registered or removed before the stored flag changes. Without a callback, only
// the flag is stored.
void OnboardingViewModel::setAutoLaunch(bool on) {
    if (setLaunchAtLogin_) setLaunchAtLogin_(on);
    settings_.autoLaunch = on;
}

void OnboardingViewModel::setShowDockIcon(bool on) { settings_.showDockIcon = on; }

}  // namespace kelvara::app
