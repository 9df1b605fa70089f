#pragma once
// The static card that announces coming features; shown only on the page
// without a focus.
#include <array>

#include "app/settings/Tone.h"

namespace kelvara::app {

struct UpcomingFeature {
    const char* systemName;
    Tint color;
    const char* title;  // shown verbatim
    const char* desc;   // shown verbatim
};

struct UpcomingFeaturesModel {
    static constexpr const char* kHeading = "即将推出";
    static constexpr double kSymbolOpacity = 0.6;
    static constexpr std::array<UpcomingFeature, 3> kItems{{
        {"timer", Tint::blue, "定时任务", "自动化充电"},
        {"paintbrush", Tint::pink, "外观定制", "菜单栏样式等"},
        {"globe", Tint::green, "多语言", "中英双语"},
    }};
};

}  // namespace kelvara::app
