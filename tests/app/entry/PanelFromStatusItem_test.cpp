// The panel as a user first sees it: opened from the status item by the
// debug switch, with the real content under the strip.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QTest>

#include "EntryFixture.h"
#include "app/entry/QtAppInterface.h"
#include "app/panel/ChargeControlHeader.h"
#include "app/panel/HeaderButton.h"
#include "app/panel/MenuBarContentView.h"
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

    // Launches with the debug switch and waits until the panel is up and
    // sized to its content: the content measures itself on the next turn of
    // the event loop and the panel resizes on the turn after.
    void openPanel() {
        machine.setAdapterConnected(true);
        delegate = launchWith(&windows);
        main.advance(seconds(2));
        ASSERT_NE(windows.statusBarController(), nullptr);
        ASSERT_TRUE(windows.isPanelVisible());
        for (int turn = 0; turn < 20 && !laidOut(); ++turn) settle(0);
        ASSERT_TRUE(laidOut());
    }
    bool laidOut() {
        QApplication::processEvents();
        return panel().frame().size() == ui::Size{double(content().preferredSize().width()),
                                                  double(content().preferredSize().height())} &&
               content().size() == content().preferredSize();
    }
    void TearDown() override {
        if (delegate) delegate->applicationWillTerminate();
    }

    void settle(double secs = 0.5) {
        main.advance(seconds(secs));
        QApplication::processEvents();
        main.runUntilIdle();
        QApplication::processEvents();
    }

    KeyPanel& panel() { return windows.statusBarController()->panelWindow(); }
    MenuBarContentView& content() {
        return *qobject_cast<MenuBarContentView*>(windows.statusBarController()->content());
    }
    // Input goes to the panel's window, where the panel's own key and mouse
    // watcher sees it before any widget does.
    void click(QWidget* w) {
        QTest::mouseClick(panel().windowHandle(), Qt::LeftButton, {}, w->mapTo(&panel(), w->rect().center()));
        settle();
    }
    void key(Qt::Key k) {
        QTest::keyClick(panel().windowHandle(), k);
        settle();
    }

    QtAppInterface windows{main, {"Kelvara", "--show-menu-panel"}, [] {}};
    std::unique_ptr<AppDelegate> delegate;
};

TEST_F(PanelFromStatusItemTest, ShowMenuPanelOpensTheRealContentUnderTheStatusItem) {
    openPanel();
    EXPECT_FALSE(windows.statusItemText().empty());
    const auto path = std::string(KELVARA_SCREENSHOT_DIR) + "/panel_from_status_item.png";
    EXPECT_TRUE(panel().grab().save(QString::fromStdString(path))) << path;
}

TEST_F(PanelFromStatusItemTest, EscapeInTheLimitFieldDropsTheDraftThenClosesThePanel) {
    openPanel();
    auto& limit = delegate->chargeService().chargeLimit;
    const auto before = limit();
    auto* header = content().header();
    click(header->pill());
    ASSERT_TRUE(header->field()->isVisible());
    key(Qt::Key_9);
    key(Qt::Key_5);
    ASSERT_EQ(header->field()->text().toStdString(), "95");

    // The first Escape ends the edit and leaves the panel up.
    key(Qt::Key_Escape);
    EXPECT_FALSE(header->field()->isVisible());
    EXPECT_TRUE(windows.isPanelVisible());
    EXPECT_EQ(limit(), before);

    // The next one closes the panel; nothing is committed on the way out.
    key(Qt::Key_Escape);
    EXPECT_FALSE(windows.isPanelVisible());
    EXPECT_EQ(limit(), before);

    // Return still commits what was typed.
    windows.statusBarController()->model().togglePopover();
    settle(1);
    ASSERT_TRUE(windows.isPanelVisible());
    click(header->pill());
    key(Qt::Key_9);
    key(Qt::Key_0);
    key(Qt::Key_Return);
    EXPECT_EQ(limit(), 90);
}

}  // namespace
}  // namespace kelvara::app::testing
