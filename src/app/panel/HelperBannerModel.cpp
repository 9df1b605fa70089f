/*
 * Holds the helper banner's text, its buttons and a status message, and turns button presses into
 * helper actions. Asynchronous results come back through onMain, which runs them on the main
 * executor and drops them if the model is gone. Each message change calls onChange.
 */
#include "app/panel/HelperBannerModel.h"

namespace kelvara::app {

HelperBannerModel::HelperBannerModel(Executor& main, HelperBannerActions actions)
    : main_(main), actions_(std::move(actions)) {}

std::string HelperBannerModel::text() const {
    if (input_.installed) return "特权辅助工具已部署但未连上（当前：" + input_.daemonStatusText + "），正在重试…";
    return "放电与 SMC 充电控制需要特权辅助工具（当前：" + input_.daemonStatusText + "）";
}

std::vector<HelperBannerModel::Button> HelperBannerModel::buttons() const {
    std::vector<Button> out;
    // Installed but unreachable offers retry and reinstall, otherwise the two install paths;
    // needing approval adds a settings button, so there are two or three buttons.
    if (input_.installed) {
        out.push_back({"立即重试", Action::retry});
        out.push_back({"重新安装", Action::reinstall});
    } else {
        out.push_back({"安装", Action::install});
        out.push_back({"用管理员密码安装", Action::installWithAdmin});
    }
    if (input_.needsApproval) out.push_back({"打开系统设置", Action::openSystemSettings});
    return out;
}

void HelperBannerModel::setMessage(std::optional<std::string> message) {
    message_ = std::move(message);
    if (onChange) onChange();
}

HelperBannerActions::Completion HelperBannerModel::onMain(
    std::function<void(HelperBannerModel&, bool, const std::string&)> fn) {
    // Whatever thread calls the completion, fn runs on the main executor; the weak lifetime token
    // is checked there, so a result that arrives after the model is destroyed is dropped.
    return [main = &main_, alive = lifetime_.weak(), self = this, fn = std::move(fn)](bool ok, std::string text) {
        main->post([alive, self, fn, ok, text = std::move(text)] {
            if (!alive.expired()) fn(*self, ok, text);
        });
    };
}

void HelperBannerModel::press(Action action) {
    switch (action) {
        case Action::retry:
            setMessage("正在重连…");
            if (actions_.retryConnection) actions_.retryConnection();
            break;
        case Action::install:
            // A plain install clears the old message and shows the outcome only when it arrives,
            // prefixed on success.
            setMessage(std::nullopt);
            if (!actions_.installHelper) break;
            actions_.installHelper(onMain([](HelperBannerModel& m, bool ok, const std::string& text) {
                m.setMessage(ok ? "已提交安装：" + text : text);
                if (ok && m.actions_.installSucceeded) m.actions_.installSucceeded();
            }));
            break;
        case Action::reinstall:
        // Reinstall goes through the same administrator install as installWithAdmin.
        case Action::installWithAdmin:
            setMessage("正在请求管理员授权…");
            if (!actions_.installHelperWithAdminPrivileges) break;
            actions_.installHelperWithAdminPrivileges(
                onMain([](HelperBannerModel& m, bool ok, const std::string& text) {
                    m.setMessage(text);
                    if (ok && m.actions_.installSucceeded) m.actions_.installSucceeded();
                }));
            break;
        case Action::openSystemSettings:
            if (actions_.openLoginItemsSettings) actions_.openLoginItemsSettings();
            break;
    }
}

}  // namespace kelvara::app
