#pragma once
// The ready-made shortcuts: ten actions with a Chinese and an English
// phrase each. A phrase is its text followed by the application-name token,
// which the system replaces with the application's name.
#include <string>
#include <vector>

#include "app/automation/AppIntent.h"

namespace kelvara::app {

struct AppShortcutPhrase {
    std::string text;  // ends in one space; the token follows it

    // The phrase as spoken, with the application's name for the token.
    std::string spoken(const std::string& applicationName) const { return text + applicationName; }
};

struct AppShortcut {
    AppIntentType intent;  // made with no parameter set
    std::vector<AppShortcutPhrase> phrases;
    std::string systemImageName;
};

struct KelvaraShortcuts {
    static constexpr const char* kApplicationNameToken = "${applicationName}";
    static constexpr const char* kApplicationName = "Kelvara";
    // Built anew on every read, in the order the system lists them.
    static std::vector<AppShortcut> appShortcuts();
};

}  // namespace kelvara::app
