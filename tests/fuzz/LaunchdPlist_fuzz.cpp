// A launch daemon's or agent's property list, which anyone with the rights
// may place: read as kelvara-simd's launchd reads a daemon's, and as the
// simulated launchctl reads a user agent's.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "FuzzMaxLen.h"
#include "FuzzRoot.h"
#include "sim/launchctl/LaunchctlTool.h"
#include "sim/simd/LaunchdJobSpec.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    kelvara::fuzz::setMaxLen(argc, argv, kelvara::sim::LaunchdJobSpec::kPlistLimits.maxBytes);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace kelvara;
    const auto& root = fuzz::fuzzRoot();
    const auto file = root / "Library" / "LaunchDaemons" / "com.kelvara.fuzz.plist";
    fuzz::writeInput(file, data, size);
    std::string error;
    (void)sim::LaunchdJobSpec::fromFile(file, root, &error);

    static std::FILE* sink = std::fopen("/dev/null", "w");
    sim::LaunchctlTool launchctl([](const std::string&, nlohmann::json, std::string*) { return std::nullopt; }, sink);
    (void)launchctl.run({"load", file.string()});
    return 0;
}
