#pragma once
// The fixed look of each node of the power-flow diagram: its colour, the
// neutral icon colour, and the name that help texts and accessibility use.
#include <string>

#include "app/energy/PowerFlowNode.h"
#include "app/model/BatteryStatus.h"
#include "app/ui/Appearance.h"
#include "app/ui/Color.h"

namespace kelvara::app::flowcolors {

inline constexpr ui::Color green = ui::Color::rgb(0.487, 0.776, 0.535);
inline constexpr ui::Color orange = ui::Color::rgb(0.978, 0.703, 0.364);
inline constexpr ui::Color yellow = ui::Color::rgb(0.993, 0.847, 0.392);
inline constexpr ui::Color blue = ui::Color::rgb(0.351, 0.634, 0.996);

}  // namespace kelvara::app::flowcolors

namespace kelvara::app {

// The battery is green while the adapter powers the Mac, orange otherwise.
ui::Color nodeColor(PowerFlowNode node, const BatteryStatus& status);

// A tile's icon colour when none is given.
ui::Color neutralColor(ui::Appearance appearance);

std::string displayName(PowerFlowNode node);

}  // namespace kelvara::app
