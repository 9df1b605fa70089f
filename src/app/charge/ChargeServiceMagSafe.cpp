// The MagSafe connector's light: remembered in the defaults and sent to the
// helper.
#include <string>

#include "app/charge/ChargeService.h"
#include "app/charge/XPCClient.h"
#include "base/Log.h"

namespace kelvara::app {

void ChargeService::setMagSafeLEDMode(MagSafeLEDMode mode) {
    const std::string raw(rawText(mode));
    write("magsafeLEDMode", platform::PropertyValue::string(raw));
    xpcClient_->setMagSafeLED(raw, onMain([raw](ChargeService&, bool success, std::string message) {
        // No error is shown for the light, and an error shown for something
        // else stays.
        if (!success) Log::writef("ChargeService", "MagSafe 指示灯未能设为 %s：%s", raw.c_str(), message.c_str());
    }));
}

}  // namespace kelvara::app
