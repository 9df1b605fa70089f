/*
 * A plain width and height value, compared member by member.
 */
#pragma once

namespace kelvara::ui {

struct Size {
    double width = 0;
    double height = 0;
    bool operator==(const Size&) const = default;
};

}  // namespace kelvara::ui
