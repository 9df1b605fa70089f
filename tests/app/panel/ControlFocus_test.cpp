/*
 * Checks that each focusable panel control draws itself differently while it holds the keyboard
 * focus, in both a light and a dark palette. For each palette it lays one instance of every
 * control kind in a row inside a window. For each control it presses Tab through the window
 * system, grabs the focused control, presses Tab again and compares a second grab; Backtab then
 * returns focus so the next Tab reaches the next control. The level bar also saves a screenshot of
 * the whole window for each palette.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QHBoxLayout>
#include <QPointer>
#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/panel/BatteryPercentageBar.h"
#include "app/panel/PopoverCard.h"
#include "app/panel/PortsWidgetView.h"
#include "app/panel/WidgetEditPanel.h"
#include "support/OffscreenApplication.h"
#include "support/WindowSystemInput.h"

namespace kelvara::app {
namespace {

// Each control of the panel that Tab reaches shows that it has the focus,
// in either appearance: drawn otherwise while it has the focus than once
// Tab has moved on. The keys come through the window system.
TEST(PanelControlFocus, EveryControlTabReachesShowsItsFocus) {
    // The widgets below need a QApplication, created offscreen so no display is required.
    test_support::ensureOffscreenApplication();
    struct Kind {
        const char* name;
        std::function<QWidget*(QWidget*)> make;
    };
    // Each maker parents its control to the window, so the window deletes them when it leaves
    // scope at the end of each palette pass.
    const std::vector<Kind> kinds = {
        {"ports switch", [](QWidget* p) { return new MiniSwitch(p); }},
        {"widget chip",
         [](QWidget* p) {
             return new WidgetChip(WidgetEditModel::Chip{PopoverWidgetKey::health, "heart", "健康", "", 1}, p);
         }},
        {"done button", [](QWidget* p) { return new WidgetEditDoneButton(p); }},
        {"card minus button", [](QWidget* p) { return new CardMinusButton(p); }},
        {"level bar", [](QWidget* p) { return new BatteryPercentageBar([](int) {}, [](std::optional<int>) {}, p); }},
    };
    for (bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        QWidget window;
        // Explicit palette colours make the two passes differ whatever the platform theme is.
        QPalette palette;
        palette.setColor(QPalette::Window, dark ? QColor(30, 30, 32) : QColor(246, 246, 248));
        palette.setColor(QPalette::Base, dark ? QColor(40, 40, 44) : QColor(255, 255, 255));
        palette.setColor(QPalette::WindowText, dark ? QColor(236, 236, 240) : QColor(24, 24, 28));
        palette.setColor(QPalette::Highlight, QColor(10, 132, 255));
        window.setPalette(palette);
        auto* row = new QHBoxLayout(&window);
        std::vector<QWidget*> controls;
        for (const auto& kind : kinds) controls.push_back(kind.make(&window));
        for (auto* c : controls) row->addWidget(c);
        window.resize(640, 60);
        window.show();
        window.activateWindow();
        // Lets show and activation take effect before the first Tab, so the keys reach this
        // window.
        QApplication::processEvents();
        std::vector<std::string> shown;
        for (std::size_t i = 0; i < controls.size(); ++i) {
            test_support::keyClick(window, Qt::Key_Tab);
            QWidget* focused = QApplication::focusWidget();
            const auto at = std::find(controls.begin(), controls.end(), focused);
            // A Tab that lands outside the controls aborts the test; focus must cycle only among
            // them.
            ASSERT_NE(at, controls.end()) << "Tab reaches every control";
            const QImage withFocus = focused->grab().toImage();
            if (std::string(kinds[std::size_t(at - controls.begin())].name) == "level bar") {
                QDir().mkpath(KELVARA_SCREENSHOT_DIR);
                const QString name = QString("/panel-controls-focus-") + (dark ? "dark" : "light") + ".png";
                window.grab().save(QString(KELVARA_SCREENSHOT_DIR) + name);
            }
            // Moving focus away and grabbing again shows whether the control repainted; an
            // unchanged image means it drew no focus state.
            test_support::keyClick(window, Qt::Key_Tab);
            if (focused->grab().toImage() != withFocus) shown.emplace_back(kinds[std::size_t(at - controls.begin())].name);
            // Back to where the loop left off.
            test_support::keyClick(window, Qt::Key_Backtab);
        }
        // shown may list a control twice; the check is only that each kind appears at least once.
        for (const auto& kind : kinds) {
            EXPECT_NE(std::find(shown.begin(), shown.end(), kind.name), shown.end()) << kind.name << " shows no focus";
        }
    }
}

}  // namespace
}  // namespace kelvara::app
