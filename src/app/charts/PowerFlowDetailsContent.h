#pragma once
// What the power-flow details list for one snapshot, as texts: the inputs,
// the whole-Mac load, the charging flow, the outputs, the channel sample
// handed on to the breakdown, the USB notice and the closing note.
#include <optional>
#include <string>
#include <vector>

#include "app/energy/PowerFlowComponents.h"

namespace kelvara::app {

struct PowerFlowDetailRow {
    std::string id;
    std::string name;
    std::string symbol;
    std::string watts;
    std::string explanation;
};

struct PowerFlowDetailsContent {
    static constexpr const char* kTitle = "功率明细";
    static constexpr const char* kUSBTitle = "USB / 外设";
    static constexpr const char* kUSBText = "未取得独立功率，不能用供电协商上限代替";

    std::string inputsCount;  // "1路"
    std::vector<PowerFlowDetailRow> inputs;
    std::string loadWatts;
    std::optional<std::string> chargingWatts;  // only above 0.1 W
    std::string outputsCount;  // of the visible outputs
    std::vector<PowerFlowDetailRow> outputs;  // all of them
    std::vector<PowerChannelReading> channels;
    std::optional<WallTime> channelsSampleAt;
    bool usbUnavailable = false;
    std::string closingNote;

    static PowerFlowDetailsContent of(const PowerFlowComponents& components);

    static std::string name(PowerFlowNode node, bool estimated);
    static const char* nameKey(PowerFlowNode node, bool estimated);
    static std::string symbol(PowerFlowNode node);
};

}  // namespace kelvara::app
