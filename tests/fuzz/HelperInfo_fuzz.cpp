// The helper's information property list as read from an executable file:
// the ELF section table, the section's text and the dictionary in it.
#include <cstddef>
#include <cstdint>

#include "FuzzMaxLen.h"
#include "FuzzRoot.h"
#include "helper/HelperInfo.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    // The section's text, and room for the headers and section table around it.
    kelvara::fuzz::setMaxLen(argc, argv, kelvara::helper::HelperInfo::kPlistLimits.maxBytes + 4096);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using kelvara::helper::HelperInfo;
    const auto file = kelvara::fuzz::fuzzRoot() / "KelvaraHelper";
    kelvara::fuzz::writeInput(file, data, size);
    (void)HelperInfo::shortVersion(HelperInfo::readInfoDictionary(file));
    return 0;
}
