#pragma once
// A file the program cannot read is the user's data all the same: it is
// kept beside its place under a new name instead of being overwritten.
#include <filesystem>
#include <system_error>

namespace kelvara {

// Renames file to "<file>.corrupt", or to "<file>.corrupt.N" with the first
// N that is free, so an earlier copy is never replaced. Returns the new
// path; on failure an empty path with ec set.
std::filesystem::path moveDamagedFileAside(const std::filesystem::path& file, std::error_code& ec);

}  // namespace kelvara
