/*
 * Each slot is stored in a shared Entry inside a shared vector. The returned Subscription holds
 * only weak pointers to both, so it may outlive its Signal, and cancelling then does nothing. emit
 * works on a copy of the vector and checks each entry's active flag. A cancel clears that flag
 * before erasing the entry, so a slot removed mid-emission is skipped while the rest still run.
 */
#pragma once
// A list of observers with RAII subscriptions. Main-thread only: no locks.
#include <functional>
#include <memory>
#include <vector>

namespace kelvara {

// Ends the observation when destroyed or reset.
class Subscription {
public:
    Subscription() = default;
    explicit Subscription(std::function<void()> cancel) : cancel_(std::move(cancel)) {}
    Subscription(Subscription&& other) noexcept : cancel_(std::move(other.cancel_)) { other.cancel_ = nullptr; }
    Subscription& operator=(Subscription&& other) noexcept {
        if (this != &other) {
            // The observation held before is ended first, so a move-assignment never drops one
            // that would keep running with no owner.
            reset();
            cancel_ = std::move(other.cancel_);
            other.cancel_ = nullptr;
        }
        return *this;
    }
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;
    ~Subscription() { reset(); }

    void reset() {
        if (cancel_) {
            // The function is taken out before it runs, so a second reset, or one reached from
            // inside cancel, finds nothing to call.
            auto cancel = std::move(cancel_);
            cancel_ = nullptr;
            cancel();
        }
    }
    bool isActive() const { return static_cast<bool>(cancel_); }

private:
    std::function<void()> cancel_;
};

template <class... Args>
class Signal {
public:
    using Slot = std::function<void(const Args&...)>;

    Subscription connect(Slot slot) {
        auto entry = std::make_shared<Entry>(Entry{std::move(slot), true});
        entries_->push_back(entry);
        std::weak_ptr<std::vector<std::shared_ptr<Entry>>> list = entries_;
        std::weak_ptr<Entry> weakEntry = entry;
        return Subscription([list, weakEntry] {
            auto entries = list.lock();
            auto e = weakEntry.lock();
            if (!entries || !e) return;
            e->active = false;
            std::erase(*entries, e);
        });
    }

    // Observers added while emitting wait for the next emission; observers
    // removed while emitting are not called any more.
    void emit(const Args&... args) const {
        // Copying the pointers keeps each Entry alive through its call, even if that slot
        // disconnects itself or others.
        auto snapshot = *entries_;
        for (auto& e : snapshot) {
            if (e->active) e->slot(args...);
        }
    }

    // Counts live subscriptions only, since a cancel erases its entry at once.
    std::size_t size() const { return entries_->size(); }

private:
    struct Entry {
        Slot slot;
        bool active;
    };
    std::shared_ptr<std::vector<std::shared_ptr<Entry>>> entries_ =
        std::make_shared<std::vector<std::shared_ptr<Entry>>>();
};

}  // namespace kelvara
