/*
 * Typed readers for JSON request fields: each finds the member and throws Malformed when it is
 * absent or of the wrong type, so a handler can read several fields and catch one exception,
 * answering with refused.
 */
#include "sim/simd/RequestFields.h"

#include <cmath>

namespace kelvara::sim::fields {

using nlohmann::json;

const json& member(const json& request, const char* name) {
    auto it = request.find(name);
    if (it == request.end()) throw Malformed{};
    return *it;
}

std::string text(const json& request, const char* name) {
    const json& v = member(request, name);
    if (!v.is_string()) throw Malformed{};
    return v.get<std::string>();
}

std::uint32_t unsigned32(const json& request, const char* name) {
    const json& v = member(request, name);
    // Negative integers are not unsigned in nlohmann::json, so they fail here, as does 4294967296,
    // one past UINT32_MAX.
    if (!v.is_number_unsigned() || v.get<std::uint64_t>() > UINT32_MAX) throw Malformed{};
    return v.get<std::uint32_t>();
}

std::int64_t integer(const json& request, const char* name) {
    const json& v = member(request, name);
    if (!v.is_number_integer()) throw Malformed{};
    return v.get<std::int64_t>();
}

double number(const json& request, const char* name) {
    const json& v = member(request, name);
    // Integers pass as numbers too; NaN and infinities are refused.
    if (!v.is_number() || !std::isfinite(v.get<double>())) throw Malformed{};
    return v.get<double>();
}

bool flag(const json& request, const char* name) {
    const json& v = member(request, name);
    if (!v.is_boolean()) throw Malformed{};
    return v.get<bool>();
}

json refused(const std::string& why) { return {{"ok", false}, {"error", why}}; }

}  // namespace kelvara::sim::fields
