/*
 * Backs the console's onboarding, update, login-item, flip-dock and graph commands, reading state
 * from the delegate's services and formatting it as text to print. shellCommand dispatches on the
 * command word; the switch commands share a check for "on" or "off", and anything unmatched
 * returns nothing so other handlers may try it. The update command answers at once and prints its
 * result later from the check's completion callback.
 */
#include "app/entry/ConsoleShellCommands.h"

#include <cstdio>

#include "app/model/PopoverStylePreset.h"
#include "base/Format.h"
#include "base/MarkupText.h"

namespace kelvara::app {

std::string onboardingState(AppDelegate& delegate) {
    auto& onboarding = delegate.onboardingManager();
    if (!onboarding.showOnboarding()) return "";
    // The step index counts from zero, so step 0 prints as step 1 of kTotalSteps.
    return format("引导 第 %d/%d 步", onboarding.currentStep() + 1, OnboardingManager::kTotalSteps);
}

std::string onboardingPreset(AppDelegate& delegate, const std::string& name) {
    auto preset = fromRawText<PopoverStylePreset>(name);
    if (!preset) return "onboarding preset minimalist|powerUser|healthFocused";
    apply(*preset, delegate.settings());
    return "已套用 " + name;
}

std::string updateState(const UpdateChecker& checker) {
    // An error wins over any result; with neither an error nor a latest version, no check has
    // returned yet.
    if (const auto& error = checker.error()) return *error;
    if (!checker.latestVersion()) return "尚未检查更新";
    std::string out = checker.updateAvailable()
                          ? "发现新版本 " + *checker.latestVersion() + "（当前 " + checker.currentVersion() + "）"
                          : "已是最新版本（" + checker.currentVersion() + "）";
    // Release notes are markup, reduced to plain text and printed under the version line only when
    // not empty.
    if (const auto& notes = checker.releaseNotes(); notes && !notes->empty()) out += "\n" + plainTextOfMarkup(*notes);
    return out;
}

std::string loginItemState(const LaunchAtLoginService& service) {
    const auto& status = service.status();
    switch (status.kind) {
        case LaunchAtLoginStatus::Kind::enabled: return "登录时启动：已开启";
        case LaunchAtLoginStatus::Kind::disabled: return "登录时启动：已关闭";
        case LaunchAtLoginStatus::Kind::error: return "登录时启动：" + status.message;
        // unknown breaks out to the fallback below, which also answers any value the switch does
        // not list.
        case LaunchAtLoginStatus::Kind::unknown: break;
    }
    return "登录时启动：未知";
}

std::optional<std::string> shellCommand(AppDelegate& delegate, const std::string& command,
                                        const std::string& argument) {
    if (command == "onboarding") {
        auto& onboarding = delegate.onboardingManager();
        if (argument == "next") {
            onboarding.nextStep();
        } else if (argument == "back") {
            onboarding.previousStep();
        } else if (argument == "skip") {
            onboarding.skipOnboarding();
        } else if (argument == "done") {
            onboarding.completeOnboarding();
        } else {
            return "onboarding next|back|skip|done|preset minimalist|powerUser|healthFocused";
        }
        return onboardingState(delegate);
    }
    if (command == "update" && argument.empty()) {
        // The result is printed once the check has ended.
        auto& checker = delegate.updateChecker();
        // The callback captures the checker by reference, so it must still exist when the check
        // ends.
        checker.checkForUpdates([&checker] {
            std::printf("%s\n", updateState(checker).c_str());
            std::fflush(stdout);
        });
        return "正在检查更新…";
    }
    if (command == "login" && argument.empty()) return loginItemState(delegate.launchAtLoginService());
    // From here every command needs on or off; "login" with no argument was answered above.
    if (argument != "on" && argument != "off") return std::nullopt;
    const bool on = argument == "on";
    if (command == "login") {
        // As the general page's switch: the item first, then the preference.
        if (on) {
            delegate.launchAtLoginService().enable();
        } else {
            delegate.launchAtLoginService().disable();
        }
        delegate.settings().autoLaunch = on;
        return loginItemState(delegate.launchAtLoginService());
    }
    if (command == "flipdock") {
        delegate.settings().flipDockEnabled = on;
        return "";
    }
    if (command == "graph") {
        delegate.settings().showDesktopPowerGraph = on;
        return "";
    }
    return std::nullopt;
}

}  // namespace kelvara::app
