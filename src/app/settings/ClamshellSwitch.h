#pragma once
// The lid-closed switch of the sleep card. Its state lives in the helper:
// the switch shows what the helper last reported or confirmed, asks before
// switching lid-closed sleep off, and applies every reply on a later turn of
// the main loop. Replies that arrive after the page is gone change nothing.
#include <functional>
#include <optional>
#include <string>

#include "base/Executor.h"
#include "base/Lifetime.h"
#include "base/Signal.h"

namespace kelvara::app {

class ClamshellSwitch {
public:
    // The two helper requests, as the helper link carries them.
    struct Link {
        std::function<void(std::function<void(std::optional<bool>)>)> get;
        std::function<void(bool, std::function<void(bool, std::string)>)> set;
    };

    static constexpr const char* kConfirmTitle = "开启合盖不睡眠？";
    static constexpr const char* kConfirmMessage =
        "合盖后系统将不再自动睡眠。此功能使用 macOS 私有电源接口，请确保散热良好。卸载 App 时会自动恢复默认。";
    static constexpr const char* kConfirmButton = "开启（合盖保持运行）";
    static constexpr const char* kCancelButton = "取消";

    // Replies run on main; changed reports every change of the view-local state.
    ClamshellSwitch(Executor& main, Link link);

    bool clamshellSleepDisabled() const { return clamshellSleepDisabled_; }
    bool clamshellStateKnown() const { return clamshellStateKnown_; }
    bool showClamshellConfirmation() const { return showClamshellConfirmation_; }
    const std::optional<std::string>& clamshellStatusMessage() const { return clamshellStatusMessage_; }

    // The switch's set action: on asks first, off goes at once.
    void switchFlipped(bool on);
    void confirm();
    void cancel();
    void refreshClamshellState();
    void setClamshellSleepDisabled(bool disabled);

    Signal<> changed;

private:
    Executor& main_;
    Link link_;
    bool clamshellSleepDisabled_ = false;
    bool clamshellStateKnown_ = false;
    bool showClamshellConfirmation_ = false;
    std::optional<std::string> clamshellStatusMessage_;
    Lifetime lifetime_;
};

}  // namespace kelvara::app
