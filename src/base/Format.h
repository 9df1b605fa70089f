#pragma once
// printf-style formatting in the "C" locale, whatever the process locale,
// so decimal points and digits never depend on the user's settings.
#include <cstdarg>
#include <string>

namespace kelvara {

std::string format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
std::string vformat(const char* fmt, va_list args);

}  // namespace kelvara
