/*
 * Formats printf-style into a std::string while the thread is switched to a shared "C" locale. It
 * tries a 256-byte stack buffer first, and if that is too small it sizes a heap buffer from the
 * length the first pass reports.
 */
#include "base/Format.h"

#include <clocale>
#include <cstdio>
#include <locale.h>
#include <vector>

namespace kelvara {

namespace {

locale_t cLocale() {
    static locale_t loc = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return loc;
}

// Switches this thread to the "C" locale for the lifetime of the guard.
class CLocaleGuard {
public:
    CLocaleGuard() : previous_(uselocale(cLocale())) {}
    ~CLocaleGuard() { uselocale(previous_); }

private:
    locale_t previous_;
};

}  // namespace

std::string vformat(const char* fmt, va_list args) {
    CLocaleGuard guard;
    va_list copy;
    // vsnprintf consumes a va_list, so the first pass uses a copy and args stays usable for the
    // second.
    va_copy(copy, args);
    char small[256];
    int n = std::vsnprintf(small, sizeof small, fmt, copy);
    va_end(copy);
    if (n < 0) return {};
    // n excludes the terminator, so 255 characters is the most that fits; a 256-character result
    // goes to the heap.
    if (static_cast<std::size_t>(n) < sizeof small) return std::string(small, static_cast<std::size_t>(n));
    std::vector<char> big(static_cast<std::size_t>(n) + 1);
    std::vsnprintf(big.data(), big.size(), fmt, args);
    return std::string(big.data(), static_cast<std::size_t>(n));
}

std::string format(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    std::string s = vformat(fmt, args);
    va_end(args);
    return s;
}

}  // namespace kelvara
