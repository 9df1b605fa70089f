/*
 * Keeps a map under one mutex from each peer to the lines it wrote in its current interval, plus a
 * count of refused lines. write() asks admitLocked whether to log. A refusal adds to the count
 * and, if no count task is pending, posts one for an interval later that writes and clears the
 * count. State sits in a shared_ptr so that task can hold it only weakly. The destructor cancels
 * the pending task and writes any count left itself.
 */
#include "base/RateLimitedLog.h"

#include <mutex>
#include <unordered_map>
#include <utility>

#include "base/Log.h"

namespace kelvara {

struct RateLimitedLog::State {
    struct Peer {
        std::size_t written = 0;
        MonoTime lastSeen;
    };

    State(std::string c, CountText t, Limits l) : component(std::move(c)), countText(std::move(t)), limits(l) {}

    // Whether this line of peer is written; false counts it instead.
    bool admitLocked(std::int64_t peer, MonoTime now) {
        auto it = peers.find(peer);
        if (it == peers.end()) {
            // A full map first drops the peers that have been quiet for an interval. If every
            // remembered peer is still active, the new peer is refused without being remembered.
            if (peers.size() >= limits.maxPeers) forgetQuietLocked(now);
            if (peers.size() >= limits.maxPeers) return false;
            it = peers.emplace(peer, Peer{0, now}).first;
        } else if (now - it->second.lastSeen >= limits.interval) {
            it->second.written = 0;
        }
        // Every attempt, written or not, keeps a flooding peer from starting afresh.
        it->second.lastSeen = now;
        if (it->second.written >= limits.linesPerPeer) return false;
        ++it->second.written;
        return true;
    }

    void forgetQuietLocked(MonoTime now) {
        std::erase_if(peers, [&](const auto& entry) { return now - entry.second.lastSeen >= limits.interval; });
    }

    std::size_t takeUnlogged() {
        std::lock_guard lock(mutex);
        // Clearing the task id under the lock lets the next refused line post a fresh count task.
        countTask = 0;
        return std::exchange(unlogged, 0);
    }

    void writeCount(std::size_t n) const {
        if (n > 0) Log::write(component, countText(n));
    }

    const std::string component;
    const CountText countText;
    const Limits limits;
    std::mutex mutex;
    std::unordered_map<std::int64_t, Peer> peers;
    std::size_t unlogged = 0;
    TaskId countTask = 0;
};

RateLimitedLog::RateLimitedLog(Executor& executor, std::string component, CountText countText)
    : RateLimitedLog(executor, std::move(component), std::move(countText), Limits{}) {}

RateLimitedLog::RateLimitedLog(Executor& executor, std::string component, CountText countText, Limits limits)
    : executor_(executor), state_(std::make_shared<State>(std::move(component), std::move(countText), limits)) {}

RateLimitedLog::~RateLimitedLog() {
    TaskId task;
    {
        std::lock_guard lock(state_->mutex);
        task = state_->countTask;
    }
    if (task) executor_.cancel(task);
    state_->writeCount(state_->takeUnlogged());
}

void RateLimitedLog::write(std::int64_t peer, std::string_view message) {
    const MonoTime now = executor_.now();
    {
        std::lock_guard lock(state_->mutex);
        if (!state_->admitLocked(peer, now)) {
            ++state_->unlogged;
            if (!state_->countTask) {
                // The task holds State weakly, so once the log and its State are gone, lock()
                // fails and nothing is written.
                state_->countTask = executor_.postAfter(state_->limits.interval, [weak = std::weak_ptr(state_)] {
                    if (auto state = weak.lock()) state->writeCount(state->takeUnlogged());
                });
            }
            return;
        }
    }
    // Written outside the lock, so a slow log call does not hold up other writers.
    Log::write(state_->component, message);
}

}  // namespace kelvara
