#pragma once
// Looks at single SMC keys from the application's own process, without the
// helper: for a key on the allow-list it reads the key's metadata and
// payload, decodes the payload and reports everything, including how far it
// got, as one record. It only ever sends key-info and read commands. The
// user client opens on the first allowed probe and stays open; a failed open
// is retried on the next probe. Callable from any thread.
#include <array>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "app/model/SMCKeyMetadata.h"
#include "platform/IOKit.h"
#include "platform/SystemInfo.h"
#include "shared/SMCDriverStruct.h"

namespace kelvara::app {

class SMCInventoryReader {
public:
    struct TelemetryCandidate {
        const char* key;
        const char* domain;
    };
    // Only the key column is consulted.
    static const std::array<TelemetryCandidate, 12> telemetryCandidates;

    static constexpr std::uint32_t selectorHandleYPCEvent = 2;
    static constexpr std::uint8_t selectorGetKeyInfo = 9;
    static constexpr std::uint8_t selectorReadKey = 5;
    static constexpr std::uint8_t smcSuccess = 0;
    static constexpr std::uint8_t smcKeyNotFound = 132;

    SMCInventoryReader(platform::IOKit& iokit, platform::SystemInfo& systemInfo);
    ~SMCInventoryReader();
    SMCInventoryReader(const SMCInventoryReader&) = delete;
    SMCInventoryReader& operator=(const SMCInventoryReader&) = delete;

    // Over the current platform; made on first use.
    static SMCInventoryReader& shared();

    // Blocking. A key off the allow-list is refused without touching the SMC.
    SMCKeyMetadata probeTelemetryKey(const std::string& key, const std::optional<std::string>& domainHint);
    // The key-info step alone, without the allow-list check.
    SMCKeyMetadata readMetadata(const std::string& key, const std::optional<std::string>& domainHint);
    static bool isSafeTelemetryKey(std::string_view key);

private:
    struct CallResult {
        platform::kern_return_t kr = platform::kKernFailure;
        bool succeeded = false;
        shared::SMCDriverStruct reply{};
    };

    bool openLocked();
    CallResult callLocked(const shared::SMCDriverStruct& request);

    platform::IOKit& iokit_;
    platform::SystemInfo& systemInfo_;
    std::mutex lock_;
    platform::io_connect_t connection_ = 0;
    std::optional<platform::kern_return_t> lastOpenCode_;
    std::size_t lastOutputSize_ = 0;
};

}  // namespace kelvara::app
