// The application's preferences file as another program or a damaged disk
// may leave it: read at start as the application reads every setting, one
// setting changed and saved, and the saved file read again. What the
// application saves, it must be able to read back whole: every value as it
// was saved, and every entry read at the start that no setting rewrote,
// unless a log line named it as dropped to make room.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "FuzzMaxLen.h"
#include "FuzzRoot.h"
#include "app/model/SettingsManager.h"
#include "base/Log.h"
#include "base/LoggedText.h"
#include "platform/sim/PlistUserDefaults.h"
#include "shared/HelperIdentity.h"

namespace {

using kelvara::platform::PropertyDict;
using kelvara::platform::PropertyValue;

bool sameDict(const PropertyDict& a, const PropertyDict& b);

// Equality in which a NaN read back equals the NaN saved.
bool sameValue(const PropertyValue& a, const PropertyValue& b) {
    if (a.isReal() && b.isReal() && std::isnan(*a.asReal()) && std::isnan(*b.asReal())) return true;
    if (a.isArray() && b.isArray()) {
        const auto& x = *a.asArray();
        const auto& y = *b.asArray();
        if (x.size() != y.size()) return false;
        for (std::size_t i = 0; i < x.size(); ++i) {
            if (!sameValue(x[i], y[i])) return false;
        }
        return true;
    }
    if (a.isDict() && b.isDict()) return sameDict(*a.asDict(), *b.asDict());
    return a == b;
}

bool sameDict(const PropertyDict& a, const PropertyDict& b) {
    if (a.size() != b.size()) return false;
    for (auto x = a.begin(), y = b.begin(); x != a.end(); ++x, ++y) {
        if (x->first != y->first || !sameValue(x->second, y->second)) return false;
    }
    return true;
}

// The entries the settings write at start or on the change made here.
bool rewrittenBySettings(const std::string& key) {
    return key == "chargeLimit" || key == "menuBarStyle" || key == "lastUpdateCheckDate";
}

bool droppedByName(const std::vector<std::string>& lines, const std::string& key) {
    const std::string line = "已丢弃：" + kelvara::loggedText(key);
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.ends_with(line); });
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    kelvara::fuzz::setMaxLen(argc, argv, kelvara::platform::sim::PlistUserDefaults::kLimits.maxBytes);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace kelvara;
    using platform::sim::PlistUserDefaults;
    kelvara::fuzz::fuzzRoot();
    const auto file = PlistUserDefaults::fileForDomain(shared::kAppIdentifier);
    std::filesystem::remove_all(file.parent_path());
    fuzz::writeInput(file, data, size);

    PropertyDict read;
    PropertyDict saved;
    std::vector<std::string> lines;
    {
        auto defaults = std::make_shared<PlistUserDefaults>(shared::kAppIdentifier, file);
        read = defaults->dictionaryRepresentation();
        LogCapture log;
        app::SettingsManager settings(defaults, nullptr, nullptr);
        settings.chargeLimit = settings.chargeLimit() == 85 ? 90 : 85;
        defaults->synchronize();
        saved = defaults->dictionaryRepresentation();
        lines = log.lines();
    }
    const PropertyDict reread = PlistUserDefaults(shared::kAppIdentifier, file).dictionaryRepresentation();
    if (!sameDict(reread, saved)) std::abort();
    for (const auto& [key, value] : read) {
        if (rewrittenBySettings(key)) continue;
        auto kept = reread.find(key);
        if (kept == reread.end() && droppedByName(lines, key)) continue;
        if (kept == reread.end() || !sameValue(kept->second, value)) std::abort();
    }
    return 0;
}
