/*
 * Backs the settings page: it turns preferences and services into labels, slider values, hints and
 * feedback text, and carries out the page's actions. Each service in services_ is checked before
 * use, with a fallback (the system clock, the platform's system info, an empty dictionary) or with
 * nothing done. An action that changes what the page shows sets a public field such as a feedback
 * line, the helper message or a confirmation flag, then calls notify. Completions of helper
 * installs, the uninstall and update checks are tied to lifetime_, and change observers are kept
 * in subscriptions_ for the page's life.
 */
#include "app/settings/AppearanceModel.h"

#include "base/MarkupText.h"

#include <cmath>
#include <ctime>

#include "app/charge/ChargeService.h"
#include "app/charge/NotificationService.h"
#include "app/charge/XPCClient.h"
#include "app/model/SettingsManager.h"
#include "app/settings/SettingsExport.h"
#include "app/settings/SupportIssue.h"
#include "base/Format.h"
#include "platform/Pasteboard.h"
#include "platform/Platform.h"
#include "platform/SystemInfo.h"
#include "platform/UserDefaults.h"
#include "platform/Workspace.h"

#ifndef KELVARA_NEW_ISSUE_URL
#error "the build names the project's pages"
#endif

namespace kelvara::app {

// The four values come from build macros in the order new-issue page, issue list, tracker name,
// releases page; the #error above stops the build when the first is undefined.
SupportAddresses SupportAddresses::project() {
    return {KELVARA_NEW_ISSUE_URL, KELVARA_ISSUE_LIST_URL, KELVARA_ISSUE_TRACKER_NAME, KELVARA_RELEASES_URL};
}

AppearanceModel::AppearanceModel(AppearanceServices services) : services_(std::move(services)) {
    // The helper card reads the link itself, so it follows the link coming
    // up or going down even when the engine publishes nothing then.
    if (services_.charge) {
        auto& xpc = services_.charge->xpcClient();
        // Both observers ignore the new value and only call notify; the page then re-reads the
        // link through helperStatusLine.
        subscriptions_.push_back(xpc.isConnected.observeChanges([this](bool) { notify(); }));
        subscriptions_.push_back(xpc.isHelperInstalled.observeChanges([this](bool) { notify(); }));
    }
    // The light's mode goes to the helper on each change while the page
    // lives, never for the value it opens with.
    if (services_.settings && services_.charge) {
        // The last mode sent lives in a shared_ptr so the copied lambda can update it; it starts
        // at the current value, so the opening value and any repeat of the same mode are never
        // sent.
        auto last = std::make_shared<MagSafeLEDMode>(services_.settings->magsafeLEDMode());
        subscriptions_.push_back(services_.settings->magsafeLEDMode.observeChanges([this, last](MagSafeLEDMode mode) {
            if (mode == *last) return;
            *last = mode;
            services_.charge->setMagSafeLEDMode(mode);
        }));
    }
}

const std::vector<AppearanceCard>& AppearanceModel::cards() {
    // Function-local static, built once on first call; the vector's order is the order of the
    // page's cards.
    static const std::vector<AppearanceCard> all{
        {"privilegedHelperSection", 12},  {"systemIntegrationSection", 12}, {"visualEffectsSection", 12},
        {"magsafeLEDSection", 12},        {"mainIconOptionsSection", 12},   {"batteryHealthDisplaySection", 12},
        {"batterySpecDisplaySection", 12}, {"adapterInfoSection", 12},      {"stavioStatusSection", 12},
        {"menuBarLayoutSection", 16},     {"rightClickSection", 12},        {"flipDockSection", 0},
        {"quickActionsSection", 12},      {"shortcutsSection", 10},         {"desktopGraphSection", 10},
        {"accentColorSection", 12},       {"softwareUpdateSection", 12},    {"supportSection", 12},
    };
    return all;
}

const std::vector<DisplayCard>& AppearanceModel::displayCards() {
    using S = SettingsManager;
    // Each row pairs a title and description with a pointer to the SettingsManager member it
    // switches, so one view can draw any card's switches.
    static const std::vector<DisplayCard> all{
        {"mainIconOptionsSection", "主图标选项", "photo.fill", "菜单栏固定为 iOS 风格电池图标",
         {{"在图标内显示百分比", "在 iOS 风格电池图标内部显示电量百分比", &S::showPercentageInIcon},
          {"低电量时变色", "电量低于 20% 时图标变为红色", &S::lowPowerColorEnabled}}},
        {"batteryHealthDisplaySection", "电池健康显示项", "heart.fill", "选择在下拉面板中显示的电池健康信息",
         {{"最大容量", "显示电池健康度百分比", &S::showMaxCapacity},
          {"全充容量 (mAh)", "显示当前全充电容量", &S::showMacOSCapacity},
          {"设计容量 (mAh)", "显示出厂设计容量", &S::showMacOSStatus},
          {"循环次数", "显示电池循环计数", &S::showCycleCount}}},
        {"batterySpecDisplaySection", "电池规格显示项", "info.circle.fill", "选择在下拉面板中显示的电池规格信息",
         {{"温度", "显示电池当前温度", &S::showTemperature},
          {"剩余时间", "显示预计充电/放电剩余时间", &S::showTimeRemaining},
          {"电流", "显示当前电流 (mA)", &S::showCurrent},
          {"电压", "显示当前电压 (V)", &S::showVoltage},
          {"功率", "显示当前实际功率 (W)", &S::showPower},
          {"系统负载", "显示整机负载功率 (W)", &S::showSystemLoad}}},
        {"adapterInfoSection", "电源适配器", "powerplug.fill", "显示电源适配器连接信息",
         {{"显示适配器信息", "在下拉面板中显示电源适配器状态", &S::showAdapterInfo}}},
        {"stavioStatusSection", "Stavio 状态显示项", "bolt.shield.fill", "选择在下拉面板中显示的 Stavio 状态",
         {{"充电限制状态", "显示当前充电限制模式", &S::showChargeLimitStatus},
          {"航海模式状态", "显示航海模式启用状态", &S::showSailingStatus},
          {"校准状态", "显示电池校准进度", &S::showCalibrationStatus}}},
    };
    return all;
}

std::string AppearanceModel::itemSpacingLabel() const {
    const double v = settings().menuItemSpacing();
    // A NaN or infinite spacing shows a dash instead of a number; otherwise "%.0f" rounds, so 8.6
    // shows as "9 pt".
    return std::isfinite(v) ? format("%.0f pt", v) : std::string("— pt");
}

double AppearanceModel::itemSpacingSliderValue() const { return settings().menuItemSpacing(); }

// std::round takes halves away from zero, so a slider at 7.5 stores 8.
void AppearanceModel::itemSpacingSliderMoved(double value) { settings().menuItemSpacing = std::round(value); }

std::string AppearanceModel::updateIntervalLabel() const {
    return format("%lld", static_cast<long long>(settings().updateInterval())) + " 秒";
}

double AppearanceModel::updateIntervalSliderValue() const {
    return static_cast<double>(settings().updateInterval());
}

void AppearanceModel::updateIntervalSliderMoved(double value) {
    if (!std::isfinite(value)) return;
    // Non-finite values are dropped before the cast; finite ones are truncated toward zero, so 4.9
    // stores 4.
    settings().updateInterval = static_cast<std::int64_t>(std::trunc(value));
}

const char* AppearanceModel::rightClickLabel(RightClickBehavior behavior) {
    switch (behavior) {
        case RightClickBehavior::openMenu: return "打开菜单";
        case RightClickBehavior::quickToggle: return "快速切换";
        case RightClickBehavior::showApp: return "显示应用";
    }
    // Reached only for a value outside the enumerators, which gives an empty label.
    return "";
}

const char* AppearanceModel::rightClickDescription(RightClickBehavior behavior) {
    switch (behavior) {
        case RightClickBehavior::openMenu: return "右键点击时打开下拉菜单，与左键行为相同";
        case RightClickBehavior::quickToggle: return "右键点击时快速切换充电限制开关";
        case RightClickBehavior::showApp: return "右键点击时显示应用主窗口";
    }
    return "";
}

const char* AppearanceModel::accentLabel(AccentColorChoice choice) {
    switch (choice) {
        case AccentColorChoice::system: return "系统";
        case AccentColorChoice::black: return "黑色";
        case AccentColorChoice::blue: return "蓝色";
    }
    return "";
}

bool AppearanceModel::isAccentSelected(AccentColorChoice choice) const {
    return settings().accentColorChoice() == choice;
}

void AppearanceModel::chooseAccent(AccentColorChoice choice) { settings().accentColorChoice = choice; }

void AppearanceModel::openShortcuts() {
    // Nothing is shown either way.
    if (services_.workspace) services_.workspace->openURL(kShortcutsURL);
}

void AppearanceModel::askToResetAll() {
    resetAllConfirmation = true;
    notify();
}

// The flag is cleared and the store reset first, so the engine setters below read the default
// values; one notify follows once the feedback is set.
void AppearanceModel::confirmResetAll() {
    resetAllConfirmation = false;
    settings().resetToDefaults();
    // The engine keeps the values it runs with; the keys it shares with the
    // store were just reset, so it takes them through its setters and what
    // it shows is what the next launch reads.
    if (services_.charge) {
        services_.charge->setChargeLimit(settings().chargeLimit());
        services_.charge->setOverheatThreshold(settings().overheatThreshold());
    }
    quickActionFeedback = kResetFeedback;
    notify();
}

void AppearanceModel::cancelResetAll() {
    resetAllConfirmation = false;
    notify();
}

void AppearanceModel::writeFile(const std::string& folder, const std::string& prefix, const std::string& json,
                                const char* failurePrefix, const char* successPrefix, bool settingsFile) {
    // The injected clock is used when there is one, so the name stamp can be fixed; otherwise the
    // system clock.
    const WallTime now = services_.clock ? services_.clock->wallNow() : std::chrono::system_clock::now();
    // home/folder/prefix + stamp + ".json", for example home/Downloads/ followed by the prefix,
    // the stamp and the extension.
    const std::string path =
        services_.home.string() + "/" + folder + "/" + prefix + SettingsExport::nameStamp(now) + ".json";
    // write returns an error message on failure; the feedback then becomes failurePrefix + message
    // and no notification is posted.
    if (auto error = SettingsExport::write(path, json)) {
        quickActionFeedback = failurePrefix + *error;
        notify();
        return;
    }
    quickActionFeedback = successPrefix + path;
    notify();
    if (services_.notifications) {
        // settingsFile picks which notification is posted for the same written path.
        if (settingsFile) {
            services_.notifications->settingsExported(path);
        } else {
            services_.notifications->debugInfoSaved(path);
        }
    }
}

void AppearanceModel::exportSettingsDomain() {
    const WallTime now = services_.clock ? services_.clock->wallNow() : std::chrono::system_clock::now();
    // Without a defaults service an empty dictionary is exported, not nothing.
    const auto domain = services_.defaults ? services_.defaults->dictionaryRepresentation() : platform::PropertyDict{};
    auto json = SettingsExport::serialize(SettingsExport::settingsDocument(now, services_.bundleInfo, domain));
    // serialize yields an empty optional on failure; then no file is written and only the feedback
    // changes.
    if (!json) {
        quickActionFeedback = "设置文件生成失败";
        notify();
        return;
    }
    writeFile("Downloads", "Kelvara-设置-", *json, "导出失败：", "已导出到「下载」：", true);
}

void AppearanceModel::saveDebugBundle() {
    const WallTime now = services_.clock ? services_.clock->wallNow() : std::chrono::system_clock::now();
    auto json =
        SettingsExport::serialize(SettingsExport::debugDocument(now, services_.bundleInfo, supportDiagnostics()));
    if (!json) {
        quickActionFeedback = "调试文件生成失败";
        notify();
        return;
    }
    writeFile("Desktop", "Kelvara-调试-", *json, "保存失败：", "已保存：", false);
}

std::string AppearanceModel::supportDiagnostics() const {
    // Without an injected source the platform's own system info is used; each named value is read
    // as a string.
    auto& info = services_.systemInfo ? *services_.systemInfo : platform::Platform::current().systemInfo();
    auto value = [&info](const char* name) { return info.stringValue(name); };
    return SupportIssue::diagnostics(services_.bundleInfo, value("kern.osproductversion"), value("hw.model"),
                                     value("machdep.cpu.brand_string"));
}

void AppearanceModel::chooseSupportCategory(SupportCategory category) {
    supportCategory = category;
    notify();
}

void AppearanceModel::openSupportIssue() {
    // The old feedback is cleared first so a failed attempt never shows a stale success line.
    supportFeedback.reset();
    const std::string diagnostics = supportDiagnostics();
    const auto& addresses = services_.addresses;
    const auto url = SupportIssue::url(addresses.newIssuePage, SupportIssue::title(supportCategory),
                                       SupportIssue::body(supportCategory, diagnostics));
    // Success needs all three: a URL could be built, a workspace exists and openURL reports true;
    // any miss falls through to copying the diagnostics instead.
    if (url && services_.workspace && services_.workspace->openURL(*url)) {
        supportFeedback = "已在浏览器打开 " + addresses.trackerName + "，粘贴诊断信息即可提交";
        notify();
        return;
    }
    supportFeedback =
        "无法打开浏览器，诊断信息已复制到剪贴板，可手动访问 " + SupportIssue::withoutScheme(addresses.issueList);
    if (services_.pasteboard) {
        // Contents are cleared before setString, so the pasteboard holds only the diagnostics
        // text.
        services_.pasteboard->clearContents();
        services_.pasteboard->setString(diagnostics);
    }
    notify();
}

void AppearanceModel::copyDiagnostics() {
    if (services_.pasteboard) {
        services_.pasteboard->clearContents();
        services_.pasteboard->setString(supportDiagnostics());
    }
    supportFeedback = kCopiedFeedback;
    notify();
}

bool AppearanceModel::isHelperInstalled() const {
    return services_.charge && services_.charge->isPrivilegedHelperInstalled();
}

std::string AppearanceModel::helperStatusLine() const {
    if (!isHelperInstalled()) {
        return "放电、SMC 充电控制与合盖禁睡将无法使用。请用下方按钮安装：推荐「用管理员密码安装」，一次授权立即生效。";
    }
    // Three states: not installed, installed and connected, and installed but not connected, which
    // also shows the daemon's status text.
    if (services_.charge->xpcClient().isConnected()) return "已连接：放电与 SMC 充电控制可用";
    return "已安装但尚未连接（守护进程：" + services_.charge->helperDaemonStatusText() + "）——正在自动重连";
}

bool AppearanceModel::showsOpenSystemSettings() const {
    // The button shows only with an engine, no helper installed, and the engine reporting that
    // approval is needed.
    return services_.charge && !isHelperInstalled() && services_.charge->helperNeedsApproval();
}

void AppearanceModel::onMain(std::function<void(AppearanceModel&)> fn) {
    auto run = weakCapture(this, lifetime_, std::move(fn));
    // With a main queue the call is posted to it; without one it runs at once on the calling
    // thread.
    if (services_.main) {
        services_.main->post(run);
    } else {
        run();
    }
}

void AppearanceModel::installHelper() {
    if (!services_.charge) return;
    helperMessage.reset();
    notify();
    // The completion may come long after (an approval prompt), when the
    // page may be gone: it holds the page weakly.
    services_.charge->installPrivilegedHelper(
        [this, alive = lifetime_.weak()](bool success, std::string message) {
            // The page's life is checked here on arrival and again by onMain's wrapper when the
            // posted task runs.
            if (alive.expired()) return;
            onMain([success, message](AppearanceModel& page) {
                // On success the message gets a prefix saying the install was submitted; on
                // failure it is shown alone.
                page.helperMessage = success ? "已提交安装：" + message : message;
                page.notify();
            });
        });
}

void AppearanceModel::installHelperWithAdmin() {
    if (!services_.charge) return;
    // Unlike installHelper, a waiting message is shown; the result's success flag is ignored and
    // its message shown as it is.
    helperMessage = "正在请求管理员授权…";
    notify();
    services_.charge->installPrivilegedHelperWithAdmin(
        [this, alive = lifetime_.weak()](bool, std::string message) {
            if (alive.expired()) return;
            onMain([message](AppearanceModel& page) {
                page.helperMessage = message;
                page.notify();
            });
        });
}

void AppearanceModel::openLoginItemsSettings() {
    if (services_.charge) services_.charge->openLoginItemsSettings();
}

void AppearanceModel::askToUninstallHelper() {
    showUninstallConfirmation = true;
    notify();
}

void AppearanceModel::confirmUninstallHelper() {
    showUninstallConfirmation = false;
    // Without an engine the confirmation still closes and the page is notified, but nothing is
    // uninstalled.
    if (!services_.charge) return notify();
    helperMessage = "正在卸载（可能需要一次管理员授权）…";
    notify();
    // Already delivered on the main queue; the page may be gone by then.
    services_.charge->uninstallPrivilegedHelper(
        weakCapture(this, lifetime_, [](AppearanceModel& page, bool, std::string message) {
            page.helperMessage = message;
            page.notify();
        }));
}

void AppearanceModel::cancelUninstallHelper() {
    showUninstallConfirmation = false;
    notify();
}

LoginItemState AppearanceModel::loginItem() const {
    // Without a provider a default-constructed state is returned.
    return services_.loginItemState ? services_.loginItemState() : LoginItemState{};
}

void AppearanceModel::loginSwitched(bool on) {
    // The stored preference follows the switch even when no setter is given.
    if (services_.setLoginItem) services_.setLoginItem(on);
    settings().autoLaunch = on;
    notify();
}

std::optional<AppearanceModel::Hint> AppearanceModel::loginHint(const LoginItemState& state) {
    switch (state.status) {
        case LoginItemState::Status::unknown: return std::nullopt;
        case LoginItemState::Status::enabled: return Hint{"checkmark.circle.fill", Hint::Color::green, "开机自启已启用"};
        case LoginItemState::Status::disabled: return Hint{"info.circle.fill", Hint::Color::secondary, "开机自启已禁用"};
        case LoginItemState::Status::error:
            return Hint{"exclamationmark.triangle.fill", Hint::Color::orange, state.message};
    }
    return std::nullopt;
}

const char* AppearanceModel::appearanceLine(AppearanceMode mode) {
    switch (mode) {
        case AppearanceMode::system: return "跟随系统的浅色/深色模式自动切换";
        case AppearanceMode::light: return "始终使用浅色模式显示应用界面";
        case AppearanceMode::dark: return "始终使用深色模式显示应用界面";
    }
    return "";
}

const char* AppearanceModel::appearanceLabel(AppearanceMode mode) {
    switch (mode) {
        case AppearanceMode::system: return "跟随系统";
        case AppearanceMode::light: return "浅色";
        case AppearanceMode::dark: return "深色";
    }
    return "";
}

const char* AppearanceModel::languageLabel(AppLanguage language) {
    switch (language) {
        case AppLanguage::system: return "跟随系统";
        case AppLanguage::english: return "English";
        case AppLanguage::chinese: return "简体中文";
    }
    return "";
}

UpdateCheckState AppearanceModel::updateState() const {
    return services_.updateState ? services_.updateState() : UpdateCheckState{};
}

AppearanceModel::UpdateResult AppearanceModel::updateResult(const UpdateCheckState& s) {
    // Checking outranks an error, an error outranks a new version; up to date needs a known latest
    // version, and a state that never checked gives none.
    if (s.isChecking) return UpdateResult::none;
    if (s.error) return UpdateResult::error;
    if (s.updateAvailable) return UpdateResult::newVersion;
    if (s.latestVersion) return UpdateResult::upToDate;
    return UpdateResult::none;
}

std::string AppearanceModel::versionText(const std::string& version) {
    // "1.2" and "v1.2" both give "v1.2", "V2" gives "v2", and an empty string gives "v".
    const bool prefixed = !version.empty() && (version[0] == 'v' || version[0] == 'V');
    return "v" + version.substr(prefixed ? 1 : 0);
}

std::string AppearanceModel::releaseNotesText(const std::string& notes) { return plainTextOfMarkup(notes); }

const std::vector<AppearanceModel::Frequency>& AppearanceModel::frequencies() {
    // Day 86400 s, week 7 × 86400 = 604800 s, month 30 × 86400 = 2592000 s.
    static const std::vector<Frequency> all{{"每天", 86400}, {"每周", 604800}, {"每月", 2592000}};
    return all;
}

std::optional<std::size_t> AppearanceModel::selectedFrequency() const {
    const auto& all = frequencies();
    for (std::size_t i = 0; i < all.size(); ++i) {
        // Only an exact match selects; any other stored interval gives nullopt, so no choice is
        // marked.
        if (all[i].seconds == settings().updateCheckInterval()) return i;
    }
    return std::nullopt;
}

void AppearanceModel::chooseFrequency(std::size_t index) {
    // An index past the end is ignored and the stored interval is kept.
    if (index < frequencies().size()) settings().updateCheckInterval = frequencies()[index].seconds;
}

std::string AppearanceModel::lastCheckText() const { return lastCheckText(settings().lastUpdateCheckDate()); }

std::string AppearanceModel::lastCheckText(std::optional<WallTime> date) {
    if (!date) return "从未检查";
    const std::time_t seconds = std::chrono::system_clock::to_time_t(*date);
    std::tm local{};
    // Converted to local time, with hour and minute zero-padded, so 9:05 shows as "09:05".
    localtime_r(&seconds, &local);
    return format("%d年%d月%d日 %02d:%02d", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                  local.tm_min);
}

void AppearanceModel::checkForUpdates() {
    // Ignored without an update service or while a check runs, so presses cannot stack checks.
    if (!services_.checkForUpdates || updateState().isChecking) return;
    // The last-check row shows the check the user just made, as it shows
    // the launch's once the shell copies its time.
    services_.checkForUpdates(weakCapture(this, lifetime_, [](AppearanceModel& page) {
        // The stored last-check date changes only when the state carries one.
        if (const auto date = page.updateState().lastCheckDate) page.settings().lastUpdateCheckDate = *date;
    }));
}

void AppearanceModel::openDownloadPage() {
    if (services_.openDownloadPage) services_.openDownloadPage();
}

void AppearanceModel::openReleasesPage() {
    const auto& address = services_.addresses.releasesPage;
    // With no releases address or no workspace, nothing happens.
    if (address.empty() || !services_.workspace) return;
    services_.workspace->openURL(address);
}

const char* AppearanceModel::magSafeLabel(MagSafeLEDMode mode) {
    switch (mode) {
        case MagSafeLEDMode::normal: return "正常";
        case MagSafeLEDMode::alwaysOff: return "关闭";
        case MagSafeLEDMode::alwaysOn: return "常亮";
    }
    return "";
}

const char* AppearanceModel::magSafeDescription(MagSafeLEDMode mode) {
    switch (mode) {
        case MagSafeLEDMode::normal: return "跟随充电状态变化";
        case MagSafeLEDMode::alwaysOff: return "始终关闭指示灯";
        case MagSafeLEDMode::alwaysOn: return "始终开启指示灯";
    }
    return "";
}

}  // namespace kelvara::app
