#pragma once
// A small widget of two columns of label–value rows under a header.
#include <string>
#include <vector>

namespace kelvara::app {

struct SpecRow {
    std::string label;
    std::string value;
    bool operator==(const SpecRow&) const = default;
};

struct SpecTable {
    std::string symbol;
    std::string title;
    double headerSpacing = 5;
    std::vector<SpecRow> left;
    std::vector<SpecRow> right;
    bool operator==(const SpecTable&) const = default;
};

}  // namespace kelvara::app
