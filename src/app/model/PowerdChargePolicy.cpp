/*
 * Missing or mistyped fields decode to defaults: soclimit 0, terminated false, and a reason that
 * is not text leaves reason empty.
 */
#include "app/model/PowerdChargePolicy.h"

namespace kelvara::app {

PowerdChargePolicy::PowerdChargePolicy(const KeyedArchiveCoder& coder)
    : socLimit_(coder.decodeInteger("soclimit")), terminated_(coder.decodeBool("terminated")) {
    if (auto reason = coder.decodeObject("reason"); reason && reason->asString()) reason_ = *reason->asString();
}

}  // namespace kelvara::app
