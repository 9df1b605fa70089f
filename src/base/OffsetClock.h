#pragma once
// The host's clock with the wall time moved by an offset that may change at
// any time, from any thread; monotonic time is the host's, untouched.
#include <atomic>

#include "base/Clock.h"

namespace kelvara {

class OffsetClock final : public Clock {
public:
    WallTime wallNow() const override {
        return std::chrono::system_clock::now() +
               std::chrono::duration_cast<WallTime::duration>(Duration(offset_.load()));
    }
    MonoTime monoNow() const override { return std::chrono::steady_clock::now(); }
    void setOffset(Duration offset) { offset_.store(offset.count()); }

private:
    std::atomic<double> offset_{0};
};

}  // namespace kelvara
