// The nesting measure against libplist itself, both formats: a list the
// measure passes is never deeper, as libplist builds it, than measured.
// Only a list passed at a generous limit reaches libplist, whose reading
// and freeing recurse once per level.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <utility>
#include <vector>

#include <plist/plist.h>

#include "FuzzMaxLen.h"
#include "base/PlistLimits.h"
#include "base/PlistText.h"

namespace {

constexpr kelvara::PlistLimits kGenerous{256 * 1024, 512};

// Containers on the deepest path, walked with a stack of its own.
int treeDepth(plist_t root) {
    int deepest = 0;
    std::vector<std::pair<plist_t, int>> pending{{root, 1}};
    while (!pending.empty()) {
        const auto [node, depth] = pending.back();
        pending.pop_back();
        const plist_type type = plist_get_node_type(node);
        if (type == PLIST_ARRAY) {
            for (plist_t item : kelvara::plistItems(node)) pending.emplace_back(item, depth + 1);
        } else if (type == PLIST_DICT) {
            for (const auto& entry : kelvara::plistEntries(node)) pending.emplace_back(entry.value, depth + 1);
        } else {
            continue;
        }
        deepest = std::max(deepest, depth);
    }
    return deepest;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    kelvara::fuzz::setMaxLen(argc, argv, kGenerous.maxBytes);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using kelvara::PlistLimits;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    if (kGenerous.check(bytes)) return 0;
    plist_t root = nullptr;
    plist_from_memory(bytes.data(), static_cast<std::uint32_t>(bytes.size()), &root);
    if (!root) return 0;
    const int depth = treeDepth(root);
    plist_free(root);
    // A level less than libplist built is too deep for the measure; a
    // limit does not change what else it finds.
    if (depth > 0 && PlistLimits{kGenerous.maxBytes, depth - 1}.check(bytes) != kelvara::PlistRefusal::tooDeep) {
        std::abort();
    }
    return 0;
}
