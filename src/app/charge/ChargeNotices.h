#pragma once
// The notices the charge engine posts. The application hands in the user
// notification service; tests hand in a recorder.
#include <cstdint>

namespace kelvara::app {

class ChargeNotices {
public:
    virtual ~ChargeNotices() = default;
    virtual void topUpWhileUnplugged() = 0;
    virtual void topUpWhileCalibration() = 0;
    virtual void dischargeWhileUnplugged() = 0;
    virtual void dischargeCompleted(std::int64_t limit) = 0;
    virtual void dischargeInfo(bool started) = 0;
};

}  // namespace kelvara::app
