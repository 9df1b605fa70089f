/*
 * Drives RateLimitedLog on a ManualExecutor's virtual clock and checks every line it passes to
 * Log. With limits {3, 60 s, 2}, each peer gets three lines written. Later lines are counted and
 * reported once an interval through the formatter handed to the log. The sink strips the "[T] "
 * tag and prefixes the virtual second, so each row lists the exact output, including when each
 * count appears.
 */
#include "base/RateLimitedLog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/Format.h"
#include "base/Log.h"
#include "base/ManualExecutor.h"

using namespace kelvara;

namespace {

// At a second of virtual time, times lines of peer (the line is the peer).
struct Burst {
    double at;
    int peer;
    int times;
};

struct LimitCase {
    const char* name;
    std::vector<Burst> bursts;
    // When the log goes away.
    double end;
    // "second line" for every line written, the count as "+n".
    std::vector<std::string> written;
};

}  // namespace

TEST(RateLimitedLog, WritesAFewLinesOfEachPeerAndCountsTheRestOnceAnInterval) {
    // First row worked: 10 lines at 0 s give three written and 7 left, reported as "+7" at 60 s.
    // In the steady flood, the 2 left at 0 s plus 5 at 30 s make "+7", and the 10 from 60 s and 90
    // s appear at 120 s.
    const RateLimitedLog::Limits limits{3, seconds(60), 2};
    // In the full-table row, peers 1 and 2 take the two slots, so peer 3's two lines become "+2"
    // at 60 s. At 61 s peer 2 has been quiet a full interval, so peer 3 is written.
    const LimitCase cases[] = {
        {"a flood of one peer", {{0, 1, 10}}, 200, {"0 1", "0 1", "0 1", "60 +7"}},
        {"a steady flood: one count an interval",
         {{0, 1, 5}, {30, 1, 5}, {60, 1, 5}, {90, 1, 5}},
         200,
         {"0 1", "0 1", "0 1", "60 +7", "120 +10"}},
        {"a peer quiet for an interval starts afresh",
         {{0, 1, 4}, {70, 1, 4}},
         200,
         {"0 1", "0 1", "0 1", "60 +1", "70 1", "70 1", "70 1", "130 +1"}},
        {"a peer that never stops never starts afresh", {{0, 1, 3}, {59, 1, 1}, {118, 1, 1}}, 200,
         {"0 1", "0 1", "0 1", "119 +2"}},
        {"peers have lines of their own", {{0, 1, 4}, {0, 2, 4}}, 200, {"0 1", "0 1", "0 1", "0 2", "0 2", "0 2", "60 +2"}},
        {"a full table counts newcomers until a peer has been quiet for an interval",
         {{0, 1, 1}, {0, 2, 1}, {0, 3, 2}, {30, 1, 1}, {61, 3, 1}},
         200,
         {"0 1", "0 2", "30 1", "60 +2", "61 3"}},
        {"what is left is counted when the log goes away", {{0, 1, 5}}, 10, {"0 1", "0 1", "0 1", "10 +2"}},
        {"no count when nothing was left out", {{0, 1, 3}}, 200, {"0 1", "0 1", "0 1"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ManualExecutor executor;
        const MonoTime start = executor.now();
        std::vector<std::string> written;
        const int sink = Log::addSink([&](const std::string& line) {
            // The elapsed virtual time as a count in seconds, printed with %g so whole seconds
            // show as "60".
            const double at = Duration(executor.now() - start).count();
            written.push_back(format("%g %s", at, line.substr(std::string("[T] ").size()).c_str()));
        });
        {
            RateLimitedLog log(executor, "T", [](std::size_t n) { return "+" + std::to_string(n); }, limits);
            for (const auto& burst : c.bursts) {
                // advance is given the gap from the current virtual time, so the bursts must be
                // listed in rising order of time.
                executor.advance(seconds(burst.at) - (executor.now() - start));
                for (int i = 0; i < burst.times; ++i) log.write(burst.peer, std::to_string(burst.peer));
            }
            // The log is destroyed at the next brace, after reaching end. Its destruction writes
            // any count still held, as the 10 s row shows.
            executor.advance(seconds(c.end) - (executor.now() - start));
        }
        Log::removeSink(sink);
        EXPECT_EQ(written, c.written);
        // No timer of the log may stay queued after it is gone.
        EXPECT_EQ(executor.pendingCount(), 0u);
    }
}
