#pragma once
// How HelperProtocol travels: a request names the method by its full
// selector and carries its arguments as a JSON array in declaration order;
// the reply is the array of the reply's values. Booleans, integers, doubles
// and texts are JSON values of their own kind (nothing is coerced), bytes
// are lower-case hex, an absent value is null.
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>

#include <nlohmann/json.hpp>

#include "shared/HelperProtocol.h"

namespace kelvara::shared {

// The 29 selectors, in declaration order.
extern const char* const kHelperSelectors[29];

// The message a flag+text style reply carries when the call failed on the
// link: the application's own not-connected text.
std::string helperLinkFailureMessage(const std::string& selector);

std::string encodeHelperData(const HelperData& data);
std::optional<HelperData> decodeHelperData(const std::string& hex);

namespace wire {

template <class T>
struct Codec;

template <>
struct Codec<bool> {
    static nlohmann::json encode(bool v) { return v; }
    static bool decode(const nlohmann::json& j, bool& out) {
        if (!j.is_boolean()) return false;
        out = j.get<bool>();
        return true;
    }
    static bool failure(const std::string&) { return false; }
};

template <>
struct Codec<std::int64_t> {
    static nlohmann::json encode(std::int64_t v) { return v; }
    static bool decode(const nlohmann::json& j, std::int64_t& out) {
        if (j.is_number_unsigned()) {
            auto u = j.get<std::uint64_t>();
            if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return false;
            out = static_cast<std::int64_t>(u);
            return true;
        }
        if (!j.is_number_integer()) return false;
        out = j.get<std::int64_t>();
        return true;
    }
    static std::int64_t failure(const std::string&) { return 0; }
};

// JSON has no NaN or infinity: those travel as null and come back as NaN.
template <>
struct Codec<double> {
    static nlohmann::json encode(double v) { return std::isfinite(v) ? nlohmann::json(v) : nlohmann::json(nullptr); }
    static bool decode(const nlohmann::json& j, double& out) {
        if (j.is_null()) {
            out = std::numeric_limits<double>::quiet_NaN();
            return true;
        }
        if (!j.is_number()) return false;
        out = j.get<double>();
        return true;
    }
    static double failure(const std::string&) { return 0.0; }
};

template <>
struct Codec<std::string> {
    static nlohmann::json encode(const std::string& v) { return v; }
    static bool decode(const nlohmann::json& j, std::string& out) {
        if (!j.is_string()) return false;
        out = j.get<std::string>();
        return true;
    }
    static std::string failure(const std::string& message) { return message; }
};

template <>
struct Codec<HelperData> {
    static nlohmann::json encode(const HelperData& v) { return encodeHelperData(v); }
    static bool decode(const nlohmann::json& j, HelperData& out) {
        if (!j.is_string()) return false;
        auto data = decodeHelperData(j.get_ref<const std::string&>());
        if (!data) return false;
        out = std::move(*data);
        return true;
    }
    static HelperData failure(const std::string&) { return {}; }
};

// null is an absent value.
template <class T>
struct Codec<std::optional<T>> {
    static nlohmann::json encode(const std::optional<T>& v) { return v ? Codec<T>::encode(*v) : nlohmann::json(nullptr); }
    static bool decode(const nlohmann::json& j, std::optional<T>& out) {
        if (j.is_null()) {
            out.reset();
            return true;
        }
        T value{};
        if (!Codec<T>::decode(j, value)) return false;
        out = std::move(value);
        return true;
    }
    static std::optional<T> failure(const std::string&) { return std::nullopt; }
};

template <class... T>
nlohmann::json encodeValues(const T&... values) {
    auto array = nlohmann::json::array();
    (array.push_back(Codec<std::decay_t<T>>::encode(values)), ...);
    return array;
}

// The values of one argument list or reply: exactly so many, each of its kind.
template <class... T>
std::optional<std::tuple<T...>> decodeValues(const nlohmann::json& array) {
    if (!array.is_array() || array.size() != sizeof...(T)) return std::nullopt;
    std::tuple<T...> values;
    bool complete = std::apply(
        [&](T&... out) {
            std::size_t i = 0;
            return (Codec<T>::decode(array[i++], out) && ...);
        },
        values);
    if (!complete) return std::nullopt;
    return values;
}

template <class... T>
std::tuple<T...> failureValues(const std::string& message) {
    return std::tuple<T...>(Codec<T>::failure(message)...);
}

}  // namespace wire
}  // namespace kelvara::shared
