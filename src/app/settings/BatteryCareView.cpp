/*
 * Builds the battery-care scroll page from its model. It makes one card widget per slot the focus
 * selects and keeps them by card and in layout order. It pushes the model's state into them on
 * each coalesced redraw. The factory at the end wires the services, the optional energy-list
 * refresh and the lid-switch link to the helper. Showing the page tells the model to fetch fresh
 * data.
 */
#include "app/settings/BatteryCareView.h"

#include <QVBoxLayout>

#include "app/charge/XPCClient.h"
#include "app/settings/BatteryPercentageCardView.h"
#include "app/settings/CalibrationCardView.h"
#include "app/ui/StringTable.h"
#include "app/settings/ChargeLimitCardView.h"
#include "app/settings/ChargeSwitchCardViews.h"
#include "app/settings/EnergyManagementCardView.h"
#include "app/energy/HighPowerAppService.h"
#include "app/settings/HighUsageSettingsCardView.h"
#include "app/settings/OptimisedChargingCardView.h"
#include "app/settings/OverheatProtectionCardView.h"
#include "app/settings/SailingModeCardView.h"
#include "app/settings/SleepBehaviorCardView.h"
#include "app/settings/UpcomingFeaturesCardView.h"
#include "app/shell/SettingsPageRefreshTimer.h"

