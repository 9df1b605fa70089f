/*
 * Turns a launch daemon's property list into a LaunchdJobSpec, refusing anything oversized,
 * malformed or pointing outside the simulation root. fromFile reads and parses within
 * kPlistLimits, then requires a Label and a MachServices dictionary with at least one enabled
 * service. It takes the program from Program, BundleProgram or the first ProgramArguments entry,
 * in that order of preference. Mac paths go through mapInsideRoot, which maps them under the root
 * and follows symbolic links to check that the target stays inside; BundleProgram resolves against
 * the bundle that enclosingBundle finds instead. Each refusal writes the file name and a reason to
 * error.
 */
#include "sim/simd/LaunchdJobSpec.h"

#include <memory>

#include <plist/plist.h>

#include "base/LoggedText.h"
#include "base/PlistText.h"
#include "platform/SimulationRoot.h"
#include "platform/xpc/XPCListener.h"

namespace kelvara::sim {

namespace {

// Upper bound on argv entries, checked against the array size before any entry is read.
constexpr std::size_t kMaxArguments = 64;

struct PlistFree {
    void operator()(plist_t p) const { plist_free(p); }
};
using PlistPtr = std::unique_ptr<void, PlistFree>;

// lexically_relative yields an empty path when the two cannot be related, and a leading ".." when
// path lies outside base: "/r/a/b" against "/r" gives "a/b" (under), "/r2" gives "../r2" (not
// under); base itself gives "." and counts as under.
bool isUnder(const std::filesystem::path& path, const std::filesystem::path& base) {
    auto rel = path.lexically_relative(base);
    return !rel.empty() && *rel.begin() != "..";
}

}  // namespace

std::filesystem::path LaunchdJobSpec::mapInsideRoot(const std::string& macPath, const std::filesystem::path& root) {
    // Only absolute Mac paths are mapped; an embedded NUL would cut the path short at the system
    // call, so it is refused.
    if (macPath.empty() || macPath.front() != '/' || macPath.find('\0') != std::string::npos) return {};
    // The leading "/" is dropped because root / an absolute path would replace root: "/usr/bin/x"
    // becomes "usr/bin/x", then root/usr/bin/x.
    std::filesystem::path rel = std::filesystem::path(macPath).relative_path();
    for (const auto& part : rel) {
        if (part == "..") return {};
    }
    std::filesystem::path mapped = root / rel;
    std::error_code ec;
    // weakly_canonical follows symbolic links through the part that exists, so a link inside the
    // root that points out of it fails the check; the unresolved mapped path is what gets
    // returned.
    auto canonicalRoot = std::filesystem::weakly_canonical(root, ec);
    if (ec) return {};
    auto resolved = std::filesystem::weakly_canonical(mapped, ec);
    if (ec || !isUnder(resolved, canonicalRoot)) return {};
    return mapped;
}

// Example: /x/Foo.app/Contents/Library/LaunchDaemons/a.plist gives /x/Foo.app; any other layout
// gives an empty path.
std::filesystem::path LaunchdJobSpec::enclosingBundle(const std::filesystem::path& plistFile) {
    auto dir = plistFile.parent_path();
    if (dir.filename() != "LaunchDaemons" || dir.parent_path().filename() != "Library") return {};
    auto contents = dir.parent_path().parent_path();
    if (contents.filename() != "Contents" || contents.parent_path().extension() != ".app") return {};
    return contents.parent_path();
}

std::optional<LaunchdJobSpec> LaunchdJobSpec::fromFile(const std::filesystem::path& plistFile,
                                                       const std::filesystem::path& root, std::string* error) {
    auto fail = [&](const std::string& why) -> std::optional<LaunchdJobSpec> {
        if (error) *error = plistFile.filename().string() + ": " + why;
        return std::nullopt;
    };
    auto bytes = kPlistLimits.readFile(plistFile);
    if (!bytes) return fail("cannot read");
    std::optional<PlistRefusal> refusal;
    PlistPtr plist(kPlistLimits.parse(*bytes, &refusal));
    // Refusals are checked before the null test so the reason is specific; any other failed parse
    // falls through to the dictionary check below.
    if (refusal == PlistRefusal::tooLarge) return fail("larger than " + std::to_string(kPlistLimits.maxBytes) + " bytes");
    if (refusal == PlistRefusal::unfoldsTooLarge) {
        return fail("shared objects unfold to more than " + std::to_string(kPlistLimits.maxBytes) + " bytes");
    }
    if (refusal == PlistRefusal::tooDeep) {
        return fail("nested deeper than " + std::to_string(kPlistLimits.maxDepth) + " levels");
    }
    plist_t raw = plist.get();
    if (!raw || plist_get_node_type(raw) != PLIST_DICT) return fail("not a property list dictionary");

    LaunchdJobSpec definition;
    auto label = plistString(plist_dict_get_item(raw, "Label"));
    // A label must hold between 1 and 255 bytes.
    if (!label || label->empty() || label->size() > 255) return fail("no Label");
    definition.label = *label;

    plist_t services = plist_dict_get_item(raw, "MachServices");
    if (!services || plist_get_node_type(services) != PLIST_DICT) return fail("no MachServices dictionary");
    // Every value must be a boolean, even false ones, which are then skipped; each enabled name
    // must also yield an XPC socket path.
    for (const auto& [keyNode, value] : plistEntries(services)) {
        auto name = plistKey(keyNode);
        if (!name) return fail("invalid service name " + loggedText(plistTextPrefix(keyNode)));
        uint8_t on = 0;
        if (plist_get_node_type(value) != PLIST_BOOLEAN) return fail("MachServices values must be booleans");
        plist_get_bool_val(value, &on);
        if (!on) continue;
        if (platform::XPCListener::socketPath(*name).empty()) return fail("invalid service name " + *name);
        definition.services.push_back(*name);
    }
    if (definition.services.empty()) return fail("no service in MachServices");

    plist_t arguments = plist_dict_get_item(raw, "ProgramArguments");
    // ProgramArguments is optional, but when present it must be an array of at most kMaxArguments
    // strings without NUL.
    if (arguments) {
        if (plist_get_node_type(arguments) != PLIST_ARRAY) return fail("ProgramArguments must be an array");
        if (plist_array_get_size(arguments) > kMaxArguments) return fail("too many ProgramArguments");
        for (plist_t argument : plistItems(arguments)) {
            auto a = plistString(argument);
            if (!a || a->find('\0') != std::string::npos) return fail("ProgramArguments must be strings");
            definition.arguments.push_back(*a);
        }
    }
    // program keeps the text as written, used for argv[0] and messages, while definition.program
    // holds the host path.
    std::string program;
    if (auto p = plistString(plist_dict_get_item(raw, "Program"))) {
        program = *p;
        definition.program = mapInsideRoot(program, root);
    } else if (auto b = plistString(plist_dict_get_item(raw, "BundleProgram"))) {
        auto bundle = enclosingBundle(plistFile);
        // BundleProgram is accepted only for a list inside an application bundle's
        // Contents/Library/LaunchDaemons.
        if (bundle.empty()) return fail("BundleProgram outside an application bundle");
        std::filesystem::path relative(*b);
        if (relative.is_absolute()) return fail("BundleProgram must be relative to the bundle");
        for (const auto& part : relative) {
            if (part == "..") return fail("BundleProgram leaves the bundle");
        }
        program = *b;
        auto candidate = bundle / relative;
        std::error_code ec;
        auto resolved = std::filesystem::weakly_canonical(candidate, ec);
        auto canonicalBundle = std::filesystem::weakly_canonical(bundle, ec);
        // A relative path that leaves the bundle through a symbolic link gets an empty program
        // here and is refused just below.
        definition.program = !ec && isUnder(resolved, canonicalBundle) ? candidate : std::filesystem::path();
    } else if (!definition.arguments.empty()) {
        program = definition.arguments.front();
        definition.program = mapInsideRoot(program, root);
    } else {
        return fail("no Program or ProgramArguments");
    }
    if (definition.program.empty()) return fail("program path " + program + " is outside the simulation root");
    // Without ProgramArguments, argv is the program text alone.
    if (definition.arguments.empty()) definition.arguments.push_back(program);

    // Both output paths are optional and stay empty when absent; when given, they must map inside
    // the root.
    for (auto [key, target] : {std::pair{"StandardOutPath", &definition.standardOut},
                               std::pair{"StandardErrorPath", &definition.standardError}}) {
        plist_t node = plist_dict_get_item(raw, key);
        if (!node) continue;
        auto path = plistString(node);
        if (!path) return fail(std::string(key) + " must be a string");
        *target = mapInsideRoot(*path, root);
        if (target->empty()) return fail(std::string(key) + " " + *path + " is outside the simulation root");
    }
    return definition;
}

}  // namespace kelvara::sim
