#pragma once
// The simulated Mac's IOReport library through kelvara-simd: opening asks
// whether the library is there and what it exports; each samples object is
// one round trip bringing every channel (and the exported names again).
// Every call has a time-out; a late answer is a failure.
#include <memory>

#include "platform/IOReport.h"
#include "platform/sim/RemoteLink.h"

namespace kelvara::platform::sim {

class RemoteIOReport final : public IOReport {
public:
    static constexpr double kTimeout = 2.0;

    explicit RemoteIOReport(std::shared_ptr<RemoteLink> link) : link_(std::move(link)) {}
    std::shared_ptr<IOReportLibrary> open(const std::string& path) override;

private:
    std::shared_ptr<RemoteLink> link_;
};

}  // namespace kelvara::platform::sim
