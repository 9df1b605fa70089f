/*
 * Maps each support category to the caption shown under the picker and to its word for typed
 * commands.
 */
#include "app/settings/SupportCategory.h"

namespace kelvara::app {

const char* descriptionLine(SupportCategory category) {
    switch (category) {
        case SupportCategory::general: return "使用方法、兼容性、功能咨询等一般性问题";
        case SupportCategory::bug: return "请尽量写清复现步骤与期望行为，诊断信息会帮你省去来回追问";
        case SupportCategory::feature: return "想要的功能或改进建议，说说你的使用场景";
    }
    // Reached only by a value outside the three cases; gives an empty text.
    return "";
}

const char* categoryWord(SupportCategory category) {
    switch (category) {
        case SupportCategory::general: return "general";
        case SupportCategory::bug: return "bug";
        case SupportCategory::feature: return "feature";
    }
    return "";
}

}  // namespace kelvara::app
