#pragma once
// The helper's single owner of the SMC connection: resolves this machine's
// charge- and discharge-control keys, writes control values while keeping
// the value each key held before the helper first changed it, and reads
// battery telemetry by walking candidate keys.
#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "helper/SMC.h"
#include "helper/SMCBatteryData.h"
#include "helper/SMCSavedValuesFile.h"
#include "platform/Platform.h"

namespace kelvara::helper {

// What the helper writes to the charge- and discharge-control keys.
inline constexpr std::uint8_t kChargeAllowed = 0;
inline constexpr std::uint8_t kChargeInhibited = 2;
inline constexpr std::uint8_t kDischargeForced = 8;
inline constexpr std::uint8_t kDischargeOff = 0;

class SMCController {
public:
    struct SMCInstantPowerTelemetry {
        double dcInWatts = 0;
        double dcInVolts = 0;
        double dcInAmps = 0;
        double batteryWatts = 0;
    };

    struct ScannedKey {
        std::string key;
        std::string type;
        std::uint8_t size = 0;
        bool operator==(const ScannedKey&) const = default;
    };

    // With a file, what the helper changed is loaded from it now and kept
    // in it after every change; without one it lives in memory only.
    explicit SMCController(platform::Platform& platform, std::filesystem::path savedValuesFile = {});

    // The platform it talks through, shared with the sleep handling.
    platform::Platform& platform() { return platform_; }
    ~SMCController();
    SMCController(const SMCController&) = delete;
    SMCController& operator=(const SMCController&) = delete;

    // The process-wide controller over the current platform, made on first
    // use, keeping its saved values in the helper's support folder.
    static SMCController& shared();

    bool isConnected() const;
    SMCArchitecture architecture() const { return architecture_; }
    bool isAppleSilicon() const { return architecture_ == kSMCArchitectureAppleSilicon; }
    const std::string& machineModel() const { return machineModel_; }
    const SMCKeyMap& keyMap() const { return *keyMap_; }

    bool connect();
    void disconnect();

    std::optional<SMCKeyData_t> readKey(const std::string& key) const;
    std::optional<std::uint8_t> readUInt8(const std::string& key) const;
    std::optional<std::uint16_t> readUInt16(const std::string& key) const;
    std::optional<std::uint32_t> readUInt32(const std::string& key) const;
    std::optional<double> readTemperature(const std::string& key) const;
    std::optional<double> readVoltage(const std::string& key) const;
    std::optional<std::uint16_t> readHex16(const std::string& key) const;
    std::optional<double> readFlt(const std::string& key) const;
    bool keyExists(const std::string& key) const;

    // Saves the key's current value once (never a value this helper wrote),
    // then writes; saving and writing one key never interleave with another
    // write or a restore.
    bool writeUInt8(const std::string& key, std::uint8_t value);
    bool writeUInt16(const std::string& key, std::uint16_t value);
    // Writes every saved value back; returns how many succeeded. A value
    // that cannot be written back stays saved for the next restore.
    int restoreOriginalValues();

    // True while some saved original has not been written back.
    bool hasSavedOriginals() const;
    // Forgets every saved value and the keys written, here and on disk: for
    // removal, after the machine has been put back.
    void forgetSavedValues();
    std::optional<std::uint8_t> savedOriginalUInt8(const std::string& key) const;
    std::optional<std::uint16_t> savedOriginalUInt16(const std::string& key) const;

    std::string chargeControlKey() const { return keyMap_->chargeControlKey; }
    std::vector<std::string> chargeControlKeyCandidates() const;
    std::optional<std::string> resolvedChargeControlKey();
    bool enableCharging();
    bool disableCharging();
    std::optional<bool> isChargingEnabled();
    std::optional<std::string> dischargeControlKey();
    bool enableDischarge();
    bool disableDischarge();
    bool setPassthroughMode();
    bool setNormalMode();

    std::optional<double> readBatteryTemperature() const;
    std::optional<double> readBatteryVoltage() const;
    std::optional<int> readRemainingCapacity() const;
    std::optional<int> readFullChargeCapacity() const;
    std::optional<int> readDesignCapacity() const;
    std::optional<int> readCycleCount() const;
    std::optional<double> readChargingCurrent() const;
    std::optional<double> readDischargingCurrent() const;
    std::optional<bool> isPluggedIn() const;
    SMCBatteryData readBatteryData();
    std::optional<SMCInstantPowerTelemetry> readInstantPowerTelemetry() const;
    std::vector<ScannedKey> scanAvailableKeys() const;

    const std::vector<std::string> dischargeControlKeyCandidates{"CHIE", "CH0I"};
    const std::vector<std::string> temperatureCandidateKeys{"TB0T", "TB1T", "TB2T", "TB3T", "Th0H", "Tp0H", "Ts0S"};
    const std::vector<std::string> voltageCandidateKeys{"BV01", "BV03", "BB0V", "B0VT"};
    const std::vector<std::string> remainingCapacityKeys{"B0RM", "BRRC", "B0RC"};
    const std::vector<std::string> fullChargeCapacityKeys{"BFCL", "BRMC", "B0FC"};
    const std::vector<std::string> designCapacityKeys{"B0FC", "BDSC", "B0DC"};
    const std::vector<std::string> cycleCountKeys{"B0CT", "BRSC", "BCSC"};
    const std::vector<std::string> chargingCurrentKeys{"B0CH", "BCL1"};
    const std::vector<std::string> dischargingCurrentKeys{"B0DC", "BDL1"};
    // Not "B0AC": it holds the battery current, whose first byte says
    // nothing about the adapter.
    const std::vector<std::string> adapterStatusKeys{"ACDC"};

private:
    // A copy of the connection record while it is open.
    std::optional<SMCConnection> openConnection() const;
    std::optional<std::string> resolveKey(const std::vector<std::string>& candidates, bool fallBackToMapKey,
                                          std::optional<std::string>& cache, bool& cached, const char* logFormat,
                                          const char* noneText);
    template <class T, class Read, class Write>
    bool writeSaving(const std::string& key, T value, std::map<std::string, T>& originals, Read read, Write write);
    std::optional<double> readBatteryCurrentPower() const;

    platform::Platform& platform_;
    SMCArchitecture architecture_;
    std::string machineModel_;
    const SMCKeyMap* keyMap_;

    // Guards the connection record, its flag and the key caches.
    mutable std::mutex stateMutex_;
    bool isConnected_ = false;
    SMCConnection conn_;
    std::optional<std::string> resolvedChargeKey_;
    bool hasResolvedChargeKey_ = false;
    std::optional<std::string> resolvedDischargeKey_;
    bool hasResolvedDischargeKey_ = false;

    // With savedMutex_ held: keeps saved_ on disk when there is a file.
    void persistSavedLocked();

    // Held across save-and-write and across a whole restore; taken before
    // stateMutex_, never after it.
    mutable std::mutex savedMutex_;
    std::optional<SMCSavedValuesFile> savedFile_;
    SMCSavedValues saved_;
};

}  // namespace kelvara::helper
