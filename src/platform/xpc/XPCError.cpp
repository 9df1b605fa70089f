/*
 * Gives each error code a fixed description; a value outside the four named codes falls through
 * the switch to a generic text.
 */
#include "platform/xpc/XPCError.h"

namespace kelvara::platform {

XPCError XPCError::make(XPCErrorCode code) {
    switch (code) {
        case XPCErrorCode::Interrupted: return {code, "与帮助程序的连接已中断"};
        case XPCErrorCode::Invalidated: return {code, "与帮助程序的连接已失效"};
        case XPCErrorCode::TimedOut: return {code, "帮助程序响应超时"};
        case XPCErrorCode::InvalidMessage: return {code, "消息无法发送"};
    }
    return {code, "未知错误"};
}

}  // namespace kelvara::platform
