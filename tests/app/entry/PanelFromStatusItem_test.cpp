// The panel as a user first sees it: opened from the status item by the
// debug switch, with the real content under the strip.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>

#include "EntryFixture.h"
#include "app/entry/QtAppInterface.h"
#include "app/shell/StatusBarController.h"
#include "support/OffscreenApplication.h"

namespace kelvara::app::testing {
namespace {

class PanelFromStatusItemTest : public EntryTest {
protected:
    static void SetUpTestSuite() {
        test_support::ensureOffscreenApplication();
        QDir().mkpath(KELVARA_SCREENSHOT_DIR);
    }
};

TEST_F(PanelFromStatusItemTest, ShowMenuPanelOpensTheRealContentUnderTheStatusItem) {
    machine.setAdapterConnected(true);
    QtAppInterface windows(main, {"Kelvara", "--show-menu-panel"}, [] {});
    auto delegate = launchWith(&windows);
    main.advance(seconds(2));
    QApplication::processEvents();

    ASSERT_NE(windows.statusBarController(), nullptr);
    EXPECT_TRUE(windows.isPanelVisible());
    EXPECT_FALSE(windows.statusItemText().empty());
    auto& panel = windows.statusBarController()->panelWindow();
    const auto path = std::string(KELVARA_SCREENSHOT_DIR) + "/panel_from_status_item.png";
    EXPECT_TRUE(panel.grab().save(QString::fromStdString(path))) << path;

    delegate->applicationWillTerminate();
}

}  // namespace
}  // namespace kelvara::app::testing
