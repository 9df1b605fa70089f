#pragma once
// The static card of coming features, spread across the card's width.
#include "app/settings/SettingsCard.h"

namespace kelvara::app {

class UpcomingFeaturesCardView final : public SettingsCard {
public:
    explicit UpcomingFeaturesCardView(QWidget* parent = nullptr);
};

}  // namespace kelvara::app
