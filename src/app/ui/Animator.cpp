#include "app/ui/Animator.h"

namespace kelvara::ui {

void Animator::run(std::optional<Animation> animation, std::function<void(double)> step) {
    frames_.stop();
    if (!animation || animation->duration() <= 0) {
        step(1);
        return;
    }
    animation_ = animation;
    step_ = std::move(step);
    start_ = executor_.now();
    step_(0);
    frames_.start(seconds(kFrameInterval), true, [this] { frame(); });
}

void Animator::frame() {
    const double elapsed = Duration(executor_.now() - start_).count();
    const bool done = elapsed >= animation_->duration();
    // The step may start another animation: stop first, then call a copy.
    if (done) frames_.stop();
    auto step = step_;
    step(done ? 1 : animation_->fraction(elapsed));
}

}  // namespace kelvara::ui
