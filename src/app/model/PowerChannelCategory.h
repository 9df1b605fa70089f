/*
 * Names the twelve channel categories: rawValue gives each its case name as a stable identifier,
 * and title gives the label shown to the user.
 */
#pragma once
// The category of a classified energy channel, with its label.
#include <string>

namespace kelvara::app {

enum class PowerChannelCategory {
    cpu,
    gpu,
    ane,
    memory,
    display,
    peripheral,
    media,
    system,
    network,
    audio,
    storage,
    unknown,
};

// Each case maps to its own case name, so no two categories share a text.
inline const char* rawValue(PowerChannelCategory category) {
    switch (category) {
        case PowerChannelCategory::cpu: return "cpu";
        case PowerChannelCategory::gpu: return "gpu";
        case PowerChannelCategory::ane: return "ane";
        case PowerChannelCategory::memory: return "memory";
        case PowerChannelCategory::display: return "display";
        case PowerChannelCategory::peripheral: return "peripheral";
        case PowerChannelCategory::media: return "media";
        case PowerChannelCategory::system: return "system";
        case PowerChannelCategory::network: return "network";
        case PowerChannelCategory::audio: return "audio";
        case PowerChannelCategory::storage: return "storage";
        case PowerChannelCategory::unknown: return "unknown";
    }
    // A value outside the enumeration reads as unknown, here and in title.
    return "unknown";
}

// Only cpu and gpu show an uppercase abbreviation; every other case has its own descriptive label,
// and unknown's label is also the fallback below.
inline const char* title(PowerChannelCategory category) {
    switch (category) {
        case PowerChannelCategory::cpu: return "CPU";
        case PowerChannelCategory::gpu: return "GPU";
        case PowerChannelCategory::ane: return "神经网络引擎";
        case PowerChannelCategory::memory: return "内存子系统";
        case PowerChannelCategory::display: return "显示控制器";
        case PowerChannelCategory::peripheral: return "PCIe / 外设控制器";
        case PowerChannelCategory::media: return "图像 / 视频引擎";
        case PowerChannelCategory::system: return "系统常驻 / 其余片上域";
        case PowerChannelCategory::network: return "网络候选域";
        case PowerChannelCategory::audio: return "音频候选域";
        case PowerChannelCategory::storage: return "存储候选域";
        case PowerChannelCategory::unknown: return "名称尚未归类";
    }
    return "名称尚未归类";
}

}  // namespace kelvara::app
