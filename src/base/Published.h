#pragma once
// A published property. One assignment, changed or not: announce the coming
// change on the owner's will-change signal, deliver the new value to the
// property's subscribers (which still read the old value), store it, persist.
// A new subscriber gets the current value at once.
#include <functional>
#include <utility>

#include "base/Signal.h"

namespace kelvara {

// The owner-wide "something is about to change" signal (objectWillChange).
using WillChangeSignal = Signal<>;

template <class T>
class Published {
public:
    explicit Published(T initial = T{}, WillChangeSignal* willChange = nullptr)
        : value_(std::move(initial)), willChange_(willChange) {}
    Published(const Published&) = delete;
    Published& operator=(const Published&) = delete;

    const T& get() const { return value_; }
    const T& operator()() const { return value_; }

    void set(T newValue) {
        if (willChange_) willChange_->emit();
        changes_.emit(newValue);
        value_ = std::move(newValue);
        if (persist_) persist_(value_);
    }
    Published& operator=(T newValue) {
        set(std::move(newValue));
        return *this;
    }

    [[nodiscard]] Subscription subscribe(std::function<void(const T&)> fn) {
        fn(value_);
        return changes_.connect(std::move(fn));
    }
    // Later assignments only, without the current value.
    [[nodiscard]] Subscription observeChanges(std::function<void(const T&)> fn) {
        return changes_.connect(std::move(fn));
    }

    void setPersist(std::function<void(const T&)> persist) { persist_ = std::move(persist); }
    void setWillChange(WillChangeSignal* willChange) { willChange_ = willChange; }

private:
    T value_;
    WillChangeSignal* willChange_;
    Signal<T> changes_;
    std::function<void(const T&)> persist_;
};

}  // namespace kelvara
