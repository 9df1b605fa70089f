#pragma once
// A temporary simulation root for one run of a fuzz target: made at the
// first input, current from then on, removed when the program ends.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/SimulationRoot.h"

namespace kelvara::fuzz {

inline const std::filesystem::path& fuzzRoot() {
    struct Root {
        std::filesystem::path path;
        Root() {
            char pattern[] = "/tmp/kelvara-fuzz-XXXXXX";  // short: socket paths are limited
            if (!::mkdtemp(pattern)) std::abort();
            path = pattern;
            platform::SimulationRoot::setCurrent(path);
        }
        ~Root() {
            std::error_code ec;
            std::filesystem::remove_all(path, ec);
        }
    };
    static const Root root;
    return root.path;
}

// Replaces the file with the input's bytes, making its folder when needed.
inline void writeInput(const std::filesystem::path& file, const std::uint8_t* data, std::size_t size) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    if (!out) std::abort();
}

}  // namespace kelvara::fuzz
