// The helper's own small files, as a damaged disk may leave them: the
// clamshell state, the saved SMC values and the sleep behaviour, each read
// from the same bytes. What a file reads as, the helper must be able to
// save and read back unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "FuzzMaxLen.h"
#include "FuzzRoot.h"
#include "helper/BinaryPlistFile.h"
#include "helper/ClamshellStateFile.h"
#include "helper/SMCSavedValuesFile.h"
#include "helper/SleepBehaviorFile.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    kelvara::fuzz::setMaxLen(argc, argv, kelvara::helper::BinaryPlistFile::kLimits.maxBytes);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace kelvara;
    using namespace kelvara::helper;
    const auto folder = fuzz::fuzzRoot() / "Library" / "Application Support" / "Kelvara";
    std::filesystem::remove_all(folder);

    const auto clamshell = folder / ClamshellStateFile::kFileName;
    fuzz::writeInput(clamshell, data, size);
    if (auto state = ClamshellStateFile::load(clamshell).state) {
        if (ClamshellStateFile::save(clamshell, *state)) std::abort();
        if (ClamshellStateFile::load(clamshell).state != state) std::abort();
    }

    const SMCSavedValuesFile saved(folder / "smc-saved-values.json");
    fuzz::writeInput(saved.path(), data, size);
    const SMCSavedValues values = saved.load();
    if (!saved.save(values) || saved.load() != values) std::abort();

    const auto sleep = folder / SleepBehaviorFile::kFileName;
    fuzz::writeInput(sleep, data, size);
    if (auto config = SleepBehaviorFile::load(sleep)) {
        if (SleepBehaviorFile::save(sleep, *config)) std::abort();
        if (SleepBehaviorFile::load(sleep) != config) std::abort();
    }
    return 0;
}
