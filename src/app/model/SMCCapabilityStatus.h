/*
 * Lists the ten outcomes of probing one SMC key, from not enumerated through metadata and read
 * results to a valid value, each with its case name as raw text.
 */
#pragma once
// How far a probe of one SMC key got.
#include <array>

#include "base/EnumText.h"

namespace kelvara::app {

enum class SMCCapabilityStatus {
    notEnumerated,
    keyAbsent,
    permissionDenied,
    metadataAvailable,
    metadataError,
    unsupportedType,
    readError,
    readableUnvalidated,
    validZero,
    valid,
};

}  // namespace kelvara::app

template <>
struct kelvara::EnumTexts<kelvara::app::SMCCapabilityStatus> {
    using E = kelvara::app::SMCCapabilityStatus;
    static constexpr bool identifiable = false;
    // The texts equal the case names and follow declaration order, one per case.
    static constexpr std::array<EnumCase<E>, 10> cases{{
        {E::notEnumerated, "notEnumerated"},
        {E::keyAbsent, "keyAbsent"},
        {E::permissionDenied, "permissionDenied"},
        {E::metadataAvailable, "metadataAvailable"},
        {E::metadataError, "metadataError"},
        {E::unsupportedType, "unsupportedType"},
        {E::readError, "readError"},
        {E::readableUnvalidated, "readableUnvalidated"},
        {E::validZero, "validZero"},
        {E::valid, "valid"},
    }};
};
