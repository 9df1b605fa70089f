/*
 * Provides the test doubles behind the preference-store tests: describe turns a property value
 * into short text, RecordingDefaults appends one such line to a log for each set or remove, and
 * TempSimulationRoot swaps the process-wide simulation root for a fresh temporary directory. Tests
 * keep their own pointer to the log and inspect it after the call under test. TempSimulationRoot
 * works by construction and destruction order: it captures the previous root before replacing it,
 * and puts it back before deleting its directory.
 */
#pragma once
// Defaults domains for preference-store tests: an in-memory domain that
// records every write into a shared log, and a temporary simulation root
// with property-list domains and an in-process notification centre.
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/model/SettingsManager.h"
#include "base/Format.h"
#include "base/ManualExecutor.h"
#include "platform/SimulationRoot.h"
#include "platform/sim/InProcessNotificationCenter.h"
#include "platform/sim/PlistUserDefaults.h"

namespace kelvara::app::testing {

// Reals print with one decimal and strings are quoted. Arrays are comma-joined with no spaces, so
// an array of 1 and "a" reads [1,"a"]. Dates and any other kind print fixed placeholders, so their
// contents never reach the log.
inline std::string describe(const platform::PropertyValue& v) {
    using K = platform::PropertyValue::Kind;
    switch (v.kind()) {
        case K::Boolean: return *v.asBoolean() ? "true" : "false";
        case K::Integer: return std::to_string(*v.asInteger());
        case K::Real: return format("%.1f", *v.asReal());
        case K::String: return "\"" + *v.asString() + "\"";
        case K::Date: return "date";
        case K::Array: {
            std::string out = "[";
            // out holds only "[" until the first item is added, so size() > 1 puts a separator
            // before every item except the first.
            for (const auto& item : *v.asArray()) out += (out.size() > 1 ? "," : "") + describe(item);
            return out + "]";
        }
        default: return "?";
    }
}

using WriteLog = std::shared_ptr<std::vector<std::string>>;

// Keeps values in a plain dictionary and logs writes as tag + "key=value" or tag + "remove key".
// With an empty tag, tests can compare log lines directly against preference names.
class RecordingDefaults final : public platform::UserDefaults {
public:
    RecordingDefaults(std::string tag, WriteLog log) : tag_(std::move(tag)), log_(std::move(log)) {}

    std::optional<platform::PropertyValue> object(const std::string& key) const override {
        auto it = values_.find(key);
        if (it == values_.end()) return std::nullopt;
        return it->second;
    }
    void set(const std::string& key, platform::PropertyValue value) override {
        // The write is logged before the store changes, so setting a value equal to the stored one
        // still leaves a line.
        log_->push_back(tag_ + key + "=" + describe(value));
        values_[key] = std::move(value);
    }
    void remove(const std::string& key) override {
        log_->push_back(tag_ + "remove " + key);
        values_.erase(key);
    }
    platform::PropertyDict dictionaryRepresentation() const override { return values_; }
    // Nothing is persisted, so synchronize has nothing to fail on and reports success.
    bool synchronize() override { return true; }

    // Seeds a value without logging it.
    void seed(const std::string& key, platform::PropertyValue value) { values_[key] = std::move(value); }

private:
    std::string tag_;
    WriteLog log_;
    platform::PropertyDict values_;
};

class TempSimulationRoot {
public:
    // previous_ is initialised from the current root before the body runs setCurrent, which is
    // what the destructor restores.
    TempSimulationRoot() : previous_(platform::SimulationRoot::current()) {
        std::string pattern = (std::filesystem::temp_directory_path() / "kelvara-prefs-XXXXXX").string();
        // mkdtemp rewrites the XXXXXX suffix in place, which is why it is given the string's own
        // mutable buffer.
        root_ = mkdtemp(pattern.data());
        platform::SimulationRoot::setCurrent(root_);
    }
    ~TempSimulationRoot() {
        // The old root is restored first, so nothing goes on resolving paths under the directory
        // while it is being removed.
        platform::SimulationRoot::setCurrent(previous_);
        std::filesystem::remove_all(root_);
    }
    const std::filesystem::path& path() const { return root_; }

private:
    std::filesystem::path previous_;
    std::filesystem::path root_;
};

}  // namespace kelvara::app::testing
