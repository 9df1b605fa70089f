// The update feed as a server, or whoever stands between, may send it: its
// items with their dates and versions, as the update check reads them.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "app/shell/AppcastParser.h"
#include "app/shell/SemanticVersion.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace kelvara::app;
    const std::string_view document(reinterpret_cast<const char*>(data), size);
    for (const auto& item : AppcastParser().parse(document)) (void)SemanticVersion::parse(item.version);
    (void)AppcastParser::parseDate(document);
    return 0;
}
