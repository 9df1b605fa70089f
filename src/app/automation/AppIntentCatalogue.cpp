/*
 * Serialises the action table and the ready-made shortcuts into one JSON document whose top level
 * holds the application name, its token, the actions and the shortcuts. Each action is keyed by
 * its enum raw text and carries its parameter and summary only when they are declared. Each
 * shortcut lists its phrases with the application-name token appended, plus its intent type and
 * symbol.
 */
#include "app/automation/AppIntentCatalogue.h"

#include "app/automation/AppIntent.h"
#include "app/automation/KelvaraShortcuts.h"

namespace kelvara::app {

using nlohmann::json;

namespace {

// Mode kinds are named after their entity types; the empty string after the switch is reached only
// for a value outside the enum.
const char* kindName(IntentParameterDeclaration::Kind kind) {
    switch (kind) {
        case IntentParameterDeclaration::Kind::integer: return "integer";
        case IntentParameterDeclaration::Kind::highPowerModePolicy: return "HighPowerModePolicyEntity";
        case IntentParameterDeclaration::Kind::lowPowerModePolicy: return "LowPowerModePolicyEntity";
        case IntentParameterDeclaration::Kind::magSafeLEDMode: return "MagSafeLEDModeEntity";
    }
    return "";
}

// Optional fields are left out rather than written as null, while "options" is always present and
// is empty for the integer limit.
json parameterJson(const IntentParameterDeclaration& p) {
    json out{{"name", p.name}, {"kind", kindName(p.kind)}, {"title", p.title}, {"stepper", p.stepperStyle}};
    if (p.description) out["description"] = *p.description;
    if (p.defaultValue) out["default"] = *p.defaultValue;
    if (p.requestValueDialog) out["requestValueDialog"] = *p.requestValueDialog;
    json options = json::array();
    for (const auto& o : p.offeredValues) options.push_back({{"value", o.rawValue}, {"title", o.title}});
    out["options"] = std::move(options);
    return out;
}

}  // namespace

json appIntentCatalogue() {
    json actions = json::array();
    for (const auto& d : appIntentDeclarations()) {
        // Actions appear in table order, which is enum order.
        json action{{"type", rawText(d.type)}, {"title", d.title}, {"openAppWhenRun", d.openAppWhenRun}};
        if (d.parameter) action["parameter"] = parameterJson(*d.parameter);
        if (d.parameterSummary) {
            action["summary"] = {{"before", d.parameterSummary->before},
                                 {"parameter", d.parameterSummary->parameter},
                                 {"after", d.parameterSummary->after}};
        }
        actions.push_back(std::move(action));
    }
    json shortcuts = json::array();
    for (const auto& s : KelvaraShortcuts::appShortcuts()) {
        json phrases = json::array();
        // Each phrase is its text followed directly by the token; no separator is added here.
        for (const auto& p : s.phrases) phrases.push_back(p.text + KelvaraShortcuts::kApplicationNameToken);
        shortcuts.push_back({{"type", rawText(s.intent)}, {"phrases", std::move(phrases)}, {"symbol", s.systemImageName}});
    }
    return {{"application", KelvaraShortcuts::kApplicationName},
            {"token", KelvaraShortcuts::kApplicationNameToken}, {"actions", std::move(actions)},
            {"shortcuts", std::move(shortcuts)}};
}

}  // namespace kelvara::app
