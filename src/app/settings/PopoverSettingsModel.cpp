/*
 * Holds the panel page's static tables: three preset cards and eight widget rows, each row naming
 * a boolean preference through a member pointer. It also keeps the page's notice about the last
 * applied preset, and for the flip dock the position reset and an animation hook kept in a
 * function-local static.
 */
#include "app/settings/PopoverSettingsModel.h"

#include "app/model/SettingsManager.h"

namespace kelvara::app {

namespace {

// A function-local static exists from its first use whatever the static initialisation order, and
// stays empty until a handler is set.
std::function<void()>& testAnimationHandler() {
    static std::function<void()> handler;
    return handler;
}

}  // namespace

const std::vector<PresetCard>& PopoverSettingsModel::presets() {
    static const std::vector<PresetCard> all{
        {PopoverStylePreset::minimalist, "极简主义", "circle.dashed", "状态、功率流和关键电池数据"},
        {PopoverStylePreset::powerUser, "高级用户", "gauge.open.with.lines.needle.84percent",
         "完整数据、功率流、图表及充电器信息"},
        {PopoverStylePreset::healthFocused, "关注健康", "heart.text.square", "电池健康状况、容量、状态及循环次数的追踪"},
    };
    return all;
}

const std::vector<WidgetRow>& PopoverSettingsModel::widgetRows() {
    using S = SettingsManager;
    static const std::vector<WidgetRow> all{
        {"规格", "电池与电源适配器的电流、电压、功率", &S::showSpecsInPopover},
        {"高功耗的应用程序", "按系统能耗记账列出最耗电的应用", &S::showHighUsageInPopover},
        {"电池健康", "健康度、状况、循环次数与容量追踪", &S::showHealthInPopover},
        {"电量图表", "最近一段时间的电量变化曲线", &S::showLevelGraphInPopover},
        {"电源模式", "显示系统低电量模式状态，可在弹层内直接切换", &S::popoverShowPowerMode},
        {"电池温度图表", "电池温度历史曲线", &S::popoverShowTempGraph},
        {"功耗图表", "系统实际功率历史曲线", &S::popoverShowWattsGraph},
        {"最大容量图表", "电池健康度（最大容量）历史曲线", &S::popoverShowCapacityGraph},
    };
    return all;
}

bool PopoverSettingsModel::isSelected(PopoverStylePreset preset) const {
    // Compares the stored raw string with the preset's raw text.
    return settings_.popoverStylePreset() == rawText(preset);
}

void PopoverSettingsModel::applyPreset(PopoverStylePreset preset) {
    apply(preset, settings_);
    for (const auto& card : presets()) {
        // Each apply replaces the notice using the matching card's title; a preset with no card
        // leaves the previous notice in place.
        if (card.preset == preset) notice_ = std::string("已套用「") + card.title + "」，可在下方小工具目录里继续微调";
    }
}

bool FlipDockSectionModel::showsOptions() const { return settings_.flipDockEnabled(); }

void FlipDockSectionModel::resetPosition() { settings_.flipDockPositionOffset = 0.0; }

void FlipDockSectionModel::previewAnimation() {
    // With no handler set, nothing happens.
    if (auto& handler = testAnimationHandler()) handler();
}

void FlipDockSectionModel::setTestAnimationHandler(std::function<void()> handler) {
    testAnimationHandler() = std::move(handler);
}

}  // namespace kelvara::app
