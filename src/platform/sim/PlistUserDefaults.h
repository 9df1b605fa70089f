#pragma once
// User defaults on the simulated Mac: one binary property list per domain at
// ~/Library/Preferences/<domain>.plist under the simulation root, read once
// when opened and rewritten (temp file + rename) on every change.
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "base/PlistLimits.h"
#include "platform/UserDefaults.h"
#include "platform/sim/PreferencesEntry.h"

namespace kelvara::platform::sim {

class PlistUserDefaults final : public UserDefaults {
public:
    // A domain holds some fifty settings and a few short lists, a few KiB
    // nested two deep; a file beyond these is no domain's.
    static constexpr PlistLimits kLimits{256 * 1024, 16};

    // Reads the file now, binary or XML, with our own readers: every value
    // is held exactly as the file has it. A missing file is an empty
    // domain; an unreadable one, or one beyond kLimits, is logged, treated
    // as empty and moved aside (never overwritten) before the domain is
    // first written. An entry whose value could not be held exactly (text
    // that is not plist text, a value of no valid form, one beyond what the
    // application holds, a key repeated) is dropped with a log line naming
    // it, and so are the costliest entries when the file could not be
    // written back within kLimits. `set` refuses what no file within
    // kLimits could hold, so no write holds what a read would refuse;
    // entries the application never asked for make room for its own first.
    PlistUserDefaults(std::string domain, std::filesystem::path file);

    // Where a domain lives under the current simulation root; empty for a
    // name that is not a plain file name.
    static std::filesystem::path fileForDomain(const std::string& domain);

    std::optional<PropertyValue> object(const std::string& key) const override;
    void set(const std::string& key, PropertyValue value) override;
    void remove(const std::string& key) override;
    PropertyDict dictionaryRepresentation() const override;
    bool synchronize() override;

    const std::string& domain() const { return domain_; }
    const std::filesystem::path& file() const { return file_; }

private:
    void load();
    void takeLocked(std::vector<PreferencesEntry>& entries);
    // The file's bytes for the values, once the entries `mayDrop` allows
    // have gone, costliest first and each logged, as far as needed to fit
    // kLimits; nullopt, with nothing dropped, when dropping them all would
    // not do.
    std::optional<std::string> fitLocked(const std::function<bool(const std::string&)>& mayDrop);
    // The same, dropping only entries the application never asked for.
    std::optional<std::string> fitForOwnLocked();
    bool saveLocked();
    bool writeLocked(const std::string& bytes);
    bool moveDamagedFileAsideLocked();

    const std::string domain_;
    const std::filesystem::path file_;
    mutable std::mutex mutex_;
    PropertyDict values_;
    // The keys the application asked for or wrote: its own.
    mutable std::set<std::string> known_;
    bool damagedFileOnDisk_ = false;
    bool dirty_ = false;
};

// Hands out one object per domain file, so every holder of a domain in this
// process shares its values.
class PlistUserDefaultsProvider final : public UserDefaults::Provider {
public:
    explicit PlistUserDefaultsProvider(std::string applicationDomain);

    std::shared_ptr<UserDefaults> standard() override;
    std::shared_ptr<UserDefaults> suite(const std::string& name) override;

private:
    const std::string applicationDomain_;
    std::mutex mutex_;
    std::map<std::filesystem::path, std::weak_ptr<PlistUserDefaults>> open_;
};

}  // namespace kelvara::platform::sim
