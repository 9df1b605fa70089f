/*
 * Builds the fixed table of the sixteen Shortcuts actions once and checks requests from outside
 * against it. makeDeclarations lists the entries in the same order as AppIntentType, and
 * declaration depends on that order because it indexes the table with the enum value.
 * appIntentDeclarations keeps the table in a function-local static. parseIntentRequest resolves a
 * type name through its raw text and looks up the one parameter that type declares. It accepts
 * each given parameter only if the name matches and the value either parses as a whole number or
 * exactly equals an offered raw value.
 */
#include "app/automation/AppIntent.h"

#include <cerrno>
#include <cstdlib>

#include "app/automation/IntentParameterEnums.h"

namespace kelvara::app {

namespace {

using Kind = IntentParameterDeclaration::Kind;

// Lists an enum's cases in allCases order as raw-text/title pairs; these become a mode parameter's
// choices and the only values parseIntentRequest accepts for it.
template <class E>
std::vector<IntentOfferedValue> offered() {
    std::vector<IntentOfferedValue> values;
    for (E value : allCases<E>()) values.push_back({rawText(value), caseTitle(value)});
    return values;
}

// Every mode parameter has the same name and title; only its kind, its default raw text and its
// choices differ.
IntentParameterDeclaration modeParameter(Kind kind, std::string_view defaultValue,
                                         std::vector<IntentOfferedValue> values) {
    IntentParameterDeclaration p;
    p.name = "mode";
    p.kind = kind;
    p.title = "模式";
    p.defaultValue = defaultValue;
    p.offeredValues = std::move(values);
    return p;
}

// Entries must stay in AppIntentType order because declaration indexes by enum value. Only the
// charge-limit action takes an integer, the last three take a mode, the rest take nothing, and no
// entry opens the app.
std::vector<IntentDeclaration> makeDeclarations() {
    using T = AppIntentType;
    IntentParameterDeclaration limit;
    limit.name = "limit";
    limit.kind = Kind::integer;
    limit.title = "充电限制";
    limit.description = "充电限制百分比（20-100）";
    limit.requestValueDialog = "请设置充电限制百分比";
    limit.stepperStyle = true;

    return {
        {T::TopUpIntent, "充满至 100%", false, std::nullopt, std::nullopt},
        {T::PauseChargingIntent, "暂停充电", false, std::nullopt, std::nullopt},
        {T::StartDischargeIntent, "开始放电", false, std::nullopt, std::nullopt},
        {T::StartCalibrationIntent, "启动校准模式", false, std::nullopt, std::nullopt},
        {T::SetChargeLimitIntent, "设置充电限制", false, limit, IntentParameterSummary{"设置充电限制为 ", "limit", "%"}},
        {T::GetBatteryPercentageIntent, "获取电量百分比", false, std::nullopt, std::nullopt},
        {T::GetChargeLimitIntent, "获取充电限制", false, std::nullopt, std::nullopt},
        {T::GetStateIntent, "获取当前状态", false, std::nullopt, std::nullopt},
        {T::GetTemperatureIntent, "获取温度", false, std::nullopt, std::nullopt},
        {T::EnableLowPowerModeIntent, "启用低电量模式", false, std::nullopt, std::nullopt},
        {T::DisableLowPowerModeIntent, "禁用低电量模式", false, std::nullopt, std::nullopt},
        {T::EnableSailingModeIntent, "启用航海模式", false, std::nullopt, std::nullopt},
        {T::DisableSailingModeIntent, "禁用航海模式", false, std::nullopt, std::nullopt},
        {T::SetHighPowerModeIntent, "设定高功率模式", false,
         modeParameter(Kind::highPowerModePolicy, "alwaysOff", offered<HighPowerModePolicyEntity>()), std::nullopt},
        {T::SetLowPowerModeIntent, "设定低耗电模式", false,
         modeParameter(Kind::lowPowerModePolicy, "alwaysOff", offered<LowPowerModePolicyEntity>()), std::nullopt},
        {T::SetMagSafeLEDIntent, "设置 MagSafe LED", false,
         modeParameter(Kind::magSafeLEDMode, "normal", offered<MagSafeLEDModeEntity>()), std::nullopt},
    };
}

// A whole decimal number, optionally signed, that fits 64 bits.
std::optional<std::int64_t> integerFrom(const std::string& text) {
    // Rejects empty text and anything longer than 20 characters up front; "-9223372036854775808",
    // the longest signed 64-bit value, is exactly 20.
    if (text.empty() || text.size() > 20) return std::nullopt;
    char* end = nullptr;
    // strtoll sets ERANGE on overflow but never clears errno, so it is reset first to keep an
    // earlier error from being read as an overflow.
    errno = 0;
    long long v = std::strtoll(text.c_str(), &end, 10);
    // The whole string must be consumed and the value must fit. strtoll would skip a leading space
    // and accept '+', so those first characters are refused here: "+5" and " 5" fail, "-5" passes,
    // and "5 " fails because end stops at the space.
    if (*end != '\0' || errno == ERANGE || text[0] == ' ' || text[0] == '+') return std::nullopt;
    return v;
}

}  // namespace

// Built on the first call; C++ guarantees the local static is initialised once, even with
// concurrent callers.
const std::vector<IntentDeclaration>& appIntentDeclarations() {
    static const std::vector<IntentDeclaration> declarations = makeDeclarations();
    return declarations;
}

// Correct only while the table stays in enum order; there is no range check on the index.
const IntentDeclaration& declaration(AppIntentType type) {
    return appIntentDeclarations()[static_cast<std::size_t>(type)];
}

// error may be null, in which case only nullopt reports the failure. If a parameter is given
// twice, the later value overwrites the earlier one. Afterwards a missing limit is an error, while
// a missing mode takes the declared default.
std::optional<IntentRequest> parseIntentRequest(std::string_view typeName,
                                                const std::vector<IntentParameterText>& parameters,
                                                std::string* error) {
    auto fail = [&](std::string why) -> std::optional<IntentRequest> {
        if (error) *error = std::move(why);
        return std::nullopt;
    };
    auto type = fromRawText<AppIntentType>(typeName);
    if (!type) return fail("unknown action: " + std::string(typeName));
    IntentRequest request{*type, {}};
    const auto& p = declaration(*type).parameter;
    for (const auto& given : parameters) {
        // A type without a parameter rejects any parameter at all, and a type with one rejects any
        // other name.
        if (!p || given.name != p->name) {
            return fail(std::string(typeName) + " has no parameter " + given.name);
        }
        if (p->kind == Kind::integer) {
            auto value = integerFrom(given.value);
            if (!value) return fail(given.name + " must be a whole number, got \"" + given.value + "\"");
            request.arguments.limit = *value;
            continue;
        }
        bool known = false;
        // Exact, case-sensitive comparison against the offered raw texts; titles are never
        // accepted.
        for (const auto& offeredValue : p->offeredValues) known = known || offeredValue.rawValue == given.value;
        if (!known) return fail("unknown " + given.name + ": \"" + given.value + "\"");
        request.arguments.mode = given.value;
    }
    // Shortcuts asks for a limit a shortcut left empty before it runs.
    if (p && p->kind == Kind::integer && !request.arguments.limit) return fail(std::string(p->name) + " is needed");
    // Dereferences defaultValue, which every mode parameter built by modeParameter carries.
    if (p && p->kind != Kind::integer && !request.arguments.mode) request.arguments.mode = std::string(*p->defaultValue);
    return request;
}

}  // namespace kelvara::app
