#pragma once
// The fixed colours of the five history charts and of the dashed limit rule.
#include "app/ui/Color.h"

namespace kelvara::app::DashboardPalette {

inline constexpr ui::Color level = ui::Color::rgb(0.408, 0.733, 0.561);
inline constexpr ui::Color temperature = ui::Color::rgb(0.345, 0.627, 0.941);
inline constexpr ui::Color watts = ui::Color::rgb(0.659, 0.353, 0.988);
inline constexpr ui::Color capacity = ui::Color::rgb(0.949, 0.690, 0.149);
inline constexpr ui::Color cycle = ui::Color::rgb(0.980, 0.322, 0.286);
inline constexpr ui::Color dashedRule = ui::Color::rgb(1.0, 0.502, 0.0);

}  // namespace kelvara::app::DashboardPalette
