/*
 * Keeps one preferences domain in memory as a key-to-value map, filled once from the domain's
 * plist file when constructed and written back whole, as a binary plist, after each change.
 * Loading picks the binary or XML reader by the file's leading bytes, takes each entry that
 * arrived intact, then trims the map until its written form passes kLimits. Every save goes
 * through fitLocked, which drops the costliest droppable entries, so what is written can be read
 * back under the same limits. A file that could not be read is moved aside before the first write
 * replaces it. One mutex guards the map; the Locked methods run with it held, or from the
 * constructor before the object is shared.
 */
#include "platform/sim/PlistUserDefaults.h"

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
#include "platform/sim/BinaryPlistReader.h"
#include "platform/sim/BinaryPlistWriter.h"
#include "platform/sim/XmlPlistReader.h"

namespace kelvara::platform::sim {

namespace {

constexpr const char* kLog = "UserDefaults";

// Picks the log prefix for a dropped entry by why it was dropped; takeLocked appends the key's
// loggable form to it.
std::string droppedLine(EntryDamage damage) {
    switch (damage) {
        case EntryDamage::text: return "偏好设置项含无效文本，已丢弃：";
        case EntryDamage::invalidValue: return "偏好设置项的值无效，已丢弃：";
        case EntryDamage::notKeptExactly: return "偏好设置项的值无法原样保存，已丢弃：";
        case EntryDamage::unsupportedKind: return "偏好设置项的类型不受支持，已丢弃：";
        case EntryDamage::none: break;
    }
    return {};
}

// Whether every key and string inside value can be written and read back.
bool holdsOnlyPlistText(const PropertyValue& value) {
    // A string is checked on its own; arrays and dicts recurse into every element and every key,
    // so one bad string at any depth rejects the whole value. Other kinds hold no text and pass.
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

// Refuses names that could reach outside the Preferences directory or cut the path short: empty, a
// leading dot (such as ".."), a slash, or an embedded NUL.
bool isPlainName(const std::string& name) {
    return !name.empty() && name.front() != '.' && name.find('/') == std::string::npos &&
           name.find('\0') == std::string::npos;
}

}  // namespace

PlistUserDefaults::PlistUserDefaults(std::string domain, std::filesystem::path file)
    : domain_(std::move(domain)), file_(std::move(file)) {
    // The file is read before the object is handed out, so no lock is taken here.
    load();
}

std::filesystem::path PlistUserDefaults::fileForDomain(const std::string& domain) {
    // An empty path is what makes suite() hand out null.
    if (!isPlainName(domain)) return {};
    return SimulationRoot::map("~/Library/Preferences/" + domain + ".plist");
}

void PlistUserDefaults::load() {
    std::error_code ec;
    // A missing file, or one whose existence cannot be checked, leaves the domain empty and not
    // marked damaged, so the first write simply creates it.
    if (!std::filesystem::exists(file_, ec)) return;

    auto bytes = kLimits.readFile(file_);
    // A failed read leaves refusal empty and falls to the generic log line below; a size or depth
    // refusal from check skips parsing altogether.
    std::optional<PlistRefusal> refusal = bytes ? kLimits.check(*bytes) : std::nullopt;
    if (bytes && !refusal) {
        // Binary plists begin with the eight bytes bplist00; anything else goes to the XML reader.
        auto read = std::string_view(*bytes).starts_with("bplist00") ? BinaryPlistReader::read(*bytes, kLimits)
                                                                     : XmlPlistReader::read(*bytes, kLimits);
        if (auto* entries = std::get_if<std::vector<PreferencesEntry>>(&read)) {
            takeLocked(*entries);
            // Any key may be dropped here, since the application has asked for none yet; if
            // fitLocked drops something it marks the domain dirty, so the trimmed form is saved on
            // the next write.
            fitLocked([](const std::string&) { return true; });
            return;
        }
        refusal = std::get<PlistRefusal>(read);
    }
    // Reached by every unread file, so the first write moves it aside instead of overwriting it.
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

// Entries are taken in file order, so for a repeated key emplace keeps the first value and the
// later one is only logged. Damaged entries carry no value and are only logged.
void PlistUserDefaults::takeLocked(std::vector<PreferencesEntry>& entries) {
    for (auto& entry : entries) {
        // Made before the key may be moved into the map below.
        const std::string named = loggedText(entry.key);
        if (entry.damage != EntryDamage::none) {
            Log::write(kLog, droppedLine(entry.damage) + named);
        } else if (!values_.emplace(std::move(entry.key), std::move(*entry.value)).second) {
            // Only one of them could be written back.
            Log::writef(kLog, "偏好设置项重复，已丢弃后出现的一项：%s", named.c_str());
        }
    }
}

std::optional<std::string> PlistUserDefaults::fitLocked(const std::function<bool(const std::string&)>& mayDrop) {
    // A file within the limits can still hold what no file within them can
    // be written from: shared objects are written out once per reference,
    // and text the writer stores wider. The entries that cost most go, not
    // the domain; the costs are exact for the unfolded weight and never
    // above what dropping saves of the size, so one round is enough.
    for (;;) {
        // The real bytes are written and checked first; costs are consulted only when they fail.
        std::string bytes = BinaryPlistWriter::write(values_);
        const auto refusal = kLimits.check(bytes);
        if (!refusal) return bytes;
        // Dropping entries here is aimed only at the two size refusals; any other refusal gives
        // up.
        if (refusal != PlistRefusal::tooLarge && refusal != PlistRefusal::unfoldsTooLarge) return std::nullopt;
        auto costs = BinaryPlistWriter::costs(values_);
        std::size_t weight = costs.weight;
        std::size_t size = costs.bytes;
        // Each limit that is exceeded adds its own cost to the ranking. E.g. with only the weight
        // over: A (weight 10, bytes 90) and B (weight 50, bytes 5) cost 10 and 50, so B goes
        // first.
        const bool heavy = weight > kLimits.maxBytes;
        const bool large = size > kLimits.maxBytes;
        const auto cost = [&](const BinaryPlistWriter::EntryCost& c) {
            return (heavy ? c.weight : 0) + (large ? c.bytes : 0);
        };
        std::erase_if(costs.entries, [&](const auto& c) { return !mayDrop(c.key); });
        std::sort(costs.entries.begin(), costs.entries.end(),
                  [&](const auto& a, const auto& b) { return cost(a) > cost(b); });
        // Drops from the front of the ranking until both totals fit. E.g. a 256 KiB limit, weight
        // 300 KiB, entries ranked 30, 20, 10 KiB: after 30 it is 270, after 20 it is 250, so two
        // go.
        std::size_t drop = 0;
        while (drop < costs.entries.size() && (weight > kLimits.maxBytes || size > kLimits.maxBytes)) {
            weight -= costs.entries[drop].weight;
            size -= std::min(size, costs.entries[drop].bytes);
            ++drop;
        }
        // Nothing is erased in this round unless the planned drops bring both totals within the
        // limit.
        if (drop == 0 || weight > kLimits.maxBytes || size > kLimits.maxBytes) return std::nullopt;
        for (std::size_t i = 0; i < drop; ++i) {
            Log::writef(kLog, "偏好设置项保存后将超出读取上限（%zu KB），已丢弃：%s", kLimits.maxBytes / 1024,
                        loggedText(costs.entries[i].key).c_str());
            values_.erase(costs.entries[i].key);
        }
        // The loop goes round again to write and check the trimmed map.
        dirty_ = true;
    }
}

std::optional<std::string> PlistUserDefaults::fitForOwnLocked() {
    // Entries the application has not asked for make room for its own.
    return fitLocked([this](const std::string& key) { return !known_.contains(key); });
}

std::optional<PropertyValue> PlistUserDefaults::object(const std::string& key) const {
    std::lock_guard lock(mutex_);
    // Reading a key, even a missing one, makes it the application's own, so fitForOwnLocked will
    // not drop it; known_ is mutable for this const read.
    known_.insert(key);
    auto it = values_.find(key);
    if (it == values_.end()) return std::nullopt;
    return it->second;
}

void PlistUserDefaults::set(const std::string& key, PropertyValue value) {
    // The file could not be read back with it.
    if (!isPlistText(key) || !holdsOnlyPlistText(value)) {
        // Only the key's valid prefix is logged.
        Log::writef(kLog, "偏好设置项含无效文本，未保存：%s", loggedText(validTextPrefix(key)).c_str());
        return;
    }
    std::lock_guard lock(mutex_);
    known_.insert(key);
    auto it = values_.find(key);
    std::optional<PropertyValue> previous;
    // Kept so a set that cannot fit can be undone to exactly the previous state.
    if (it != values_.end()) previous = std::move(it->second);
    values_[key] = std::move(value);
    // May drop entries the application never asked for to make room; if the map still cannot fit,
    // the previous value is restored below.
    auto bytes = fitForOwnLocked();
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
    known_.insert(key);
    // Removing an absent key writes nothing unless earlier changes are still unsaved.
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
    // True when nothing is pending; otherwise the outcome of the save.
    return !dirty_ || saveLocked();
}

bool PlistUserDefaults::moveDamagedFileAsideLocked() {
    std::error_code ec;
    auto aside = AtomicFile::moveAside(file_, ".corrupt", ec);
    // A failed move only blocks the write while the damaged file is still in place.
    if (ec && std::filesystem::exists(file_)) {
        Log::writef(kLog, "无法保留损坏的偏好设置文件 %s：%s", file_.c_str(), ec.message().c_str());
        return false;
    }
    if (aside) Log::writef(kLog, "损坏的偏好设置文件已另存为 %s", aside->c_str());
    // Cleared so later writes do not move their own file aside.
    damagedFileOnDisk_ = false;
    return true;
}

bool PlistUserDefaults::saveLocked() {
    auto bytes = fitForOwnLocked();
    if (!bytes) {
        Log::writef(kLog, "偏好设置超出读取上限，未写入：%s", domain_.c_str());
        return false;
    }
    return writeLocked(*bytes);
}

bool PlistUserDefaults::writeLocked(const std::string& bytes) {
    // An empty path counts as a failed write and leaves dirty_ set.
    if (file_.empty()) return false;
    std::error_code ec;
    // Errors here are ignored; the write below fails if the directory is still missing.
    std::filesystem::create_directories(file_.parent_path(), ec);
    // What the user had stays on disk until it is safely aside.
    if (damagedFileOnDisk_ && !moveDamagedFileAsideLocked()) return false;
    if (AtomicFile::write(file_, bytes)) {
        Log::writef(kLog, "偏好设置写入失败：%s", file_.c_str());
        return false;
    }
    // Only a successful write clears dirty_, so synchronize tries again after a failure.
    dirty_ = false;
    return true;
}

PlistUserDefaultsProvider::PlistUserDefaultsProvider(std::string applicationDomain)
    : applicationDomain_(std::move(applicationDomain)) {}

std::shared_ptr<UserDefaults> PlistUserDefaultsProvider::standard() { return suite(applicationDomain_); }

// Objects are keyed by file path, so names mapping to one file share an object; a null weak entry
// is replaced by a fresh object that reads the file again.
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
