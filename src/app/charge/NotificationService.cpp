/*
 * Posts notices through a user notification center and checks permission at each post: send asks
 * the center for the authorization status and adds the request only when it is authorized or
 * provisional. The center is the injected one or, when none was given, the process's current
 * center, looked up at each call. The fixed notices differ only in title, body and identifier.
 */
#include "app/charge/NotificationService.h"

#include "base/Format.h"

namespace kelvara::app {

using platform::NotificationAuthorizationStatus;

NotificationService& NotificationService::shared() {
    static NotificationService service;
    return service;
}

std::shared_ptr<platform::UserNotificationCenter> NotificationService::center() const {
    return center_ ? center_ : platform::UserNotificationCenter::current();
}

void NotificationService::requestAuthorizationIfNeeded() {
    auto c = center();
    if (!c) return;
    // The callback holds the center weakly, so a center that is gone before the answer arrives
    // means no request is made.
    c->getAuthorizationStatus([weak = std::weak_ptr(c)](NotificationAuthorizationStatus status) {
        if (status != NotificationAuthorizationStatus::NotDetermined) return;
        if (auto c = weak.lock()) c->requestAuthorization(true, true, nullptr);
    });
}

void NotificationService::send(std::string title, std::string body, std::string identifier,
                               std::function<void()> done) {
    // An empty done becomes a no-op, so every exit path below can call it without a check.
    if (!done) done = [] {};
    auto c = center();
    if (!c) return done();
    c->getAuthorizationStatus([weak = std::weak_ptr(c), title = std::move(title), body = std::move(body),
                               identifier = std::move(identifier),
                               done = std::move(done)](NotificationAuthorizationStatus status) {
        // A lost center or a permission that is neither authorized nor provisional ends in done,
        // with nothing posted.
        auto c = weak.lock();
        if (!c || (status != NotificationAuthorizationStatus::Authorized &&
                   status != NotificationAuthorizationStatus::Provisional)) {
            return done();
        }
        // done runs once add reports back, whatever it reports; the error text is dropped.
        c->add({identifier, {title, body, true}}, [done](std::optional<std::string>) { done(); });
    });
}

void NotificationService::topUpWhileUnplugged() {
    send("无法充满", "当前未连接电源。连接电源后才能充电至 100%。", "topup-unplugged");
}

void NotificationService::topUpWhileCalibration() {
    send("校准进行中", "电池校准正在运行，「充满」会被跳过。校准完成后再使用。", "topup-calibration");
}

void NotificationService::dischargeWhileUnplugged() {
    send("无法开始放电", "当前未连接电源，电池已在自行放电。连接电源后再使用放电模式。", "discharge-unplugged");
}

void NotificationService::dischargeCompleted(int limit) {
    send("放电完成",
         format("已放电至 %d%% 充电上限，已切换为直通供电：电源直接供电，电池不充电也不放电。", limit),
         "discharge-completed");
}

void NotificationService::dischargeInfo(bool started) {
    send("放电模式",
         started ? "已开始主动放电，电池将放电至设定的充电上限，到达后自动转入直通供电。"
                 : "放电模式已结束，恢复正常充电策略。",
         "discharge-info");
}

void NotificationService::settingsExported(const std::string& path) { send("设置文件已导出", path, "settings-exported"); }

void NotificationService::debugInfoSaved(const std::string& path) { send("调试文件已保存", path, "debug-saved"); }

void NotificationService::helperInstallSuccess() {
    send("特权辅助工具", "特权辅助工具安装成功，放电与充电控制已就绪。", "helper-install-success");
}

void NotificationService::handBackUnfinished(bool lidSleepToo, std::function<void()> done) {
    std::string body = "退出时 Helper 未应答，充电可能仍受限制，直到再次打开本应用。";
    // The lid sentence is appended to the same body, so a single notice covers both cases.
    if (lidSleepToo) body += "合盖睡眠也可能仍处于关闭状态。";
    send("充电控制未交还", std::move(body), "handback-unfinished", std::move(done));
}

}  // namespace kelvara::app
