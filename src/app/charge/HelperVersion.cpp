/*
 * Orders version strings by walking both at once: where both sides stand on a digit, whole digit
 * runs are compared by value, and otherwise single bytes are compared as unsigned; a string that
 * is a prefix of the other comes first.
 */
#include "app/charge/HelperVersion.h"

namespace kelvara::app {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The digit run starting at i, without leading zeros; i moves past it.
std::string_view digitRun(std::string_view s, std::size_t& i) {
    const std::size_t start = i;
    while (i < s.size() && isDigit(s[i])) ++i;
    std::string_view run = s.substr(start, i - start);
    while (run.size() > 1 && run.front() == '0') run.remove_prefix(1);
    return run;
}

}  // namespace

int compareNumeric(std::string_view a, std::string_view b) {
    std::size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (isDigit(a[i]) && isDigit(b[j])) {
            const auto x = digitRun(a, i);
            const auto y = digitRun(b, j);
            // "9" comes before "27" because its run is shorter; runs of equal length compare as
            // text, so "19" comes before "27".
            if (x.size() != y.size()) return x.size() < y.size() ? -1 : 1;
            if (const int c = x.compare(y); c != 0) return c < 0 ? -1 : 1;
            continue;
        }
        const auto x = static_cast<unsigned char>(a[i]);
        const auto y = static_cast<unsigned char>(b[j]);
        if (x != y) return x < y ? -1 : 1;
        ++i;
        ++j;
    }
    if (i < a.size()) return 1;
    if (j < b.size()) return -1;
    return 0;
}

}  // namespace kelvara::app
