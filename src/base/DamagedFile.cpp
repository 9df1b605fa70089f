/*
 * Finds the first free name by probing .corrupt, then .corrupt.1, .corrupt.2 and so on, and
 * renames the file to it.
 */
#include "base/DamagedFile.h"

#include <string>

namespace kelvara {

std::filesystem::path moveDamagedFileAside(const std::filesystem::path& file, std::error_code& ec) {
    std::filesystem::path aside = file;
    aside += ".corrupt";
    for (int n = 1; std::filesystem::exists(aside, ec); ++n) {
        aside = file;
        aside += ".corrupt." + std::to_string(n);
    }
    std::filesystem::rename(file, aside, ec);
    if (ec) return {};
    return aside;
}

}  // namespace kelvara
