#pragma once
// The charge-limit card: the headline, the slider's range and position, the
// low-limit warning and its calibrate button. The card keeps no value: it
// reads the engine and sends each slider value straight to its setter.
#include <cstdint>
#include <string>

#include "app/settings/Tone.h"

namespace kelvara::app {

class BatteryService;
class ChargeService;

struct ChargeLimitCardInput {
    std::int64_t chargeLimit = 80;
    bool allowChargeLimitsBelow80 = false;
    bool nativeChargeLimitSupported = false;
    bool isCalibrating = false;
    bool isPluggedIn = false;
};

struct ChargeLimitCardState {
    std::string headline;      // "80%"
    int sliderMinimum = 80;    // to 100, step 1
    int sliderValue = 80;      // the limit, at the nearest end when outside the range
    bool showsWarning = false;
    std::string warningText;
    bool calibrateEnabled = false;
    double calibrateOpacity = 0.5;
    bool showsAdapterHint = false;
};

struct ChargeLimitCardModel {
    static constexpr const char* kSymbol = "speedometer";
    static constexpr Tone kSymbolTone{Tint::blue};
    static constexpr const char* kTitle = "充电限制";
    static constexpr const char* kExplanation = "设置充电上限百分比，保护电池健康。建议设置在 70%-80%。";
    static constexpr const char* kWarningSymbol = "exclamationmark.triangle.fill";
    static constexpr const char* kWarningFormat =
        "上限低于 %lld%% 时电池会长期停在低电量，容量统计更容易失准（表现为电量跳变、低电量突然关机）。建议定期做一次完整校准。";
    static constexpr long long kWarningBelow = 50;
    static constexpr const char* kCalibrateSymbol = "wrench.and.screwdriver.fill";
    static constexpr const char* kCalibrateTitle = "立即校准";
    static constexpr const char* kAdapterHint = "需连接电源后才能校准";
    static constexpr int kSliderMaximum = 100;

    static ChargeLimitCardInput read(const ChargeService& chargeService, const BatteryService& batteryService);
    static ChargeLimitCardState make(const ChargeLimitCardInput& input);
    // 80 on the system's native limit; otherwise 20 with lower limits allowed, else 80.
    static int sliderMinimum(bool nativeChargeLimitSupported, bool allowChargeLimitsBelow80);

    // A value the thumb reached: its whole part goes to the engine.
    static void sliderMoved(ChargeService& chargeService, double value);
    static void calibrate(ChargeService& chargeService);
};

}  // namespace kelvara::app
