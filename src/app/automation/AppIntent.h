#pragma once
// The sixteen actions the application offers to Shortcuts: their types in
// declaration order, what each declares (title, parameter, summary), the
// arguments a run carries and the answer it gives.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/EnumText.h"

namespace kelvara::app {

enum class AppIntentType {
    TopUpIntent,
    PauseChargingIntent,
    StartDischargeIntent,
    StartCalibrationIntent,
    SetChargeLimitIntent,
    GetBatteryPercentageIntent,
    GetChargeLimitIntent,
    GetStateIntent,
    GetTemperatureIntent,
    EnableLowPowerModeIntent,
    DisableLowPowerModeIntent,
    EnableSailingModeIntent,
    DisableSailingModeIntent,
    SetHighPowerModeIntent,
    SetLowPowerModeIntent,
    SetMagSafeLEDIntent,
};

struct IntentOfferedValue {
    std::string_view rawValue;
    std::string_view title;
};

struct IntentParameterDeclaration {
    enum class Kind { integer, highPowerModePolicy, lowPowerModePolicy, magSafeLEDMode };
    std::string_view name;  // "limit" or "mode"
    Kind kind = Kind::integer;
    std::string_view title;
    std::optional<std::string_view> description;
    std::optional<std::string_view> defaultValue;  // a raw text
    std::vector<IntentOfferedValue> offeredValues;
    std::optional<std::string_view> requestValueDialog;
    bool stepperStyle = false;
};

// The editor's sentence: the text, the parameter as a token, the text.
struct IntentParameterSummary {
    std::string_view before;
    std::string_view parameter;
    std::string_view after;
};

struct IntentDeclaration {
    AppIntentType type;
    std::string_view title;
    bool openAppWhenRun = false;
    std::optional<IntentParameterDeclaration> parameter;
    std::optional<IntentParameterSummary> parameterSummary;
};

// All sixteen, in declaration order.
const std::vector<IntentDeclaration>& appIntentDeclarations();
const IntentDeclaration& declaration(AppIntentType type);

// A run's parameter, already checked against the declaration.
struct IntentArguments {
    std::optional<std::int64_t> limit;
    std::optional<std::string> mode;  // the exact raw text of a case
};

struct IntentAnswer {
    std::variant<std::string, std::int64_t> value;
    std::optional<std::string> dialog;  // the four read actions only

    bool operator==(const IntentAnswer&) const = default;
};

// Checks a request from outside: a known type, only its own parameter, an
// integer limit, a mode that is exactly one case's raw text. nullopt with
// the reason otherwise.
struct IntentRequest {
    AppIntentType type;
    IntentArguments arguments;
};
struct IntentParameterText {
    std::string name;
    std::string value;
};
std::optional<IntentRequest> parseIntentRequest(std::string_view typeName, const std::vector<IntentParameterText>& parameters,
                                                std::string* error);

}  // namespace kelvara::app

template <>
struct kelvara::EnumTexts<kelvara::app::AppIntentType> {
    using E = kelvara::app::AppIntentType;
    static constexpr bool identifiable = true;
    static constexpr std::array<EnumCase<E>, 16> cases{{
        {E::TopUpIntent, "TopUpIntent"},
        {E::PauseChargingIntent, "PauseChargingIntent"},
        {E::StartDischargeIntent, "StartDischargeIntent"},
        {E::StartCalibrationIntent, "StartCalibrationIntent"},
        {E::SetChargeLimitIntent, "SetChargeLimitIntent"},
        {E::GetBatteryPercentageIntent, "GetBatteryPercentageIntent"},
        {E::GetChargeLimitIntent, "GetChargeLimitIntent"},
        {E::GetStateIntent, "GetStateIntent"},
        {E::GetTemperatureIntent, "GetTemperatureIntent"},
        {E::EnableLowPowerModeIntent, "EnableLowPowerModeIntent"},
        {E::DisableLowPowerModeIntent, "DisableLowPowerModeIntent"},
        {E::EnableSailingModeIntent, "EnableSailingModeIntent"},
        {E::DisableSailingModeIntent, "DisableSailingModeIntent"},
        {E::SetHighPowerModeIntent, "SetHighPowerModeIntent"},
        {E::SetLowPowerModeIntent, "SetLowPowerModeIntent"},
        {E::SetMagSafeLEDIntent, "SetMagSafeLEDIntent"},
    }};
};
