/*
 * Wraps each controller read or set in a shared request record that one finish function closes.
 * The first answer, real or time-out, marks the record completed, cancels the timer and calls the
 * completion. Any later answer finds the flag set and returns.
 */
#include "app/charge/NativeLimitRequest.h"

namespace kelvara::app {

NativeLimitRequest::NativeLimitRequest(Executor& main, std::shared_ptr<Controller> controller, Duration timeout)
    : main_(main), controller_(std::move(controller)), timeout_(timeout) {}

void NativeLimitRequest::read(Completion completion) {
    run([](Controller& c, Controller::SnapshotCompletion done) { c.readAsync(std::move(done)); },
        std::move(completion));
}

void NativeLimitRequest::set(int limit, Completion completion) {
    run([limit](Controller& c, Controller::SnapshotCompletion done) { c.setAsync(limit, std::move(done)); },
        std::move(completion));
}

void NativeLimitRequest::run(const Start& start, Completion completion) {
    // Read and set on the main executor only, so no lock is needed.
    struct Request {
        bool completed = false;
        TaskId timeout = 0;
        Completion completion;
    };
    auto request = std::make_shared<Request>();
    request->completion = std::move(completion);
    Executor* main = &main_;
    auto finish = [request, main](const Controller::Result<Controller::Snapshot>& result) {
        if (request->completed) return;
        request->completed = true;
        main->cancel(request->timeout);
        auto completion = std::move(request->completion);
        if (completion) completion(result);
    };
    // The timer is armed before the controller starts, so a controller that never answers, or none
    // at all, still yields exactly one call.
    request->timeout = main_.postAfter(timeout_, [finish] {
        finish(Controller::Result<Controller::Snapshot>(Controller::Failure::unavailable(kTimeoutText)));
    });
    auto controller = controller_ ? controller_ : Controller::shared();
    // Without a controller only the time-out answers.
    if (!controller) return;
    start(*controller, [main, finish](const Controller::Result<Controller::Snapshot>& result) {
        // The controller may answer on any thread; posting to main keeps finish and its flag on
        // one executor.
        main->post([finish, result] { finish(result); });
    });
}

}  // namespace kelvara::app
