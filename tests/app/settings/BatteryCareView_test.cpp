// The page's widgets: a redraw shows published values and never writes
// one; only user input reaches a setter.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

#include "BatteryCareFixture.h"
#include "app/settings/BatteryCareView.h"
#include "app/settings/CalibrationCardView.h"
#include "app/settings/CareSlider.h"
#include "app/settings/ChargeLimitCardView.h"
#include "app/settings/OverheatProtectionCardView.h"
#include "app/settings/SailingModeCardView.h"
#include "app/settings/LabeledSwitch.h"
#include "app/settings/SleepBehaviorCardView.h"
#include "app/settings/SwitchControl.h"
#include "app/ui/SymbolView.h"
#include "app/settings/TintLabel.h"
#include "support/OffscreenApplication.h"

namespace kelvara::app::testing {
namespace {

// Like the screenshot fixture, but checks the widgets' values instead of drawing them.
struct BatteryCareViewTest : BatteryCareTest {
    static void SetUpTestSuite() { test_support::ensureOffscreenApplication(); }
    std::unique_ptr<BatteryCareView> view;

    void show(std::optional<BatteryCareFocus> focus) {
        if (!engine) start(70, true);
        if (!sleep) sleep = std::make_unique<SleepService>(main, *engine, battery, xpc, defaults, events);
        view.reset();
        // The timer is made inline, so the fixture keeps no reference to it and it lives as long
        // as the view keeps it.
        view = std::make_unique<BatteryCareView>(std::make_shared<SettingsPageRefreshTimer>(main, seconds(5.0)),
                                                 BatteryCareServices{*battery, *engine, *settings, sleep.get(), nullptr},
                                                 focus, clamshell.link());
        view->resize(600, 800);
        view->show();
        settle();
    }
    // Three alternating rounds, since main-loop work and Qt events can each post more of the
    // other.
    void settle() {
        for (int i = 0; i < 3; ++i) {
            main.runUntilIdle();
            QApplication::processEvents();
        }
    }
    // Shortcut to the view's typed lookup of the widget shown for a card.
    template <class V>
    V* card(CareCard c) {
        return view->card<V>(c);
    }
    // The view goes before the base fixture resets the sleep service it was given.
    ~BatteryCareViewTest() override { view.reset(); }
};

// Published values outside a slider's range show at its nearest end; the
// redraw sends nothing back, and an empty range draws a disabled slider.
TEST_F(BatteryCareViewTest, RedrawNeverWritesASetting) {
    show(BatteryCareFocus::charge);
    int writes = 0;
    std::vector<Subscription> watch;
    watch.push_back(settings->objectWillChange.connect([&] { ++writes; }));
    watch.push_back(engine->chargeLimit.observeChanges([&](const std::int64_t&) { ++writes; }));
    watch.push_back(engine->sailingLowerLimit.observeChanges([&](const std::int64_t&) { ++writes; }));
    watch.push_back(engine->sailingUpperLimit.observeChanges([&](const std::int64_t&) { ++writes; }));
    watch.push_back(engine->overheatRecoveryThreshold.observeChanges([&](const double&) { ++writes; }));
    watch.push_back(engine->calibrationDischargeTarget.observeChanges([&](const std::int64_t&) { ++writes; }));
    // Published as a stored value would arrive, bypassing the setters.
    engine->chargeLimit = 60;
    // 20.5 is below 21, which leaves the recovery slider no range, and it also lies outside the
    // threshold slider.
    engine->overheatThreshold = 20.5;
    engine->sailingUpperLimit.set(100);
    engine->sailingLowerLimit.set(20);
    engine->calibrationDischargeTarget.set(7);
    // Reset after the assignments, since those publications notify the observers themselves; only
    // writes caused by the redraw are counted.
    writes = 0;
    settle();
    EXPECT_EQ(writes, 0);
    // Lower limits are not allowed, so the slider starts at 80 and shows 60 at that end, while the
    // headline still names the published 60.
    EXPECT_EQ(card<ChargeLimitCardView>(CareCard::chargeLimit)->slider()->value(), 80);
    EXPECT_EQ(card<ChargeLimitCardView>(CareCard::chargeLimit)->headline()->text().toStdString(), "60%");
    auto* heat = card<OverheatProtectionCardView>(CareCard::overheatProtection);
    EXPECT_FALSE(heat->recoverySlider()->isEnabled());
    // 20.5 lies below the threshold slider and shows at its lower end, 35.
    EXPECT_EQ(heat->thresholdSlider()->value(), 35);
    // The published band is 100 − 20 = 80 wide, more than the difference slider holds, so the
    // thumb sits at its top, 30.
    EXPECT_EQ(card<SailingModeCardView>(CareCard::sailingMode)->slider()->value(), 30);
    // A target of 7 lies below the slider and shows at its lower end, 10.
    EXPECT_EQ(card<CalibrationCardView>(CareCard::calibration)->targetSlider()->value(), 10);
}

TEST_F(BatteryCareViewTest, UserInputReachesTheSetters) {
    show(BatteryCareFocus::charge);
    engine->setAllowChargeLimitsBelow80(true);
    settle();
    auto* limit = card<ChargeLimitCardView>(CareCard::chargeLimit)->slider();
    // Each setValue is one step of the thumb; the engine already holds 70 before any settle, so
    // the card forwards each value at once rather than on a later turn.
    for (int v = 79; v >= 70; --v) limit->setValue(v);
    EXPECT_EQ(engine->chargeLimit(), 70);
    settle();
    EXPECT_EQ(card<ChargeLimitCardView>(CareCard::chargeLimit)->headline()->text().toStdString(), "70%");
    // The target slider stops on steps of 5.
    card<CalibrationCardView>(CareCard::calibration)->targetSlider()->setValue(32);
    EXPECT_EQ(engine->calibrationDischargeTarget(), 30);
}

// The lid-closed switch asks in a modal box; its buttons drive the model.
TEST_F(BatteryCareViewTest, LidSwitchConfirmationAndHoverHelp) {
    show(BatteryCareFocus::sleep);
    auto* sleepCard = card<SleepBehaviorCardView>(CareCard::sleepBehavior);
    // Opening the sleep page sends exactly one get, and the switch stays disabled until it is
    // answered.
    ASSERT_EQ(clamshell.calls, std::vector<std::string>{"get"});
    EXPECT_FALSE(sleepCard->clamshellSwitch()->toggle()->isEnabled());
    clamshell.answerGet(false);
    settle();
    ASSERT_TRUE(sleepCard->clamshellSwitch()->toggle()->isEnabled());
    // The click only opens the confirmation; the switch stays off until the user confirms.
    sleepCard->clamshellSwitch()->toggle()->click();
    settle();
    ASSERT_NE(sleepCard->confirmation(), nullptr);
    EXPECT_TRUE(sleepCard->confirmation()->isModal() || sleepCard->confirmation()->windowModality() != Qt::NonModal);
    EXPECT_FALSE(sleepCard->clamshellSwitch()->toggle()->isOn());
    QPushButton* confirm = nullptr;
    // The confirm button is found by its label among the box's buttons.
    for (auto* b : sleepCard->confirmation()->buttons()) {
        if (b->text().toStdString() == ClamshellSwitch::kConfirmButton) confirm = qobject_cast<QPushButton*>(b);
    }
    ASSERT_NE(confirm, nullptr);
    // Confirming closes the box and sends "set on" through the link.
    confirm->click();
    settle();
    EXPECT_EQ(sleepCard->confirmation(), nullptr);
    EXPECT_EQ(clamshell.calls.back(), "set on");
    // The lock-screen help is given as the widget's tooltip, shown on hover.
    EXPECT_EQ(sleepCard->lockScreenHelp()->toolTip().toStdString(), SleepBehaviorCardModel::kLockScreenHelp);
}

}  // namespace
}  // namespace kelvara::app::testing
