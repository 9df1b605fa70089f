#pragma once
// A launch daemon as its property list describes it, with every Mac path
// already mapped under the simulation root and checked not to leave it.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "base/PlistLimits.h"

namespace kelvara::sim {

struct LaunchdJobSpec {
    std::string label;
    std::filesystem::path program;          // host path of the executable
    std::vector<std::string> arguments;     // argv, argv[0] included
    std::vector<std::string> services;      // MachServices names
    std::filesystem::path standardOut;      // empty: /dev/null
    std::filesystem::path standardError;

    // A daemon's list names a label, a program, its arguments, services and
    // output files: a few KiB, two or three levels deep.
    static constexpr PlistLimits kPlistLimits{256 * 1024, 16};

    // Reads an XML or binary property list. The root is where Mac paths
    // map; nullopt with the reason for anything missing, malformed or
    // outside the root. A service name must be valid for the XPC layer.
    static std::optional<LaunchdJobSpec> fromFile(const std::filesystem::path& plistFile,
                                                  const std::filesystem::path& root, std::string* error);

    // The .app folder (host path) holding a property list at
    // X.app/Contents/Library/LaunchDaemons/, or empty.
    static std::filesystem::path enclosingBundle(const std::filesystem::path& plistFile);

    // Maps a Mac path under the root; empty when it escapes the root, also
    // through symbolic links.
    static std::filesystem::path mapInsideRoot(const std::string& macPath, const std::filesystem::path& root);
};

}  // namespace kelvara::sim
