/*
 * Builds the power daemon's charging-policy file from a SmartChargeState and writes it to disk.
 * encode picks zero, one or two policies from the state. keyedArchive lays them out as an
 * NSKeyedArchiver object graph, where every reference is a UID index into $objects, and toBinary
 * serialises that graph. The resulting bytes become the data value under the "policies" key of a
 * second binary plist. write stores encode's output in a sibling ".new" file and renames it over
 * the target, so the file is replaced whole rather than rewritten in place.
 */
#include "sim/PowerdPolicyFile.h"

#include <cstdlib>
#include <fstream>
#include <string>

#include <plist/plist.h>

namespace kelvara::sim {

namespace {

// One archived ChargeCtrlPolicy: reason becomes its own string object in the archive, and socLimit
// is written inline as the soclimit integer.
struct Policy {
    const char* reason;
    std::uint64_t socLimit;
};

// The optimised charging's hold point, as the system reports it.
constexpr std::uint64_t kOptimisedHoldPercent = 80;

// Serialises a node to binary through libplist and copies the library-allocated buffer into a
// vector before freeing it; the caller still owns node and must free it.
std::vector<std::uint8_t> toBinary(plist_t node) {
    char* bytes = nullptr;
    std::uint32_t length = 0;
    plist_to_bin(node, &bytes, &length);
    std::vector<std::uint8_t> out(bytes, bytes + length);
    std::free(bytes);
    return out;
}

// The class-description object that other archive objects point at through $class: the class name,
// then its chain ending in NSObject, e.g. ChargeCtrlPolicy followed by NSObject.
plist_t classEntry(const char* name) {
    plist_t cls = plist_new_dict();
    plist_dict_set_item(cls, "$classname", plist_new_string(name));
    plist_t chain = plist_new_array();
    plist_array_append_item(chain, plist_new_string(name));
    plist_array_append_item(chain, plist_new_string("NSObject"));
    plist_dict_set_item(cls, "$classes", chain);
    return cls;
}

// Objects: 0 "$null", 1 the root array, 2 its class, 3 the policy class,
// then each policy followed by its reason text.
plist_t keyedArchive(const std::vector<Policy>& policies) {
    // The order of the appends below fixes each object's UID, so the literal UIDs 1, 2 and 3 used
    // in this function depend on it.
    plist_t objects = plist_new_array();
    plist_array_append_item(objects, plist_new_string("$null"));
    plist_t root = plist_new_dict();
    plist_dict_set_item(root, "$class", plist_new_uid(2));
    plist_t refs = plist_new_array();
    plist_dict_set_item(root, "NS.objects", refs);
    plist_array_append_item(objects, root);
    plist_array_append_item(objects, classEntry("NSArray"));
    plist_array_append_item(objects, classEntry("ChargeCtrlPolicy"));
    // next is the UID the next policy object gets, and its reason string takes next + 1; with two
    // policies the first is 4 with reason 5 and the second is 6 with reason 7.
    std::uint64_t next = 4;
    for (const auto& p : policies) {
        plist_array_append_item(refs, plist_new_uid(next));
        plist_t object = plist_new_dict();
        plist_dict_set_item(object, "$class", plist_new_uid(3));
        plist_dict_set_item(object, "reason", plist_new_uid(next + 1));
        plist_dict_set_item(object, "soclimit", plist_new_uint(p.socLimit));
        // Every policy is archived as live; terminated is always false.
        plist_dict_set_item(object, "terminated", plist_new_bool(0));
        plist_array_append_item(objects, object);
        plist_array_append_item(objects, plist_new_string(p.reason));
        next += 2;
    }
    plist_t top = plist_new_dict();
    // $top's root points at UID 1, the NSArray whose NS.objects lists the policy UIDs.
    plist_dict_set_item(top, "root", plist_new_uid(1));
    plist_t archive = plist_new_dict();
    plist_dict_set_item(archive, "$archiver", plist_new_string("NSKeyedArchiver"));
    plist_dict_set_item(archive, "$version", plist_new_uint(100000));
    plist_dict_set_item(archive, "$top", top);
    plist_dict_set_item(archive, "$objects", objects);
    return archive;
}

}  // namespace

std::filesystem::path PowerdPolicyFile::pathIn(const std::filesystem::path& root) {
    return root / "Library" / "Preferences" / "com.apple.powerd.charging.plist";
}

std::vector<std::uint8_t> PowerdPolicyFile::encode(const SmartChargeState& state) {
    std::vector<Policy> policies;
    // The manual policy appears only when the limit is supported and its state is exactly 1; its
    // soclimit is the state's own limit.
    if (state.mclSupported && state.mclState == 1) policies.push_back({"manualChargeLimit", state.limit});
    if (state.obcSupported && state.smartChargingState == 1) {
        // Optimised charging always archives the fixed hold percent, whatever the manual limit is;
        // with both on, the manual policy comes first in the array.
        policies.push_back({"OptimizedBatteryCharging", kOptimisedHoldPercent});
    }
    // With no policy the archive still holds its four fixed objects, with an empty NS.objects
    // array.
    plist_t archive = keyedArchive(policies);
    const auto archived = toBinary(archive);
    plist_free(archive);
    plist_t file = plist_new_dict();
    // The archive is embedded as opaque data, so the file is a plist that carries a second,
    // binary-encoded plist.
    plist_dict_set_item(file, "policies",
                        plist_new_data(reinterpret_cast<const char*>(archived.data()), archived.size()));
    auto out = toBinary(file);
    plist_free(file);
    return out;
}

bool PowerdPolicyFile::write(const std::filesystem::path& file, const SmartChargeState& state) {
    const auto bytes = encode(state);
    std::error_code ec;
    // ec is overwritten later by the rename; a directory that cannot be made shows up instead as
    // the open or the flush below failing.
    std::filesystem::create_directories(file.parent_path(), ec);
    auto temp = file;
    temp += ".new";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        // A stream that failed to open also fails here, because writing to and flushing a stream
        // in a failed state fails.
        if (!out.flush()) return false;
    }
    // The rename replaces any existing file in one step, and because it resets ec, only the rename
    // decides the result.
    std::filesystem::rename(temp, file, ec);
    return !ec;
}

}  // namespace kelvara::sim
