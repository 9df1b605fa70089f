#pragma once
// The display-power diagnostics: the active displays, and four read-only
// SMC keys that might carry backlight or display power, probed as they are.
// Nothing here adjusts brightness or writes to the SMC.
#include <cstdint>
#include <string>
#include <vector>

#include "app/model/SMCInventoryReader.h"
#include "app/model/SMCKeyMetadata.h"
#include "base/Clock.h"
#include "platform/Displays.h"

namespace kelvara::app {

struct DisplayPowerCapability {
    std::uint32_t id = 0;
    int ordinal = 0;  // from 1
    bool builtIn = false;

    // "显示器 1（内置）", "显示器 2（外接）".
    std::string title() const;
    bool operator==(const DisplayPowerCapability&) const = default;
};

struct DisplayPowerDiagnosticSnapshot {
    // Main display first, then ascending id; empty when the list failed.
    std::vector<DisplayPowerCapability> displays;
    std::vector<SMCKeyMetadata> candidates;
    WallTime sampledAt{};
    bool topologyError = false;
};

class DisplayPowerReader {
public:
    DisplayPowerReader() = delete;

    struct Candidate {
        const char* key;
        const char* domainHint;
    };
    static const std::vector<Candidate>& candidates();

    // Blocking. displays and smc null: the installed platform's.
    static DisplayPowerDiagnosticSnapshot snapshot(const Clock& clock, platform::Displays* displays = nullptr,
                                                   SMCInventoryReader* smc = nullptr);
};

}  // namespace kelvara::app
