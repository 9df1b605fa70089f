#include "app/entry/QtApplicationActivation.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QWidget>

#include "EntryFixture.h"
#include "support/OffscreenApplication.h"

namespace kelvara::app::testing {
namespace {

class QtApplicationActivationTest : public EntryTest {
protected:
    static void SetUpTestSuite() { test_support::ensureOffscreenApplication(); }

    // Lets the toolkit deliver its window-system events, then the posted
    // activation events run.
    std::optional<Duration> refreshIntervalAfterEvents(AppDelegate& delegate) {
        QApplication::processEvents();
        main.advance(seconds(0));
        return delegate.batteryService().refreshTimerInterval();
    }
};

TEST_F(QtApplicationActivationTest, OnlyAnOrdinaryWindowTakingFocusMakesAnOffscreenApplicationActive) {
    ASSERT_NE(QGuiApplication::applicationState(), Qt::ApplicationActive)
        << "needs a process of its own, as ctest gives each test";
    QtApplicationActivation activation(events);
    auto delegate = launch({{"autoLaunch", true}}, false);  // as at login: no settings window at launch
    activation.reportStartingState();
    const std::optional<Duration> slow = seconds(BatteryService::kSlowRefreshInterval);
    const std::optional<Duration> fast = seconds(BatteryService::kRefreshInterval);
    EXPECT_EQ(refreshIntervalAfterEvents(*delegate), slow);

    // The status item's strip and the panel: the toolkit calls the
    // application active once either takes focus; a Mac does not.
    QWidget strip(nullptr, Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus);
    strip.show();
    EXPECT_EQ(refreshIntervalAfterEvents(*delegate), slow);
    QWidget panel(nullptr, Qt::Tool | Qt::FramelessWindowHint);
    panel.show();
    EXPECT_EQ(refreshIntervalAfterEvents(*delegate), slow);
    panel.hide();

    QWidget settingsWindow;
    settingsWindow.show();
    EXPECT_EQ(refreshIntervalAfterEvents(*delegate), fast);
}

}  // namespace
}  // namespace kelvara::app::testing
