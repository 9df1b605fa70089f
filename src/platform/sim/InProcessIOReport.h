#pragma once
// The simulated Mac's IOReport library in this process.
#include "platform/IOReport.h"
#include "sim/Machine.h"

namespace kelvara::platform::sim {

class InProcessIOReport final : public IOReport {
public:
    explicit InProcessIOReport(kelvara::sim::Machine& machine) : machine_(machine) {}
    std::shared_ptr<IOReportLibrary> open(const std::string& path) override;

private:
    kelvara::sim::Machine& machine_;
};

}  // namespace kelvara::platform::sim
