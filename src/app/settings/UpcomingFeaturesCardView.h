#pragma once
// The static card of coming features, spread across the card's width.
#include "app/settings/CareCardFrame.h"

namespace kelvara::app {

class UpcomingFeaturesCardView final : public CareCardFrame {
public:
    explicit UpcomingFeaturesCardView(QWidget* parent = nullptr);
};

}  // namespace kelvara::app
