/*
 * Wires the panel's services into the header, helper-banner and widget-editor models, and answers
 * the view's questions from the services on demand. The constructor builds the sub-models and runs
 * refresh once. After that, the view calls refresh whenever the services change: it pushes fresh
 * inputs into the header and banner and syncs the editor with the shown widgets. Measured heights
 * and edit-mode flips reach the host through onContentSizeChange.
 */
#include "app/panel/MenuBarContentModel.h"

#include <algorithm>
#include <cmath>

#include "app/charge/ChargeService.h"
#include "app/charge/NotificationService.h"
#include "app/charge/XPCClient.h"
#include "app/model/BatteryService.h"
#include "app/model/SettingsManager.h"
#include "app/panel/PopoverWidgetRegionRegistry.h"
#include "base/EnumText.h"

namespace kelvara::app {

namespace {

// The closures capture the service pointers, not the services struct, and rely on the services
// outliving the banner. The install calls pass the banner's completion straight through to the
// charge service.
HelperBannerActions bannerActions(const MenuBarContentServices& s) {
    HelperBannerActions a;
    ChargeService* charge = s.charge;
    XPCClient* xpc = s.xpc;
    a.retryConnection = [xpc] { xpc->retryConnection(); };
    a.installHelper = [charge](HelperBannerActions::Completion done) {
        charge->installPrivilegedHelper(std::move(done));
    };
    a.installHelperWithAdminPrivileges = [charge](HelperBannerActions::Completion done) {
        charge->installPrivilegedHelperWithAdmin(std::move(done));
    };
    a.openLoginItemsSettings = [charge] { charge->openLoginItemsSettings(); };
    // An injected notice poster wins; otherwise the shared notification service posts the notice.
    a.installSucceeded = s.helperInstallSuccess ? s.helperInstallSuccess
                                                : [] { NotificationService::shared().helperInstallSuccess(); };
    return a;
}

// openSettings is copied as given and may be empty when the services carry no handler.
ChargeControlHeaderActions headerActions(const MenuBarContentServices& s) {
    ChargeControlHeaderActions a;
    ChargeService* charge = s.charge;
    a.setChargeLimit = [charge](std::int64_t v) { charge->setChargeLimit(v); };
    a.setAutoDischarge = [charge](bool on) { charge->setAutoDischarge(on); };
    a.toggleFullCharge = [charge] { charge->toggleFullCharge(); };
    a.openSettings = s.onOpenSettings;
    return a;
}

}  // namespace

MenuBarContentModel::WidgetInfo MenuBarContentModel::info(PopoverWidgetKey key) {
    switch (key) {
        case PopoverWidgetKey::highUsage: return {"高功耗应用程序", "cpu"};
        case PopoverWidgetKey::specs: return {"规格", "waveform.path.ecg"};
        case PopoverWidgetKey::powerMode: return {"电源模式", "bolt"};
        case PopoverWidgetKey::health: return {"电池健康", "info.circle"};
        case PopoverWidgetKey::ports: return {"端口与线缆", "cable.connector"};
        case PopoverWidgetKey::levelGraph: return {"电池电量", "battery.100"};
        case PopoverWidgetKey::tempGraph: return {"电池温度", "flame"};
        case PopoverWidgetKey::wattsGraph: return {"功耗", "bolt.fill"};
        case PopoverWidgetKey::capacityGraph: return {"最大容量", "heart"};
    }
    // Reached only for a value outside the enumerators; it gives an empty title and symbol.
    return {};
}

// Members are initialised in declaration order, so regions_ is set before editor_ uses it;
// reordering the fields in the header would hand editor_ an unset pointer. A null regions service
// falls back to the shared registry.
MenuBarContentModel::MenuBarContentModel(MenuBarContentServices services)
    : services_(std::move(services)),
      header_(headerActions(services_)),
      helperBanner_(*services_.main, bannerActions(services_)),
      regions_(services_.regions ? services_.regions : &PopoverWidgetRegionRegistry::shared()),
      editor_(*services_.settings, *services_.main, *regions_) {
    refresh();
    lastEditMode_ = editMode();  // the first state is no change
}

std::vector<PopoverWidgetKey> MenuBarContentModel::shownWidgets(const SettingsManager& settings) {
    std::vector<PopoverWidgetKey> out;
    for (const auto& raw : settings.normalizedPopoverWidgetOrder()) {
        // Stored texts that name no known key are skipped, as are widgets whose switch is off.
        const auto key = fromRawText<PopoverWidgetKey>(raw);
        if (key && isEnabled(*key, settings)) out.push_back(*key);
    }
    return out;
}

double MenuBarContentModel::listHeight(double maximumHeight, double widgetContentHeight, bool editMode,
                                       double editPanelHeight) {
    const double edit = editMode ? editPanelHeight : 0;
    // Example: maximum 1200, content 500, no edit panel gives max(1071, 120) = 1071, then min
    // gives 500. With maximum 200 and a 100-pt edit panel the difference is −29, so the floor of
    // 120 applies, still capped by the content height.
    return std::min(std::max(maximumHeight - kChromeHeight - edit, kMinimumListHeight), widgetContentHeight);
}

double MenuBarContentModel::listHeight() const {
    return listHeight(services_.maximumHeight, widgetContentHeight_, editMode(), editPanelHeight_);
}

bool MenuBarContentModel::acceptHeight(double height, double& stored) {
    // Non-finite heights are dropped. With 180 stored, 180.4 is ignored, while 181 is stored and
    // reported.
    if (!std::isfinite(height) || std::abs(height - stored) <= kHeightTolerance) return false;
    stored = height;
    contentSizeChanged();
    return true;
}

bool MenuBarContentModel::reportWidgetHeight(double height) { return acceptHeight(height, widgetContentHeight_); }
bool MenuBarContentModel::reportEditHeight(double height) { return acceptHeight(height, editPanelHeight_); }

void MenuBarContentModel::contentSizeChanged() {
    if (services_.onContentSizeChange) services_.onContentSizeChange();
}

// Each call rebuilds both inputs from the services rather than patching the previous ones.
void MenuBarContentModel::refresh() {
    const ChargeService& charge = *services_.charge;
    ChargeControlHeaderInput in;
    in.chargeLimit = charge.chargeLimit();
    in.autoDischargeEnabled = charge.autoDischargeEnabled();
    in.fullChargeRestoreLimit = charge.fullChargeRestoreLimit();
    in.lowerBound = lowerBound();
    in.isConnected = services_.xpc->isConnected();
    header_.setInput(in);

    HelperBannerInput banner;
    banner.installed = charge.isPrivilegedHelperInstalled();
    banner.daemonStatusText = charge.helperDaemonStatusText();
    banner.needsApproval = charge.helperNeedsApproval();
    helperBanner_.setInput(std::move(banner));

    editor_.sync(shownWidgets());
    const bool edit = editMode();
    // During the constructor's call lastEditMode_ is empty, so only a flip between later refreshes
    // reaches the host.
    if (lastEditMode_ && *lastEditMode_ != edit) {
        lastEditMode_ = edit;
        contentSizeChanged();
    }
    lastEditMode_ = edit;
}

int MenuBarContentModel::lowerBound() const {
    // The bound comes from the header model's rule over the two capability flags, so the header
    // and the bar share one floor.
    return ChargeControlHeaderModel::lowerBound(services_.charge->isNativeChargeLimitSupported(),
                                                services_.charge->allowChargeLimitsBelow80());
}

BatteryPercentageBarInput MenuBarContentModel::barInput() const {
    const ChargeService& charge = *services_.charge;
    BatteryPercentageBarInput in;
    in.status = services_.battery->status();
    in.isDischarging = charge.isDischarging();
    // The stored limit is 64-bit; the bar takes an int.
    in.chargeLimit = int(charge.chargeLimit());
    in.lowerBound = lowerBound();
    // The bar's top is always 100, whatever the lower bound.
    in.upperBound = 100;
    in.isSailing = charge.isSailingModeEnabled();
    return in;
}

// Writes straight to the charge service; the next refresh carries the new limit into the header.
void MenuBarContentModel::barLimitChanged(int limit) { services_.charge->setChargeLimit(limit); }

// A drag preview only reaches the header; nothing is written to the charge service here.
void MenuBarContentModel::barPreviewChanged(std::optional<int> preview) { header_.setLimitDragPreview(preview); }

std::optional<std::string> MenuBarContentModel::nativeLimitNotice() const {
    const auto& notice = services_.charge->nativeLimitNotice();
    // An empty notice counts as none, so the view never draws a blank notice.
    if (notice && notice->empty()) return std::nullopt;
    return notice;
}

bool MenuBarContentModel::showsHelperBanner() const { return services_.charge->shouldShowHelperSetupBanner(); }

std::optional<BannerCheckResult> MenuBarContentModel::systemCheckBanner() const {
    // The banner shows only with a check source and the setting on; a missing nativeControlReady
    // counts as not ready.
    if (!services_.systemCheck || !services_.settings->showSystemCheck()) return std::nullopt;
    const auto& result = services_.systemCheck->get();
    if (!result) return std::nullopt;
    const bool ready = services_.nativeControlReady && services_.nativeControlReady();
    auto shown = result->filtered(ready);
    // A filtered result without warnings hides the banner.
    if (!shown.hasWarnings()) return std::nullopt;
    return shown;
}

void MenuBarContentModel::openSystemBatterySettings() {
    if (services_.openSystemBatterySettings) services_.openSystemBatterySettings();
}

MenuBarContentModel::PowerModeWidget MenuBarContentModel::powerModeWidget() const {
    return powerModeWidget(services_.battery->status());
}

// Depends on the snapshot alone, so the view can compute it from any status.
MenuBarContentModel::PowerModeWidget MenuBarContentModel::powerModeWidget(const BatteryStatus& status) {
    PowerModeWidget w;
    w.lowPowerShown = status.isLowPowerMode;
    w.stateText = w.lowPowerShown ? "低电量模式已开启" : "已关闭";
    return w;
}

// The label reads the battery snapshot, the action the engine's mirror.
void MenuBarContentModel::pressPowerMode() { services_.charge->toggleLowPowerMode(); }

AccentColorChoice MenuBarContentModel::accentColor() const { return services_.settings->accentColorChoice(); }
// Edit mode lives in settings, which is why refresh compares it with lastEditMode_ instead of
// being told of changes.
bool MenuBarContentModel::editMode() const { return services_.settings->popoverEditMode(); }
bool MenuBarContentModel::reduceTransparency() const { return services_.settings->reduceTransparency(); }

}  // namespace kelvara::app
