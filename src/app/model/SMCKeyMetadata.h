#pragma once
// One probed SMC key: its metadata, how far the probe got and why it
// stopped, and the decoded value. Kept as a keyed JSON object whose keys are
// the field names in declaration order; absent optionals are left out.
#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "app/model/SMCCapabilityStatus.h"

namespace kelvara::app {

struct SMCKeyMetadata {
    std::string key{};
    std::string typeName{};
    std::uint32_t typeCode = 0;
    std::int64_t dataSize = 0;
    std::uint8_t attributes = 0;
    SMCCapabilityStatus status = SMCCapabilityStatus::notEnumerated;
    std::optional<std::uint8_t> driverResult{};
    std::optional<std::int32_t> ioReturn{};
    std::optional<double> decodedValue{};
    std::optional<std::string> decodeNote{};
    std::optional<std::string> measurementDomainHint{};
    std::optional<std::string> failureStage{};
    std::optional<std::int64_t> returnedStructSize{};

    bool operator==(const SMCKeyMetadata&) const = default;

    nlohmann::ordered_json toJson() const;
    // Nothing when a required member is missing or of the wrong type, or the
    // status text matches no case.
    static std::optional<SMCKeyMetadata> fromJson(const nlohmann::ordered_json& j);
};

}  // namespace kelvara::app
