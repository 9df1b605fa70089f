/*
 * Renders the display power diagnostics view offscreen over a fixed snapshot of two displays and
 * two candidate keys. It checks the loading state, the collapsed and expanded rows and the refresh
 * button's colours, and saves a screenshot of each state. Both executors are drained, work before
 * main, before the refreshed rows are read.
 */
#include "app/energy/views/DisplayPowerDiagnosticsView.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

#include "base/ManualExecutor.h"
#include "support/OffscreenApplication.h"

namespace kelvara::app {
namespace {

// One readable but unvalidated key with a decoded value of 0.25 and one absent key, so each status
// has a row to look for.
DisplayPowerDiagnosticSnapshot sample() {
    DisplayPowerDiagnosticSnapshot s;
    s.displays = {{1, 1, true}, {3, 2, false}};
    SMCKeyMetadata pdbr;
    pdbr.key = "PDBR";
    pdbr.status = SMCCapabilityStatus::readableUnvalidated;
    pdbr.decodedValue = 0.25;
    SMCKeyMetadata pblr;
    pblr.key = "PBLR";
    pblr.status = SMCCapabilityStatus::keyAbsent;
    s.candidates = {pdbr, pblr};
    return s;
}

// Only non-empty label texts are collected, so a contains check matches whole row texts.
QStringList labels(const QWidget& w) {
    QStringList out;
    for (auto* label : w.findChildren<QLabel*>()) {
        if (!label->text().isEmpty()) out << label->text();
    }
    return out;
}

TEST(DisplayPowerDiagnosticsViewTest, ShownItRefreshesAndTheGroupOpens) {
    test_support::ensureOffscreenApplication();
    QDir().mkpath(KELVARA_SCREENSHOT_DIR);
    ManualExecutor main;
    ManualExecutor work;
    DisplayPowerDiagnosticsView view(main, [] { return sample(); }, &work);
    view.resize(320, 10);
    view.show();
    // Showing the view starts a refresh that stays loading until the executors run, and meanwhile
    // the only push button reads 读取中….
    EXPECT_TRUE(view.model().loading());
    EXPECT_EQ(view.findChild<QPushButton*>()->text().toStdString(), "读取中…");
    work.runUntilIdle();
    main.runUntilIdle();
    QApplication::processEvents();
    EXPECT_TRUE(labels(view).contains(QStringLiteral("显示器 2（外接）")));
    // While the group is collapsed, the candidate's decoded value is not among the labels.
    EXPECT_FALSE(labels(view).contains(QStringLiteral("0.2500（归属未验证）")));
    view.adjustSize();
    EXPECT_TRUE(view.grab().save(QStringLiteral(KELVARA_SCREENSHOT_DIR "/display-diagnostics-collapsed.png")));

    // The single tool button toggles the group: after one click the model reports expanded and
    // both candidate rows appear, the value printed to four decimals.
    view.findChild<QToolButton*>()->click();
    QApplication::processEvents();
    EXPECT_TRUE(view.model().expanded());
    EXPECT_TRUE(labels(view).contains(QStringLiteral("0.2500（归属未验证）")));
    EXPECT_TRUE(labels(view).contains(QStringLiteral("键未提供")));
    view.adjustSize();
    EXPECT_TRUE(view.grab().save(QStringLiteral(KELVARA_SCREENSHOT_DIR "/display-diagnostics-expanded.png")));

    // The refresh button is in the accent of the palette the view has now.
    const auto buttonText = [&] { return view.findChild<QPushButton*>()->palette().color(QPalette::ButtonText); };
    EXPECT_EQ(buttonText(), view.palette().color(QPalette::Highlight));
    QPalette other = view.palette();
    other.setColor(QPalette::Highlight, QColor(255, 45, 85));
    view.setPalette(other);
    EXPECT_EQ(buttonText(), QColor(255, 45, 85));
    // Starting a refresh disables the button, and its disabled text colour is then not the accent
    // set just before.
    view.model().refresh();
    const auto* reading = view.findChild<QPushButton*>();
    EXPECT_FALSE(reading->isEnabled());
    EXPECT_NE(reading->palette().color(QPalette::Disabled, QPalette::ButtonText), QColor(255, 45, 85));
}

}  // namespace
}  // namespace kelvara::app
