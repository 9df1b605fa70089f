#pragma once
// One subscription to one IOReport channel group: binds the library at run
// time on the first snapshot, subscribes once, and turns each sample into
// rows sorted by channel identity. A failed open or subscription is tried
// again by the next snapshot; the group never changes once subscribed.
// Not thread-safe: its owner calls it from one serial queue.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/energy/IOReportChannelRow.h"
#include "platform/IOReport.h"

namespace kelvara::app {

class IOReportInventoryReader {
public:
    struct Snapshot {
        std::vector<IOReportChannelRow> rows;
        // None on success; else one of the failure texts, with no rows.
        std::optional<std::string> error;
    };

    // The nine functions a snapshot needs, in the order they are looked up.
    static const std::vector<std::string>& requiredSymbols();

    // ioreport null: the process-wide loader.
    explicit IOReportInventoryReader(platform::IOReport* ioreport = nullptr);

    Snapshot snapshot(const std::string& group);

private:
    platform::IOReport* ioreport_;
    std::shared_ptr<platform::IOReportLibrary> handle_;
    std::shared_ptr<platform::IOReportSubscription> subscription_;
    std::shared_ptr<platform::IOReportChannels> channels_;
    std::optional<std::string> subscribedGroup_;
};

}  // namespace kelvara::app
