#pragma once
// Runs the Shortcuts actions inside the application. A run may be asked
// from any thread: it moves to the main executor, reaches the services
// through their process-wide instances, and answers exactly once, on the
// main executor. Only the low-power action waits, for the reply to its
// battery-side request; nothing else waits for the helper.
#include <functional>

#include "app/automation/AppIntent.h"
#include "base/Executor.h"

namespace kelvara::app {

class AppIntentPerformer {
public:
    static constexpr const char* kServiceNotReady = "服务未就绪，请先启动 Kelvara";
    static constexpr const char* kHelperNotConnected =
        "特权帮助程序未连接，无法执行充电控制。请到 设置 → 其他 → 特权辅助工具 安装/连接";
    // Our texts, where the engine has none to give.
    static constexpr const char* kLowPowerBusy = "低电量模式正在切换，请稍后再试";
    static constexpr const char* kLowPowerUnavailable = "暂时无法读取分电源的低电量模式设置，请稍后再试";
    static constexpr const char* kCalibrationNotStarted = "校准未能开始";
    static constexpr const char* kSailingNotEnabled = "航海模式未能开启";

    explicit AppIntentPerformer(Executor& main) : main_(main) {}

    void perform(IntentRequest request, std::function<void(IntentAnswer)> completion);

private:
    Executor& main_;
};

}  // namespace kelvara::app
