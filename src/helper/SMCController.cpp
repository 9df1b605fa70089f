/*
 * Wraps the SMC functions in a controller that owns one connection record guarded by stateMutex_.
 * Reads copy the record out under that lock and then call the driver unlocked. A write records the
 * key's prior value before the helper's first change to it, and restoreOriginalValues writes those
 * values back. The saved originals and the set of written keys go to an optional saved-values
 * file, so a later run can still restore them. The charge-control and discharge keys are probed
 * once per connection and cached until the next connect().
 */
#include "helper/SMCController.h"

#include "base/Log.h"
#include "platform/SimulationRoot.h"

namespace kelvara::helper {

namespace {
constexpr const char* kSmcControllerComponent = "SMCController";
}  // namespace

// The architecture, model and key map are read from system info once. An empty savedValuesFile
// turns persistence off, and saved_ then starts empty.
SMCController::SMCController(platform::Platform& platform, std::filesystem::path savedValuesFile)
    : platform_(platform) {
    architecture_ = smc_get_architecture(platform_.systemInfo());
    char model[256] = {};
    if (get_machine_model(model, sizeof(model), platform_.systemInfo()) == kSMCSuccess) machineModel_ = model;
    keyMap_ = smc_get_keymap(platform_.systemInfo());
    if (!keyMap_) keyMap_ = &kAppleSiliconKeyMap;
    if (!savedValuesFile.empty()) {
        savedFile_.emplace(std::move(savedValuesFile));
        saved_ = savedFile_->load();
    }
}

SMCController::~SMCController() { disconnect(); }

SMCController& SMCController::shared() {
    // Never destroyed: at exit the platform may already be gone, and the
    // kernel closes the user client with the process anyway.
    static SMCController* instance = new SMCController(
        platform::Platform::current(), platform::SimulationRoot::map(SMCSavedValuesFile::kDefaultPath));
    return *instance;
}

bool SMCController::isConnected() const {
    std::lock_guard lock(stateMutex_);
    return isConnected_;
}

// Each fresh connect attempt, even a failed one, clears both key caches so the keys are probed
// again. An existing connection returns early and keeps its caches.
bool SMCController::connect() {
    std::lock_guard lock(stateMutex_);
    if (isConnected_) return true;
    isConnected_ = smc_open(&conn_, platform_.iokit()) == kSMCSuccess;
    resolvedChargeKey_.reset();
    hasResolvedChargeKey_ = false;
    resolvedDischargeKey_.reset();
    hasResolvedDischargeKey_ = false;
    return isConnected_;
}

void SMCController::disconnect() {
    std::lock_guard lock(stateMutex_);
    if (!isConnected_) return;
    smc_close(&conn_);
    isConnected_ = false;
}

// A copy of the record is returned, so the driver call that follows runs without holding
// stateMutex_.
std::optional<SMCConnection> SMCController::openConnection() const {
    std::lock_guard lock(stateMutex_);
    if (!isConnected_) return std::nullopt;
    return conn_;
}

std::optional<SMCKeyData_t> SMCController::readKey(const std::string& key) const {
    auto c = openConnection();
    if (!c) return std::nullopt;
    SMCKeyData_t record;
    if (smc_read_key(&*c, key.c_str(), &record) != kSMCSuccess) return std::nullopt;
    return record;
}

namespace {
// Gives nullopt when there is no connection or the reader returns any error code.
template <class T, class Fn>
std::optional<T> readWith(const std::optional<SMCConnection>& c, const std::string& key, Fn reader) {
    if (!c) return std::nullopt;
    T value{};
    if (reader(&*c, key.c_str(), &value) != kSMCSuccess) return std::nullopt;
    return value;
}
}  // namespace

std::optional<std::uint8_t> SMCController::readUInt8(const std::string& key) const {
    return readWith<std::uint8_t>(openConnection(), key, smc_read_uint8);
}

std::optional<std::uint16_t> SMCController::readUInt16(const std::string& key) const {
    return readWith<std::uint16_t>(openConnection(), key, smc_read_uint16);
}

std::optional<std::uint32_t> SMCController::readUInt32(const std::string& key) const {
    return readWith<std::uint32_t>(openConnection(), key, smc_read_uint32);
}

std::optional<double> SMCController::readTemperature(const std::string& key) const {
    return readWith<double>(openConnection(), key, smc_read_fpe2);
}

std::optional<double> SMCController::readVoltage(const std::string& key) const {
    return readWith<double>(openConnection(), key, smc_read_sp78);
}

std::optional<std::uint16_t> SMCController::readHex16(const std::string& key) const {
    return readWith<std::uint16_t>(openConnection(), key, smc_read_hex16);
}

std::optional<double> SMCController::readFlt(const std::string& key) const {
    return readWith<double>(openConnection(), key, smc_read_flt);
}

bool SMCController::keyExists(const std::string& key) const {
    auto c = openConnection();
    return c && smc_key_exists(&*c, key.c_str());
}

// savedMutex_ is held for the whole read, save and write, and openConnection then takes
// stateMutex_. In this file savedMutex_ is always taken first. On the first write to an untouched
// key, the current value, say 0, goes into originals, and the key is marked written and saved
// before the write. If the write fails, the mark is dropped again but the original stays.
template <class T, class Read, class Write>
bool SMCController::writeSaving(const std::string& key, T value, std::map<std::string, T>& originals, Read read,
                                Write write) {
    std::lock_guard saved(savedMutex_);
    auto c = openConnection();
    if (!c) return false;
    // Once this helper has changed a key without a saved original, whatever
    // the key reads now may be our own value, so nothing is saved for it.
    const bool wasWritten = saved_.written.contains(key);
    // If the read fails, no original is kept but the key is still marked written below. From then
    // on, later writes never save an original for it.
    if (!originals.contains(key) && !wasWritten) {
        T current{};
        if (read(&*c, key.c_str(), &current) == kSMCSuccess) originals[key] = current;
    }
    // On disk before the write: a helper that ends between the two must not
    // find our value later and take it for the machine's.
    if (!wasWritten) {
        saved_.written.insert(key);
        persistSavedLocked();
    }
    bool ok = write(&*c, key.c_str(), value) == kSMCSuccess;
    if (!ok && !wasWritten) {
        saved_.written.erase(key);
        persistSavedLocked();
    }
    return ok;
}

bool SMCController::writeUInt8(const std::string& key, std::uint8_t value) {
    return writeSaving<std::uint8_t>(key, value, saved_.uint8, smc_read_uint8, smc_write_uint8);
}

bool SMCController::writeUInt16(const std::string& key, std::uint16_t value) {
    return writeSaving<std::uint16_t>(key, value, saved_.uint16, smc_read_uint16, smc_write_uint16);
}

// Returns 0 without touching anything when there is no connection.
int SMCController::restoreOriginalValues() {
    std::lock_guard saved(savedMutex_);
    auto c = openConnection();
    if (!c) return 0;
    int count = 0;
    std::set<std::string> restored;
    auto restoreAll = [&](auto& originals, auto write, const char* doneFormat) {
        for (auto it = originals.begin(); it != originals.end();) {
            if (write(&*c, it->first.c_str(), it->second) == kSMCSuccess) {
                ++count;
                Log::writef(kSmcControllerComponent, doneFormat, it->first.c_str(), static_cast<unsigned>(it->second));
                restored.insert(it->first);
                // Only restored entries are erased; failed ones stay for a later call.
                it = originals.erase(it);
            } else {
                // Kept, so a later restore tries again rather than leaving
                // the machine on our value for good.
                Log::writef(kSmcControllerComponent, "恢复键 %s 失败", it->first.c_str());
                ++it;
            }
        }
    };
    restoreAll(saved_.uint8, smc_write_uint8, "已恢复键 %s → 0x%02x");
    restoreAll(saved_.uint16, smc_write_uint16, "已恢复键 %s → 0x%04x");
    // A key leaves written only when neither map still holds an original for it. The next write to
    // that key then saves a fresh original.
    for (const auto& key : restored) {
        if (!saved_.uint8.contains(key) && !saved_.uint16.contains(key)) saved_.written.erase(key);
    }
    // The file is rewritten only when at least one key was restored.
    if (!restored.empty()) persistSavedLocked();
    Log::writef(kSmcControllerComponent, "原值恢复完成：%d 个键", count);
    return count;
}

bool SMCController::hasSavedOriginals() const {
    std::lock_guard saved(savedMutex_);
    return !saved_.uint8.empty() || !saved_.uint16.empty();
}

// Everything is dropped, including written, and the file is deleted. The next write to any key
// will treat its current value as the original.
void SMCController::forgetSavedValues() {
    std::lock_guard saved(savedMutex_);
    saved_ = {};
    if (savedFile_) savedFile_->remove();
}

// The caller must already hold savedMutex_.
void SMCController::persistSavedLocked() {
    if (savedFile_) savedFile_->save(saved_);
}

std::optional<std::uint8_t> SMCController::savedOriginalUInt8(const std::string& key) const {
    std::lock_guard saved(savedMutex_);
    auto it = saved_.uint8.find(key);
    if (it == saved_.uint8.end()) return std::nullopt;
    return it->second;
}

std::optional<std::uint16_t> SMCController::savedOriginalUInt16(const std::string& key) const {
    std::lock_guard saved(savedMutex_);
    auto it = saved_.uint16.find(key);
    if (it == saved_.uint16.end()) return std::nullopt;
    return it->second;
}

// The map's key is probed first, then CH0C, which is added only when it differs so no key is
// probed twice.
std::vector<std::string> SMCController::chargeControlKeyCandidates() const {
    std::vector<std::string> keys{chargeControlKey()};
    if (keys.front() != "CH0C") keys.push_back("CH0C");
    return keys;
}

std::optional<std::string> SMCController::resolveKey(const std::vector<std::string>& candidates, bool fallBackToMapKey,
                                                     std::optional<std::string>& cache, bool& cached,
                                                     const char* logFormat, const char* noneText) {
    // Probing under the lock keeps two first resolutions from tearing the cache.
    std::lock_guard lock(stateMutex_);
    // A cached miss is returned as well, so an absent key is not probed again until connect()
    // clears the cache.
    if (cached) return cache;
    // Nothing is cached while disconnected. The charge path returns the map's key without probing
    // it, and the discharge path returns nothing.
    if (!isConnected_) {
        if (fallBackToMapKey) return chargeControlKey();
        return std::nullopt;
    }
    std::optional<std::string> found;
    // Order decides: the first candidate that exists wins.
    for (const auto& key : candidates) {
        if (smc_key_exists(&conn_, key.c_str())) {
            found = key;
            break;
        }
    }
    cache = found;
    cached = true;
    Log::writef(kSmcControllerComponent, logFormat, found ? found->c_str() : noneText);
    return found;
}

std::optional<std::string> SMCController::resolvedChargeControlKey() {
    return resolveKey(chargeControlKeyCandidates(), true, resolvedChargeKey_, hasResolvedChargeKey_,
                      "充电控制键探测：%s", "无（本机禁充不可用）");
}

std::optional<std::string> SMCController::dischargeControlKey() {
    return resolveKey(dischargeControlKeyCandidates, false, resolvedDischargeKey_, hasResolvedDischargeKey_,
                      "强制放电键探测：%s", "无（本机不支持强制放电）");
}

bool SMCController::enableCharging() {
    auto key = resolvedChargeControlKey();
    return key && writeUInt8(*key, kChargeAllowed);
}

bool SMCController::disableCharging() {
    auto key = resolvedChargeControlKey();
    return key && writeUInt8(*key, kChargeInhibited);
}

// Passthrough performs the same write as disableCharging.
bool SMCController::setPassthroughMode() { return disableCharging(); }

std::optional<bool> SMCController::isChargingEnabled() {
    auto key = resolvedChargeControlKey();
    if (!key) return std::nullopt;
    auto value = readUInt8(*key);
    if (!value) return std::nullopt;
    // Only a zero reading counts as enabled; any other value gives false, and a failed read gives
    // nullopt.
    return *value == 0;
}

bool SMCController::enableDischarge() {
    auto key = dischargeControlKey();
    return key && writeUInt8(*key, kDischargeForced);
}

bool SMCController::disableDischarge() {
    auto key = dischargeControlKey();
    // With no discharge key there is nothing to turn off, so this reports success.
    if (!key) return true;
    return writeUInt8(*key, kDischargeOff);
}

bool SMCController::setNormalMode() {
    // The result of the discharge-off write is ignored; the return value reflects only
    // enableCharging.
    if (auto key = dischargeControlKey()) writeUInt8(*key, kDischargeOff);
    return enableCharging();
}

}  // namespace kelvara::helper
