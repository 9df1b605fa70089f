// A feed item's release notes, markup from outside shown as plain text.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "base/MarkupText.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    (void)kelvara::plainTextOfMarkup(std::string_view(reinterpret_cast<const char*>(data), size));
    return 0;
}
