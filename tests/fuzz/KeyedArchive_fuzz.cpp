// The power daemon's charging-policy file, the system's and not ours: read
// as the application's detector reads it, for the manual limit and for
// optimised charging.
#include <cstddef>
#include <cstdint>

#include "FuzzMaxLen.h"
#include "FuzzRoot.h"
#include "app/model/BatterySettingsDetector.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    kelvara::fuzz::setMaxLen(argc, argv, kelvara::app::BatterySettingsDetector::kPolicyFileLimits.maxBytes);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using kelvara::app::BatterySettingsDetector;
    kelvara::fuzz::fuzzRoot();
    kelvara::fuzz::writeInput(kelvara::platform::SimulationRoot::map(BatterySettingsDetector::kPolicyFilePath), data,
                              size);
    (void)BatterySettingsDetector::detectViaPowerdPlist();
    (void)BatterySettingsDetector::detectSmartChargingViaPowerdPlist();
    return 0;
}
