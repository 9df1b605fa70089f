/*
 * Sends the console's settings commands to the page models the settings window uses and returns
 * their notice text. "preset" builds a panel settings model over the preferences; five other words
 * build a general page model and run one of its actions. Unknown commands and wrong arguments
 * return nothing, so the caller can try other handlers.
 */
#include "app/entry/ConsoleSettingsCommands.h"

#include "app/settings/AppearanceModel.h"
#include "app/settings/PopoverSettingsModel.h"
#include "app/settings/SettingsPages.h"

namespace kelvara::app {

std::optional<std::string> settingsPageCommand(AppDelegate& delegate, const std::string& command,
                                               const std::string& argument) {
    if (command == "preset") {
        auto preset = fromRawText<PopoverStylePreset>(argument);
        if (!preset) return std::nullopt;
        PopoverSettingsModel page(delegate.settings());
        page.applyPreset(*preset);
        // A preset without a notice answers with an empty string, not nothing, so the command
        // counts as handled.
        return page.stylePresetAppliedNotice().value_or("");
    }
    if (command != "export" && command != "debugfile" && command != "feedback" && command != "copydiag" &&
        command != "resetall") {
        return std::nullopt;
    }
    // The general page's own actions, as its buttons run them.
    AppearanceModel page(processAppearanceServices(delegate.settings(), delegate.chargeService(), nullptr, nullptr));
    if (command == "feedback") {
        if (!argument.empty()) {
            bool known = false;
            for (auto category : allCases<SupportCategory>()) {
                // A category matches by its raw text or by its word.
                if (argument == std::string(kelvara::rawText(category)) || argument == categoryWord(category)) {
                    page.chooseSupportCategory(category);
                    known = true;
                }
            }
            if (!known) return std::nullopt;
        }
        page.openSupportIssue();
        return page.supportFeedback.value_or("");
    }
    // Only "feedback" takes an argument; the others given one are not handled.
    if (!argument.empty()) return std::nullopt;
    if (command == "copydiag") {
        page.copyDiagnostics();
        return page.supportFeedback.value_or("");
    }
    if (command == "export") page.exportSettingsDomain();
    if (command == "debugfile") page.saveDebugBundle();
    if (command == "resetall") page.confirmResetAll();
    return page.quickActionFeedback.value_or("");
}

}  // namespace kelvara::app
