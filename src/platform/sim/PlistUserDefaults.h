#pragma once
// User defaults on the simulated Mac: one binary property list per domain at
// ~/Library/Preferences/<domain>.plist under the simulation root, read once
// when opened and rewritten (temp file + rename) on every change.
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "base/PlistLimits.h"
#include "platform/UserDefaults.h"

namespace kelvara::platform::sim {

class PlistUserDefaults final : public UserDefaults {
public:
    // A domain holds some fifty settings and a few short lists, a few KiB
    // nested two deep; a file beyond these is no domain's.
    static constexpr PlistLimits kLimits{256 * 1024, 16};

    // Reads the file now. A missing file is an empty domain; an unreadable
    // one, or one beyond kLimits, is logged, treated as empty and moved
    // aside (never overwritten) before the domain is first written. An entry
    // whose key or text is not plist text, or that would take the written
    // file beyond kLimits, is dropped with a log line, and `set` refuses
    // one, so no write holds what a read would refuse.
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
    void dropWhatCannotBeSavedLocked();
    // The file's bytes for the values as they are now; nullopt when kLimits
    // would refuse them.
    std::optional<std::string> encodeLocked() const;
    bool saveLocked();
    bool writeLocked(const std::string& bytes);
    bool moveDamagedFileAsideLocked();

    const std::string domain_;
    const std::filesystem::path file_;
    mutable std::mutex mutex_;
    PropertyDict values_;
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
