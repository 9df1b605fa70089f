#pragma once
// Lines of an event that another process can repeat at will (a refused
// connection), written in a bounded way: the first few of each peer, the
// rest only counted, and the count written at most once an interval. A peer
// quiet for an interval starts afresh. Any stretch of one interval thus adds
// at most maxPeers x linesPerPeer lines and one count, however many peers
// there are. Thread-safe.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "base/Executor.h"

namespace kelvara {

class RateLimitedLog {
public:
    struct Limits {
        std::size_t linesPerPeer = 3;
        Duration interval = seconds(60);
        // Peers remembered at once; while none of them has been quiet for an
        // interval, the lines of any other are only counted.
        std::size_t maxPeers = 32;
    };
    // The line that reports n lines left out.
    using CountText = std::function<std::string(std::size_t n)>;

    // The count is written on executor, which must outlive this log.
    RateLimitedLog(Executor& executor, std::string component, CountText countText);
    RateLimitedLog(Executor& executor, std::string component, CountText countText, Limits limits);
    // A count not yet written is written now.
    ~RateLimitedLog();
    RateLimitedLog(const RateLimitedLog&) = delete;
    RateLimitedLog& operator=(const RateLimitedLog&) = delete;

    // Writes "[component] message" unless peer has used its lines.
    void write(std::int64_t peer, std::string_view message);

private:
    struct State;

    Executor& executor_;
    // Shared with the task that writes the count, which may run on after
    // this log is gone.
    std::shared_ptr<State> state_;
};

}  // namespace kelvara
