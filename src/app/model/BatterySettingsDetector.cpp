/*
 * Answers whether the system's optimised charging or manual charge limit is on, from two read-only
 * sources: the PowerUI smart-charge client's status, and the policies decoded from the power
 * daemon's charging plist. One client binding is built under clientLock and reused for the life of
 * the process. Status calls are serialised by queryLock. The plist path reads the file within
 * kPolicyFileLimits, takes the "policies" data, opens it as a keyed archive and decodes a root
 * array of PowerdChargePolicy. Both detectors then scan that array for live policies.
 */
#include "app/model/BatterySettingsDetector.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <mutex>

#include <plist/plist.h>

#include "app/model/KeyedUnarchiver.h"
#include "platform/SimulationRoot.h"

namespace kelvara::app {

namespace {

constexpr const char* kClientName = "Kelvara";
constexpr const char* kStatusSource = "PowerUI SmartChargeClient.status.Enabled";
constexpr const char* kPlistSource = "powerd.charging.plist (unarchiver)";
constexpr const char* kManualLimitReason = "manualChargeLimit";

struct PowerUIBinding {
    std::shared_ptr<platform::PowerUIClass> cls;
    std::shared_ptr<platform::PowerUISmartChargeClient> client;
};

std::mutex& clientLock() {
    static std::mutex lock;
    return lock;
}

std::mutex& queryLock() {
    static std::mutex lock;
    return lock;
}

// Made once and kept for the life of the process; failures are not kept.
PowerUIBinding cachedBinding() {
    // A failed attempt returns an empty binding and leaves this static empty, so the next call
    // tries to bind again.
    static PowerUIBinding binding;
    std::lock_guard guard(clientLock());
    if (binding.client) return binding;
    platform::PowerUI* powerUI = platform::PowerUI::current();
    if (!powerUI || !powerUI->loadFramework(platform::PowerUI::kFrameworkPath)) return {};
    auto cls = powerUI->classNamed(platform::PowerUI::kSmartChargeClientClass);
    if (!cls) return {};
    auto instance = cls->alloc();
    // initWithClientName: is only sent when the class answers to it; otherwise there is no
    // binding.
    if (!instance || !cls->instanceMethod("initWithClientName:")) return {};
    auto client = instance->initWithClientName(kClientName);
    if (!client) return {};
    binding = {std::move(cls), std::move(client)};
    return binding;
}

// A number or a boolean as an integer, as the status value converts.
std::optional<std::int64_t> integerOf(const platform::PropertyValue& value) {
    // Integers come first, then booleans as 1 or 0, then reals truncated toward zero.
    if (auto i = value.asInteger()) return *i;
    if (auto b = value.asBoolean()) return *b ? 1 : 0;
    // The finite and magnitude checks keep the cast inside the int64 range. For example, 1.0 gives
    // 1 and 0.9 gives 0.
    if (auto d = value.asReal(); d && std::isfinite(*d) && std::fabs(*d) < 9.2e18) {
        return static_cast<std::int64_t>(*d);
    }
    return std::nullopt;
}

// The "policies" entry's data of the policy file's top-level dictionary.
std::optional<std::vector<std::uint8_t>> policiesData(const std::string& file) {
    // Null when the file is not a plist within the size and depth limits.
    plist_t root = BatterySettingsDetector::kPolicyFileLimits.parse(file);
    if (!root) return std::nullopt;
    std::optional<std::vector<std::uint8_t>> out;
    // A root that is not a dictionary, or a missing or non-data entry, leaves out empty, and the
    // root is still freed below.
    plist_t entry = plist_get_node_type(root) == PLIST_DICT ? plist_dict_get_item(root, "policies") : nullptr;
    if (entry && plist_get_node_type(entry) == PLIST_DATA) {
        char* bytes = nullptr;
        std::uint64_t length = 0;
        plist_get_data_val(entry, &bytes, &length);
        // libplist hands back its own buffer, so the bytes are copied and the buffer is freed.
        out.emplace(reinterpret_cast<std::uint8_t*>(bytes), reinterpret_cast<std::uint8_t*>(bytes) + length);
        std::free(bytes);
    }
    plist_free(root);
    return out;
}

std::string lowercased(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

}  // namespace

std::shared_ptr<platform::PowerUISmartChargeClient> BatterySettingsDetector::cachedPowerUIClient() {
    return cachedBinding().client;
}

std::optional<platform::PropertyDict> BatterySettingsDetector::queryPowerUIStatus() {
    auto binding = cachedBinding();
    if (!binding.client) return std::nullopt;
    // The binding's copy keeps the client alive while the lock serialises status calls across
    // threads.
    std::lock_guard guard(queryLock());
    // status is only sent when the class answers to it; otherwise the answer is undetermined.
    if (!binding.cls->instanceMethod("status")) return std::nullopt;
    return binding.client->status();
}

std::optional<OptimizedChargingDetectionResult> BatterySettingsDetector::detectOptimizedCharging() {
    if (auto status = queryPowerUIStatus()) {
        if (auto it = status->find("Enabled"); it != status->end()) {
            if (auto enabled = integerOf(it->second)) {
                // Only exactly 1 counts as enabled; 0 or 2 give false. A missing or unconvertible
                // "Enabled" falls through to the plist.
                return OptimizedChargingDetectionResult{*enabled == 1, kStatusSource};
            }
        }
    }
    return detectSmartChargingViaPowerdPlist();
}

std::optional<std::vector<PowerdChargePolicy>> BatterySettingsDetector::decodePowerdPolicies() {
    // The path goes through SimulationRoot::map first, and the read keeps to the same limits as
    // the parse.
    auto file = kPolicyFileLimits.readFile(platform::SimulationRoot::map(kPolicyFilePath));
    if (!file) return std::nullopt;
    auto data = policiesData(*file);
    if (!data) return std::nullopt;
    auto archive = KeyedUnarchiver::open(*data);
    if (!archive) return std::nullopt;
    // Nothing unless every element of the root array is of the policy's archived class.
    return archive->decodeRootArray<PowerdChargePolicy>(PowerdChargePolicy::archivedClassName);
}

std::optional<ChargeLimitDetectionResult> BatterySettingsDetector::detectViaPowerdPlist() {
    auto policies = decodePowerdPolicies();
    if (!policies) return std::nullopt;
    const PowerdChargePolicy* match = nullptr;
    for (const auto& policy : *policies) {
        // There is no break, so the last live manualChargeLimit policy in the array wins.
        if (policy.reason() == kManualLimitReason && policy.isLive()) match = &policy;
    }
    // Policies decoded but none matching is a definite "off", not an undetermined answer.
    if (!match) return ChargeLimitDetectionResult{false, std::nullopt, std::nullopt, kPlistSource};
    // A limit outside 1..99, such as 0 or 100, makes the answer undetermined.
    if (match->socLimit() < 1 || match->socLimit() > 99) return std::nullopt;
    return ChargeLimitDetectionResult{true, match->socLimit(), std::string(kManualLimitReason), kPlistSource};
}

std::optional<OptimizedChargingDetectionResult> BatterySettingsDetector::detectSmartChargingViaPowerdPlist() {
    auto policies = decodePowerdPolicies();
    // Only a positive match is reported: an empty list, like no match, gives nothing rather than
    // "off".
    if (!policies || policies->empty()) return std::nullopt;
    for (const auto& policy : *policies) {
        if (!policy.isLive()) continue;
        // The match ignores case. A reason of "SmartCharging" becomes "smartcharging", which
        // contains "smart". The first live match wins, and the source keeps the original spelling.
        const std::string reason = lowercased(policy.reason());
        for (const char* word : {"smart", "optimized", "learning"}) {
            if (reason.find(word) != std::string::npos) {
                return OptimizedChargingDetectionResult{true, "powerd.charging.plist (reason=" + policy.reason() + ")"};
            }
        }
    }
    return std::nullopt;
}

}  // namespace kelvara::app
