#pragma once
// A reference to the icon the system shows for a file: the views make the
// image from it, service code only carries it around.
#include <string>

namespace kelvara::platform {

struct FileIcon {
    // The image file of the icon; empty: the system's generic application icon.
    std::string imageFile;
    // The size the icon is drawn at, in points; 0: the image's own.
    double width = 0;
    double height = 0;

    bool operator==(const FileIcon&) const = default;
};

}  // namespace kelvara::platform
