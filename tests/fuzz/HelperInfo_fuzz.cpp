// The helper's information property list as read from an executable file:
// the ELF section table, the section's text and the dictionary in it.
#include <cstddef>
#include <cstdint>

#include "FuzzRoot.h"
#include "helper/HelperInfo.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using kelvara::helper::HelperInfo;
    const auto file = kelvara::fuzz::fuzzRoot() / "KelvaraHelper";
    kelvara::fuzz::writeInput(file, data, size);
    (void)HelperInfo::shortVersion(HelperInfo::readInfoDictionary(file));
    return 0;
}
