#pragma once
// The text styles the battery-care cards name, in points (drawn one to one
// in pixels), as the system sets them on the Mac.
#include <QFont>

namespace kelvara::app::careFont {

inline constexpr double kHeadline = 13;  // semibold
inline constexpr QFont::Weight kHeadlineWeight = QFont::DemiBold;
inline constexpr double kSubheadline = 11;
inline constexpr double kCaption = 10;
inline constexpr double kCaption2 = 9;

}  // namespace kelvara::app::careFont
