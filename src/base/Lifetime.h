#pragma once
// Weak capture for closures that may outlive their service (timers, queues,
// observers): the closure does nothing once the owner is gone.
#include <memory>
#include <utility>

namespace kelvara {

// Held by value inside a service; destroyed with it.
class Lifetime {
public:
    Lifetime() : token_(std::make_shared<char>(0)) {}
    Lifetime(const Lifetime&) : Lifetime() {}
    Lifetime& operator=(const Lifetime&) { return *this; }
    std::weak_ptr<void> weak() const { return token_; }

private:
    std::shared_ptr<char> token_;
};

// fn(owner, args...) runs only while lifetime (owned by owner) is alive.
// For main-thread closures: the owner cannot vanish during the call.
template <class Owner, class Fn>
auto weakCapture(Owner* owner, const Lifetime& lifetime, Fn fn) {
    return [owner, alive = lifetime.weak(), fn = std::move(fn)](auto&&... args) {
        if (alive.expired()) return;
        fn(*owner, std::forward<decltype(args)>(args)...);
    };
}

// The same for objects owned by shared_ptr; the object is kept alive for
// the length of the call, so this form is safe from any thread.
template <class Owner, class Fn>
auto weakCapture(const std::shared_ptr<Owner>& owner, Fn fn) {
    return [weak = std::weak_ptr<Owner>(owner), fn = std::move(fn)](auto&&... args) {
        if (auto strong = weak.lock()) fn(*strong, std::forward<decltype(args)>(args)...);
    };
}

}  // namespace kelvara
