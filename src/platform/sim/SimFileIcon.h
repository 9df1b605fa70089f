#pragma once
// A bundle's icon on the simulated Mac: the image file
// "Contents/Resources/AppIcon.png" inside it, when the simulation root has
// one; otherwise the generic application icon.
#include <filesystem>
#include <string>
#include <system_error>

#include "platform/FileIcon.h"
#include "platform/SimulationRoot.h"

namespace kelvara::platform::sim {

inline FileIcon simFileIcon(const std::string& macPath) {
    const auto image = SimulationRoot::map(macPath + "/Contents/Resources/AppIcon.png");
    std::error_code error;
    if (!std::filesystem::is_regular_file(image, error)) return {};
    return FileIcon{image.string(), 0, 0};
}

}  // namespace kelvara::platform::sim
