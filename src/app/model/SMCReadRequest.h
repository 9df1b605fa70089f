#pragma once
// Request blocks of the read-only AppleSMC user client, shared by the
// application's own SMC readers: a key-info request and a read of a known
// number of bytes, everything else zero.
#include <cstdint>
#include <cstring>

#include "shared/SMCDriverStruct.h"

namespace kelvara::app {

inline shared::SMCDriverStruct smcKeyInfoRequest(std::uint32_t code) {
    shared::SMCDriverStruct in;
    std::memset(&in, 0, sizeof(in));
    in.key = code;
    in.command = shared::kSMCCommandReadKeyInfo;
    return in;
}

inline shared::SMCDriverStruct smcReadBytesRequest(std::uint32_t code, std::uint32_t size) {
    shared::SMCDriverStruct in = smcKeyInfoRequest(code);
    in.command = shared::kSMCCommandReadBytes;
    in.keyInfo.dataSize = size;
    return in;
}

}  // namespace kelvara::app
