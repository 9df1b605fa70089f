#pragma once
// One text segment of the status item: its identity and what it shows.
#include <string>

namespace kelvara::app {

struct MenubarSegment {
    std::string id;
    std::string text;
    bool operator==(const MenubarSegment&) const = default;
};

}  // namespace kelvara::app