namespace kelvara::app {

namespace {

// Every card view except upcoming-features is handed the shared model, which it uses to read
// services and write preferences.
QWidget* buildCard(CareCard card, BatteryCareModel& model) {
    switch (card) {
        case CareCard::chargeLimit: return new ChargeLimitCardView(model);
        case CareCard::chargeLimitBelow80: return new ChargeLimitBelow80CardView(model);
        case CareCard::autoDischarge: return new AutoDischargeCardView(model);
        case CareCard::sailingMode: return new SailingModeCardView(model);
        case CareCard::batteryPercentage: return new BatteryPercentageCardView(model);
        case CareCard::overheatProtection: return new OverheatProtectionCardView(model);
        case CareCard::optimisedCharging: return new OptimisedChargingCardView(model);
        case CareCard::calibration: return new CalibrationCardView(model);
        case CareCard::sleepBehavior: return new SleepBehaviorCardView(model);
        case CareCard::energyManagement: return new EnergyManagementCardView(model);
        case CareCard::highUsageSettings: return new HighUsageSettingsCardView(model);
        case CareCard::upcomingFeatures: return new UpcomingFeaturesCardView;
    }
    // Reached only for a value outside the listed enumerators.
    return nullptr;
}

// Without a helper link both requests answer as a link without a helper does.
ClamshellSwitch::Link clamshellLink() {
    // With a shared client, both requests are forwarded to it. Otherwise the read answers with no
    // value and the write reports failure with the not-connected message.
    if (auto client = XPCClient::shared()) {
        return {[client](std::function<void(std::optional<bool>)> done) { client->getClamshellSleepDisabled(done); },
                [client](bool disabled, std::function<void(bool, std::string)> done) {
                    client->setClamshellSleepDisabled(disabled, std::move(done));
                }};
    }
    return {[](std::function<void(std::optional<bool>)> done) { done(std::nullopt); },
            [](bool, std::function<void(bool, std::string)> done) { done(false, XPCClient::kNotConnected); }};
}

}  // namespace

BatteryCareView::BatteryCareView(std::shared_ptr<SettingsPageRefreshTimer> timer, BatteryCareServices services,
                                 std::optional<BatteryCareFocus> focus, ClamshellSwitch::Link link, QWidget* parent)
    : QScrollArea(parent), timer_(std::move(timer)) {
    // Dereferences the timer, so this view needs a non-null one even though the model accepts
    // null. timer_ is declared before model_, so the model and its tick subscription are destroyed
    // before the timer.
    model_ = std::make_unique<BatteryCareModel>(timer_->executor(), std::move(services), focus, std::move(link),
                                                timer_.get());
    setObjectName("BatteryCareView");
    setWindowTitle(QString::fromStdString(ui::localized(BatteryCareLayout::kTitle)));
    setAccessibleName(windowTitle());
    setWidgetResizable(true);
    // No Tab stop of its own: it scrolls to the control that has the focus.
    setFocusPolicy(Qt::NoFocus);
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget;
    content->setAutoFillBackground(false);
    auto* stack = new QVBoxLayout(content);
    const int pad = BatteryCareLayout::kStackPadding;
    stack->setContentsMargins(pad, pad, pad, pad);
    stack->setSpacing(BatteryCareLayout::kStackSpacing);
    // cards_ and order_ are filled in the model's slot order, so shownCards() matches the layout
    // top to bottom.
    for (const auto& slot : model_->cards()) {
        QWidget* view = buildCard(slot.card, *model_);
        stack->addWidget(view);
        cards_[slot.card] = view;
        order_.push_back(slot.card);
    }
    // The trailing stretch keeps the cards packed at the top when the page is taller than they
    // are.
    stack->addStretch(1);
    setWidget(content);
    viewport()->setAutoFillBackground(false);
    // Later redraws arrive through the model's coalesced signal.
    redraw_ = model_->redraw.connect([this] { redraw(); });
    // An immediate first sync, so the cards show current values before anything changes.
    redraw();
}

BatteryCareView::~BatteryCareView() = default;

std::vector<CareCard> BatteryCareView::shownCards() const { return order_; }

void BatteryCareView::showEvent(QShowEvent* event) {
    QScrollArea::showEvent(event);
    // Runs every time the page is shown, not only the first time.
    model_->appeared();
}

void BatteryCareView::redraw() {
    // Each optional is set only for a card the focus shows, so every card lookup below finds its
    // view.
    const auto s = model_->state();
    if (s.chargeLimit) card<ChargeLimitCardView>(CareCard::chargeLimit)->sync(*s.chargeLimit);
    if (s.chargeLimitBelow80) card<ChargeLimitBelow80CardView>(CareCard::chargeLimitBelow80)->sync(*s.chargeLimitBelow80);
    if (s.autoDischarge) card<AutoDischargeCardView>(CareCard::autoDischarge)->sync(*s.autoDischarge);
    if (s.sailingMode) card<SailingModeCardView>(CareCard::sailingMode)->sync(*s.sailingMode);
    if (s.batteryPercentage) card<BatteryPercentageCardView>(CareCard::batteryPercentage)->sync(*s.batteryPercentage);
    if (s.overheatProtection) {
        card<OverheatProtectionCardView>(CareCard::overheatProtection)->sync(*s.overheatProtection);
    }
    if (s.optimisedCharging) card<OptimisedChargingCardView>(CareCard::optimisedCharging)->sync(*s.optimisedCharging);
    if (s.calibration) card<CalibrationCardView>(CareCard::calibration)->sync(*s.calibration);
    if (s.sleepBehavior) card<SleepBehaviorCardView>(CareCard::sleepBehavior)->sync(*s.sleepBehavior);
    if (s.energyManagement) card<EnergyManagementCardView>(CareCard::energyManagement)->sync(*s.energyManagement);
    if (s.highUsageSettings) card<HighUsageSettingsCardView>(CareCard::highUsageSettings)->sync(*s.highUsageSettings);
}

QWidget* makeBatteryCareView(BatteryService& batteryService, ChargeService& chargeService,
                             SettingsManager& settingsManager, SleepService* sleepService,
                             HighPowerAppService* highPowerAppService, std::optional<BatteryCareFocus> focus,
                             std::shared_ptr<SettingsPageRefreshTimer> energyRefreshTimer) {
    // The refresh slot starts empty and is filled only when an energy-app service exists. Without
    // one, the tick and appeared() skip the refresh.
    BatteryCareServices services{batteryService, chargeService, settingsManager, sleepService, nullptr,
                                 highPowerAppService};
    if (highPowerAppService) services.refreshEnergyList = [highPowerAppService] { highPowerAppService->refreshOnce(); };
    return new BatteryCareView(std::move(energyRefreshTimer), std::move(services), focus, clamshellLink());
}

}  // namespace kelvara::app
