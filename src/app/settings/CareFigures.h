#pragma once
// Figures as the cards print them: printf formats in the C locale, and a
// dash for a figure that is not a number, which is never converted.
#include <string>

namespace kelvara::app {

inline constexpr const char* kNoFigure = "—";

// "%.1f%%"-style: fmt takes one double; non-finite gives the dash in its place.
std::string careFigure(const char* fmt, double value);

}  // namespace kelvara::app
