#pragma once
// The small files the programs own are replaced whole, so a reader (or a
// crash) never sees half of one, and a damaged file is kept for a look
// later instead of being written over.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

namespace kelvara {

struct AtomicFile {
    // Writes the bytes to a uniquely named temporary file beside `path`
    // (owner only, synced), then renames it over `path`, creating the
    // folder first. Nullopt on success, else the reason; no temporary file
    // is left behind. The first write of a path in a process also removes
    // the temporaries beside it that writers since gone left behind.
    static std::optional<std::string> write(const std::filesystem::path& path, std::string_view bytes);

    // Renames `path` to `path` + suffix, or + suffix + ".N" with the first
    // free N, never over an earlier copy. The new path, or nullopt with `ec`
    // set.
    static std::optional<std::filesystem::path> moveAside(const std::filesystem::path& path,
                                                          const std::string& suffix, std::error_code& ec);
};

}  // namespace kelvara
