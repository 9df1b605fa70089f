// The battery history file's text as a damaged disk may leave it. What
// reads, the application writes again at its next save: that text must
// read back.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "app/model/BatteryHistoryCodec.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using kelvara::app::BatteryHistoryCodec;
    auto histories = BatteryHistoryCodec::decode(std::string_view(reinterpret_cast<const char*>(data), size));
    if (histories && !BatteryHistoryCodec::decode(BatteryHistoryCodec::encode(*histories))) std::abort();
    return 0;
}
