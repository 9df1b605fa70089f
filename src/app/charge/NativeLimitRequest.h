#pragma once
// The native charge limit read or set inside the application, with a
// time-out: the completion runs exactly once, on the main executor, with
// the controller's result or, after the time-out, with a failure. A late
// result is dropped; the operation itself is not cancelled, so a late write
// may still take effect. Both the charge engine's direct attempt and the
// helper client's second attempt go through here, so neither waits for
// good on a stuck system call.
#include <functional>
#include <memory>

#include "base/Executor.h"
#include "shared/NativeChargeLimitController.h"

namespace kelvara::app {

class NativeLimitRequest {
public:
    using Controller = shared::NativeChargeLimitController;
    using Completion = std::function<void(const Controller::Result<Controller::Snapshot>&)>;

    static constexpr double kTimeout = 4.0;
    static constexpr const char* kTimeoutText = "系统充电接口响应超时";

    // controller null: the process-wide one.
    NativeLimitRequest(Executor& main, std::shared_ptr<Controller> controller = nullptr,
                       Duration timeout = seconds(kTimeout));

    void read(Completion completion);
    void set(int limit, Completion completion);

private:
    using Start = std::function<void(Controller&, Controller::SnapshotCompletion)>;
    void run(const Start& start, Completion completion);

    Executor& main_;
    std::shared_ptr<Controller> controller_;
    Duration timeout_;
};

}  // namespace kelvara::app
