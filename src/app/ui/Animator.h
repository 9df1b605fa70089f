#pragma once
// Runs one animation at a time on an executor: every frame it hands the
// eased fraction to a step function, ending with exactly 1. Without an
// animation (reduce motion) the step gets 1 at once and no timer runs.
#include <functional>
#include <optional>

#include "app/ui/Animation.h"
#include "base/Timer.h"

namespace kelvara::ui {

class Animator {
public:
    static constexpr double kFrameInterval = 1.0 / 60;

    explicit Animator(Executor& executor) : executor_(executor), frames_(executor) {}

    // Replaces a running animation; its last step is not delivered.
    void run(std::optional<Animation> animation, std::function<void(double fraction)> step);
    void stop() { frames_.stop(); }
    bool isRunning() const { return frames_.isActive(); }

private:
    void frame();

    Executor& executor_;
    Timer frames_;
    std::optional<Animation> animation_;
    std::function<void(double)> step_;
    MonoTime start_{};
};

}  // namespace kelvara::ui
