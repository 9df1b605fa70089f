/*
 * Prints one number through a printf format, putting kNoFigure in place of the conversion when the
 * number is not finite.
 */
#include "app/settings/CareFigures.h"

#include <cmath>
#include <cctype>

#include "base/Format.h"

namespace kelvara::app {

namespace {

// The format with its one number conversion replaced by %s.
std::string withDash(const char* fmt) {
    std::string out;
    for (const char* p = fmt; *p; ++p) {
        if (*p != '%') {
            out += *p;
            continue;
        }
        // A literal %% is kept as it is and does not count as the conversion.
        if (p[1] == '%') {
            out += "%%";
            ++p;
            continue;
        }
        const char* q = p + 1;
        while (*q && !std::isalpha(static_cast<unsigned char>(*q))) ++q;
        out += "%s";
        // With no letter before the end, p steps back one so the loop's increment lands on the
        // terminator and stops.
        p = *q ? q : q - 1;
    }
    return out;
}

}  // namespace

std::string careFigure(const char* fmt, double value) {
    // Formatting the dash through %s keeps the format's surrounding text, such as the percent
    // sign, around it.
    if (!std::isfinite(value)) return format(withDash(fmt).c_str(), kNoFigure);
    return format(fmt, value);
}

}  // namespace kelvara::app
