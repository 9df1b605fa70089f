// The application's preferences file as another program or a damaged disk
// may leave it: read at start as the application reads every setting, one
// setting changed and saved, and the saved file read again. What the
// application saves, it must be able to read back whole.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>

#include "FuzzRoot.h"
#include "app/model/SettingsManager.h"
#include "platform/sim/PlistUserDefaults.h"
#include "shared/HelperIdentity.h"

namespace {

std::set<std::string> keysOf(const kelvara::platform::PropertyDict& dict) {
    std::set<std::string> keys;
    for (const auto& [key, value] : dict) keys.insert(key);
    return keys;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace kelvara;
    using platform::sim::PlistUserDefaults;
    kelvara::fuzz::fuzzRoot();
    const auto file = PlistUserDefaults::fileForDomain(shared::kAppIdentifier);
    std::filesystem::remove_all(file.parent_path());
    fuzz::writeInput(file, data, size);

    std::set<std::string> saved;
    {
        auto defaults = std::make_shared<PlistUserDefaults>(shared::kAppIdentifier, file);
        app::SettingsManager settings(defaults, nullptr, nullptr);
        settings.chargeLimit = settings.chargeLimit() == 85 ? 90 : 85;
        defaults->synchronize();
        saved = keysOf(defaults->dictionaryRepresentation());
    }
    PlistUserDefaults reread(shared::kAppIdentifier, file);
    if (keysOf(reread.dictionaryRepresentation()) != saved) std::abort();
    return 0;
}
