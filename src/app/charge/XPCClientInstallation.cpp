// XPCClient: helper installation, removal and the registration status.
#include "app/charge/XPCClient.h"

namespace kelvara::app {

// With no installer the status is empty, which daemonStatusText reports as a system too old for
// registration.
std::optional<int> XPCClient::registrationStatus() {
    return deps_.installer ? deps_.installer->registrationStatus() : std::nullopt;
}

bool XPCClient::isLibraryHelperDeployed() { return deps_.installer && deps_.installer->isLibraryHelperDeployed(); }

// An empty status compares unequal to the constant, so without an installer this is false.
bool XPCClient::daemonNeedsApproval() { return registrationStatus() == kRequiresApproval; }

// A live connection wins over any registration state. Without a status, deployment alone decides;
// with one, approval and enabled come first, then deployment.
std::string XPCClient::daemonStatusText() {
    if (isConnected()) return "已连接";
    const bool deployed = isLibraryHelperDeployed();
    auto status = registrationStatus();
    if (!status) return deployed ? "已部署（管理员）" : "系统版本过低";
    if (*status == kRequiresApproval) return "待批准";
    if (*status == kEnabled) return deployed ? "已启用" : "已启用（登录项）";
    return deployed ? "已部署（管理员）" : "未注册";
}

void XPCClient::installHelper(Completion completion) {
    if (!deps_.installer) return completion(false, "无法安装 Helper");
    // Here the caller's completion runs before the attempts are reset and connect() is called. The
    // admin path below instead calls retryConnection() first and completes afterwards.
    deps_.installer->installHelper(weakCapture(this, lifetime_, [completion](XPCClient& self, bool ok, std::string text) {
        if (!ok) return completion(false, text);
        self.isHelperInstalled = true;
        completion(true, text);
        self.reconnectAttempts_ = 0;
        self.connect();
    }));
}

void XPCClient::installHelperWithAdminPrivileges(Completion completion) {
    if (!deps_.installer) return completion(false, "无法安装 Helper");
    deps_.installer->installHelperWithAdminPrivileges(
        weakCapture(this, lifetime_, [completion](XPCClient& self, bool ok, std::string text) {
            if (ok) {
                self.isHelperInstalled = true;
                self.reconnectAttempts_ = 0;
                self.retryConnection();
            }
            completion(ok, text);
        }));
}

void XPCClient::unregisterHelper(Completion completion) {
    if (!deps_.installer) return completion(false, "无法卸载 Helper");
    deps_.installer->unregisterHelper(weakCapture(this, lifetime_, [completion](XPCClient& self, bool ok, std::string text) {
        auto status = self.registrationStatus();
        // The helper counts as installed when either registration state remains or the library
        // copy is still deployed.
        self.isHelperInstalled = status == kEnabled || status == kRequiresApproval || self.isLibraryHelperDeployed();
        // Only a successful removal drops the connection.
        if (ok) self.disconnect();
        completion(ok, text);
    }));
}

void XPCClient::openLoginItemsSettings() {
    if (deps_.installer) deps_.installer->openLoginItemsSettings();
}

}  // namespace kelvara::app
