#include "platform/sim/PlistUserDefaults.h"

#include <plist/plist.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <system_error>
#include <utility>
#include <vector>
#include <unistd.h>

#include "base/AtomicFile.h"
#include "base/Log.h"
#include "base/LoggedText.h"
#include "base/PlistText.h"
#include "platform/SimulationRoot.h"
#include "platform/sim/BinaryPlistWriter.h"
#include "platform/sim/PlistDate.h"

namespace kelvara::platform::sim {

namespace {

constexpr const char* kLog = "UserDefaults";

struct PlistDeleter {
    void operator()(void* p) const {
        if (p) plist_free(p);
    }
};
using PlistPtr = std::unique_ptr<void, PlistDeleter>;

// Why an entry read from the file is dropped.
enum class Damage { none, text, nesting };

// Node kinds that user defaults do not hold (keys, UIDs) give nothing and
// are left out of their container. Text that is not plist text, or nesting
// beyond the limit, at any depth, sets `damage`: the entry that holds it is
// lost, not the file. The root dictionary is depth 1.
std::optional<PropertyValue> decode(plist_t node, Damage& damage, int depth) {
    const plist_type type = plist_get_node_type(node);
    if ((type == PLIST_ARRAY || type == PLIST_DICT) && depth > PlistUserDefaults::kLimits.maxDepth) {
        damage = Damage::nesting;
        return std::nullopt;
    }
    switch (type) {
        case PLIST_BOOLEAN: {
            uint8_t b = 0;
            plist_get_bool_val(node, &b);
            return PropertyValue::boolean(b != 0);
        }
        case PLIST_UINT: {
            // Signed values are stored in two's complement.
            uint64_t u = 0;
            plist_get_uint_val(node, &u);
            return PropertyValue::integer(static_cast<std::int64_t>(u));
        }
        case PLIST_REAL: {
            double d = 0;
            plist_get_real_val(node, &d);
            return PropertyValue::real(d);
        }
        case PLIST_STRING: {
            auto text = plistString(node);
            if (!text) {
                damage = Damage::text;
                return std::nullopt;
            }
            return PropertyValue::string(std::move(*text));
        }
        case PLIST_DATA: {
            char* bytes = nullptr;
            uint64_t length = 0;
            plist_get_data_val(node, &bytes, &length);
            PropertyData data(bytes, bytes + length);
            std::free(bytes);
            return PropertyValue::data(std::move(data));
        }
        case PLIST_DATE: {
            int32_t sec = 0;
            int32_t usec = 0;
            plist_get_date_val(node, &sec, &usec);
            auto date = dateFromPlistSeconds(sec < 0 ? sec - usec / 1e6 : sec + usec / 1e6);
            if (!date) return std::nullopt;
            return PropertyValue::date(*date);
        }
        case PLIST_ARRAY: {
            PropertyArray items;
            for (plist_t item : plistItems(node)) {
                if (auto v = decode(item, damage, depth + 1)) items.push_back(std::move(*v));
                if (damage != Damage::none) return std::nullopt;
            }
            return PropertyValue::array(std::move(items));
        }
        case PLIST_DICT: {
            PropertyDict entries;
            for (const auto& [keyNode, valueNode] : plistEntries(node)) {
                auto key = plistKey(keyNode);
                if (!key) damage = Damage::text;
                auto value = key ? decode(valueNode, damage, depth + 1) : std::nullopt;
                if (damage != Damage::none) return std::nullopt;
                if (value) entries.emplace(std::move(*key), std::move(*value));
            }
            return PropertyValue::dict(std::move(entries));
        }
        default:
            return std::nullopt;
    }
}

// Whether every key and string inside value can be written and read back.
bool holdsOnlyPlistText(const PropertyValue& value) {
    if (const auto* text = value.asString()) return isPlistText(*text);
    if (const auto* items = value.asArray()) {
        return std::all_of(items->begin(), items->end(), holdsOnlyPlistText);
    }
    if (const auto* entries = value.asDict()) {
        return std::all_of(entries->begin(), entries->end(), [](const auto& entry) {
            return isPlistText(entry.first) && holdsOnlyPlistText(entry.second);
        });
    }
    return true;
}

bool isPlainName(const std::string& name) {
    return !name.empty() && name.front() != '.' && name.find('/') == std::string::npos &&
           name.find('\0') == std::string::npos;
}

}  // namespace

PlistUserDefaults::PlistUserDefaults(std::string domain, std::filesystem::path file)
    : domain_(std::move(domain)), file_(std::move(file)) {
    load();
}

std::filesystem::path PlistUserDefaults::fileForDomain(const std::string& domain) {
    if (!isPlainName(domain)) return {};
    return SimulationRoot::map("~/Library/Preferences/" + domain + ".plist");
}

void PlistUserDefaults::load() {
    std::error_code ec;
    if (!std::filesystem::exists(file_, ec)) return;

    auto bytes = kLimits.readFile(file_);
    std::optional<PlistRefusal> refusal;
    PlistPtr root(bytes ? kLimits.parse(*bytes, &refusal) : nullptr);
    if (root && plist_get_node_type(root.get()) == PLIST_DICT) {
        for (const auto& [keyNode, valueNode] : plistEntries(root.get())) {
            auto key = plistKey(keyNode);
            Damage damage = key ? Damage::none : Damage::text;
            auto value = key ? decode(valueNode, damage, 2) : std::nullopt;
            const std::string named = loggedText(key ? *key : plistTextPrefix(keyNode));
            if (damage == Damage::text) {
                Log::writef(kLog, "偏好设置项含无效文本，已丢弃：%s", named.c_str());
            } else if (damage == Damage::nesting) {
                Log::writef(kLog, "偏好设置项嵌套超过 %d 层，已丢弃：%s", kLimits.maxDepth, named.c_str());
            } else if (value) {
                values_.emplace(std::move(*key), std::move(*value));
            }
        }
        dropWhatCannotBeSavedLocked();
        return;
    }
    damagedFileOnDisk_ = true;
    if (refusal == PlistRefusal::tooLarge) {
        Log::writef(kLog, "偏好设置文件超过 %zu KB，未读取，使用默认值：%s", kLimits.maxBytes / 1024, file_.c_str());
    } else if (refusal == PlistRefusal::unfoldsTooLarge) {
        Log::writef(kLog, "偏好设置文件中共享的对象展开后超过 %zu KB，未读取，使用默认值：%s", kLimits.maxBytes / 1024,
                    file_.c_str());
    } else if (refusal == PlistRefusal::tooDeep) {
        Log::writef(kLog, "偏好设置文件嵌套超过 %d 层，未读取，使用默认值：%s", kLimits.maxDepth, file_.c_str());
    } else {
        Log::writef(kLog, "偏好设置文件无法读取，使用默认值：%s", file_.c_str());
    }
}

void PlistUserDefaults::dropWhatCannotBeSavedLocked() {
    // A file within the limits can still hold what no file within them can
    // be written from: shared objects are written out once per reference.
    // The entries that cost most go, not the domain.
    for (;;) {
        const std::string bytes = BinaryPlistWriter::write(values_);
        if (values_.empty() || !kLimits.check(bytes)) return;
        std::vector<std::pair<std::size_t, std::string>> costs;
        for (const auto& [key, value] : values_) costs.emplace_back(BinaryPlistWriter::write({{key, value}}).size(), key);
        std::sort(costs.rbegin(), costs.rend());
        std::size_t size = bytes.size();
        for (const auto& [cost, key] : costs) {
            Log::writef(kLog, "偏好设置项保存后将超出读取上限（%zu KB），已丢弃：%s", kLimits.maxBytes / 1024,
                        loggedText(key).c_str());
            values_.erase(key);
            size -= std::min(size, cost);
            if (size <= kLimits.maxBytes) break;
        }
    }
}

std::optional<PropertyValue> PlistUserDefaults::object(const std::string& key) const {
    std::lock_guard lock(mutex_);
    auto it = values_.find(key);
    if (it == values_.end()) return std::nullopt;
    return it->second;
}

void PlistUserDefaults::set(const std::string& key, PropertyValue value) {
    // The file could not be read back with it.
    if (!isPlistText(key) || !holdsOnlyPlistText(value)) {
        Log::writef(kLog, "偏好设置项含无效文本，未保存：%s", loggedText(validTextPrefix(key)).c_str());
        return;
    }
    std::lock_guard lock(mutex_);
    auto it = values_.find(key);
    std::optional<PropertyValue> previous;
    if (it != values_.end()) previous = std::move(it->second);
    values_[key] = std::move(value);
    auto bytes = encodeLocked();
    if (!bytes) {
        // The next start could not read the file: every setting would go.
        if (previous) {
            values_[key] = std::move(*previous);
        } else {
            values_.erase(key);
        }
        Log::writef(kLog, "偏好设置项未保存，保存后文件将超出读取上限（%zu KB）：%s", kLimits.maxBytes / 1024,
                    loggedText(key).c_str());
        return;
    }
    dirty_ = true;
    writeLocked(*bytes);
}

void PlistUserDefaults::remove(const std::string& key) {
    std::lock_guard lock(mutex_);
    if (values_.erase(key) == 0 && !dirty_) return;
    dirty_ = true;
    saveLocked();
}

PropertyDict PlistUserDefaults::dictionaryRepresentation() const {
    std::lock_guard lock(mutex_);
    return values_;
}

bool PlistUserDefaults::synchronize() {
    std::lock_guard lock(mutex_);
    return !dirty_ || saveLocked();
}

bool PlistUserDefaults::moveDamagedFileAsideLocked() {
    std::error_code ec;
    auto aside = AtomicFile::moveAside(file_, ".corrupt", ec);
    if (ec && std::filesystem::exists(file_)) {
        Log::writef(kLog, "无法保留损坏的偏好设置文件 %s：%s", file_.c_str(), ec.message().c_str());
        return false;
    }
    if (aside) Log::writef(kLog, "损坏的偏好设置文件已另存为 %s", aside->c_str());
    damagedFileOnDisk_ = false;
    return true;
}

std::optional<std::string> PlistUserDefaults::encodeLocked() const {
    auto bytes = BinaryPlistWriter::write(values_);
    if (kLimits.check(bytes)) return std::nullopt;
    return bytes;
}

bool PlistUserDefaults::saveLocked() {
    auto bytes = encodeLocked();
    if (!bytes) {
        Log::writef(kLog, "偏好设置超出读取上限，未写入：%s", domain_.c_str());
        return false;
    }
    return writeLocked(*bytes);
}

bool PlistUserDefaults::writeLocked(const std::string& bytes) {
    if (file_.empty()) return false;
    std::error_code ec;
    std::filesystem::create_directories(file_.parent_path(), ec);
    // What the user had stays on disk until it is safely aside.
    if (damagedFileOnDisk_ && !moveDamagedFileAsideLocked()) return false;
    if (AtomicFile::write(file_, bytes)) {
        Log::writef(kLog, "偏好设置写入失败：%s", file_.c_str());
        return false;
    }
    dirty_ = false;
    return true;
}

PlistUserDefaultsProvider::PlistUserDefaultsProvider(std::string applicationDomain)
    : applicationDomain_(std::move(applicationDomain)) {}

std::shared_ptr<UserDefaults> PlistUserDefaultsProvider::standard() { return suite(applicationDomain_); }

std::shared_ptr<UserDefaults> PlistUserDefaultsProvider::suite(const std::string& name) {
    auto file = PlistUserDefaults::fileForDomain(name);
    if (file.empty()) return nullptr;
    std::lock_guard lock(mutex_);
    if (auto existing = open_[file].lock()) return existing;
    auto opened = std::make_shared<PlistUserDefaults>(name, file);
    open_[file] = opened;
    return opened;
}

}  // namespace kelvara::platform::sim
