// The stored task list and run history as a damaged disk may leave them.
// What reads, the application writes again at its next save: that text must
// read back whole.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "app/automation/ScheduledTaskCodec.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using kelvara::app::ScheduledTaskCodec;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    auto tasks = ScheduledTaskCodec::decodeTasks(text);
    if (auto again = ScheduledTaskCodec::encodeTasks(tasks.items)) {
        auto reread = ScheduledTaskCodec::decodeTasks(*again);
        if (!reread.complete || reread.items.size() != tasks.items.size()) std::abort();
    }
    auto records = ScheduledTaskCodec::decodeRecords(text);
    if (auto again = ScheduledTaskCodec::encodeRecords(records.items)) {
        auto reread = ScheduledTaskCodec::decodeRecords(*again);
        if (!reread.complete || reread.items.size() != records.items.size()) std::abort();
    }
    return 0;
}
