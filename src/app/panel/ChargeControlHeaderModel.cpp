/*
 * Implements the header's rules as plain state and callbacks: input values decide the texts and
 * button states, and each press or commit calls its action only when that action is set. A limit
 * edit runs beginEditing, then any number of setLimitDraft calls, then commitLimitDraft or
 * cancelEditing.
 */
#include "app/panel/ChargeControlHeaderModel.h"

#include <algorithm>

#include "app/panel/LimitFieldText.h"

namespace kelvara::app {

int ChargeControlHeaderModel::lowerBound(bool nativeLimitSupported, bool allowChargeLimitsBelow80) {
    if (nativeLimitSupported) return 80;
    return allowChargeLimitsBelow80 ? 20 : 80;
}

ChargeControlHeaderModel::ChargeControlHeaderModel(ChargeControlHeaderActions actions) : actions_(std::move(actions)) {}

std::int64_t ChargeControlHeaderModel::shownLimit() const {
    // A drag preview from the charge bar takes precedence over the committed limit, so the pill
    // follows the handle while it moves.
    return limitDragPreview_ ? std::int64_t(*limitDragPreview_) : input_.chargeLimit;
}

std::string ChargeControlHeaderModel::pillText() const { return "限制：" + std::to_string(shownLimit()) + "%"; }

std::string ChargeControlHeaderModel::pillTooltip() const {
    return "点击直接输入目标百分比（" + std::to_string(input_.lowerBound) + "…100%）";
}

void ChargeControlHeaderModel::beginEditing() {
    editingLimit_ = true;
    // The draft starts from the committed limit, never from a drag preview.
    limitDraft_ = std::to_string(input_.chargeLimit);
}

const std::string& ChargeControlHeaderModel::setLimitDraft(const std::string& text) {
    limitDraft_ = LimitFieldText::filter(text);
    return limitDraft_;
}

void ChargeControlHeaderModel::commitLimitDraft() {
    if (!editingLimit_) return;
    // Closed first: setChargeLimit may publish, and a redraw must not find
    // the field still open.
    editingLimit_ = false;
    const auto value = LimitFieldText::parse(limitDraft_);
    if (!value) return;
    // Out-of-range numbers are pulled into range rather than refused: with lowerBound 80, a draft
    // of 150 sends 100 and a draft of 30 sends 80.
    const std::int64_t clamped = std::clamp<std::int64_t>(*value, input_.lowerBound, 100);
    if (actions_.setChargeLimit) actions_.setChargeLimit(clamped);
}

void ChargeControlHeaderModel::cancelEditing() {
    editingLimit_ = false;
    limitDraft_.clear();
}

ChargeControlHeaderModel::Button ChargeControlHeaderModel::dischargeButton() const {
    Button b;
    b.title = "放电模式";
    b.symbol = "minus.circle";
    b.active = input_.autoDischargeEnabled;
    // Disabled and faded to 0.45 while the helper is not connected; pressDischarge checks the same
    // flag.
    b.enabled = input_.isConnected;
    b.opacity = b.enabled ? 1.0 : kDisabledOpacity;
    b.tooltip = input_.isConnected
                    ? "将电池放电至充电上限（" + std::to_string(input_.chargeLimit) +
                          "%），到达后自动停止并转入直通供电（电源直接供电，电池不充不放）。"
                    : "放电需要特权辅助工具，当前未连接（点下方“安装”）";
    return b;
}

ChargeControlHeaderModel::Button ChargeControlHeaderModel::fullChargeButton() const {
    Button b;
    b.title = "充满";
    b.symbol = "plus.circle";
    // Active when the committed limit is 100 or more; enabled keeps its default, so this button is
    // never drawn disabled.
    b.active = input_.chargeLimit >= 100;
    b.tooltip = b.active ? "取消充满，恢复限制 " + std::to_string(input_.fullChargeRestoreLimit) + "%"
                         : "将电池充电至100%";
    return b;
}

void ChargeControlHeaderModel::pressDischarge() {
    if (!input_.isConnected) return;  // drawn disabled
    // Sends the opposite of the current state, so each press toggles auto-discharge.
    if (actions_.setAutoDischarge) actions_.setAutoDischarge(!input_.autoDischargeEnabled);
}

void ChargeControlHeaderModel::pressFullCharge() {
    if (actions_.toggleFullCharge) actions_.toggleFullCharge();
}

void ChargeControlHeaderModel::pressSettings() {
    if (actions_.openSettings) actions_.openSettings();
}

}  // namespace kelvara::app
