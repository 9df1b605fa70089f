/*
 * These widget tests run AppearanceView on the same fixture. The derived fixture makes sure an
 * offscreen QApplication exists before the base SetUp, then drops the base model, because each
 * view builds its own model from services(). The tests check that opening the page writes no
 * preference, save screenshots of the whole page, the helper card and the update card in light and
 * dark, check that every section uses the same card frame, and check that Return dismisses the
 * destructive questions through cancel.
 */
#include "app/settings/AppearanceView.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QSlider>

#include "app/charge/XPCClient.h"
#include "app/settings/AppearanceFixture.h"
#include "app/settings/DestructiveConfirmation.h"
#include "app/settings/PageScreenshot.h"
#include "app/settings/SettingsCard.h"
#include "support/WindowSystemInput.h"

namespace kelvara::app {
namespace {

struct AppearanceViewTest : testing::AppearanceTest {
    void SetUp() override {
        test_support::ensureOffscreenApplication();
        AppearanceTest::SetUp();
        // Only the view's own model should react to settings in these tests, so the base fixture's
        // model is destroyed.
        model.reset();
    }
};

// Opening the page writes nothing, whatever the sliders can show.
TEST_F(AppearanceViewTest, ShowingOutOfRangeValuesWritesNothing) {
    // Both values lie outside what the sliders can show; a view that clamped them on opening would
    // trigger the observers below.
    settings->updateInterval = 75;
    settings->menuItemSpacing = 30.0;
    int writes = 0;
    // The handles a and b keep the observers subscribed until the end of the test.
    auto a = settings->updateInterval.observeChanges([&](std::int64_t) { ++writes; });
    auto b = settings->menuItemSpacing.observeChanges([&](double) { ++writes; });
    AppearanceView view(services());
    view.show();
    QApplication::processEvents();
    EXPECT_EQ(writes, 0);
    EXPECT_EQ(settings->updateInterval(), 75);
    // setValue emits the same change signal as a drag, so it goes through the write path and
    // stores 30.
    view.updateIntervalSlider()->setValue(30);  // the user's move
    EXPECT_EQ(settings->updateInterval(), 30);
}

TEST_F(AppearanceViewTest, TheWholePageAndTheHelperCardInBothForms) {
    settings->showPercentageInIcon = true;
    model = nullptr;
    for (bool dark : {false, true}) {
        // The helper starts as missing with approval required (status 2), so the first pictures
        // show the missing form with its Open System Settings button.
        xpc->isConnected = false;
        xpc->isHelperInstalled = false;
        installer->status = 2;
        AppearanceView view(services());
        // Long feedback lines are put straight into the view's model, and refresh() shows them, so
        // the screenshots show how the long text wraps.
        view.model().quickActionFeedback = "已导出到「下载」：/Users/user/Downloads/Kelvara-设置-20260304-050607.json";
        view.model().supportFeedback = "已在浏览器打开 Example Issues，粘贴诊断信息即可提交";
        view.model().helperMessage = "已提交安装：已提交注册，请在 系统设置 > 通用 > 登录项与扩展 中允许 Kelvara 后台运行";
        view.refresh();
        testing::saveScreenshot(view, "settings-general", dark);
        const QString suffix = dark ? "-dark.png" : "-light.png";
        view.card("privilegedHelperSection")->grab().save(QString(KELVARA_SCREENSHOT_DIR) + "/settings-helper-missing" + suffix);
        // Only the connection flips; processEvents lets the card redraw into its connected form
        // before it is grabbed again.
        xpc->isConnected = true;
        QApplication::processEvents();
        auto* helper = view.card("privilegedHelperSection");
        ASSERT_TRUE(helper);
        QDir().mkpath(KELVARA_SCREENSHOT_DIR);
        helper->grab().save(QString(KELVARA_SCREENSHOT_DIR) + (dark ? "/settings-helper-installed-dark.png"
                                                                     : "/settings-helper-installed-light.png"));
    }
    // Checked once after both appearances: the list must be empty for every picture taken in the
    // loop.
    EXPECT_TRUE(ui::SymbolIcons::unknownNamesDrawn().empty())
        << ::testing::PrintToString(ui::SymbolIcons::unknownNamesDrawn());
}

// Every section of the page, the flip dock's among them, is framed as one
// card kind.
TEST_F(AppearanceViewTest, EverySectionIsTheSameCard) {
    AppearanceView view(services());
    for (const auto& card : AppearanceModel::cards()) {
        // dynamic_cast yields null if a section is some other widget class, which fails the ASSERT
        // with that member's name.
        auto* frame = dynamic_cast<SettingsCard*>(view.card(card.member));
        ASSERT_TRUE(frame) << card.member;
        EXPECT_EQ(frame->frame(), CardFrame::grayOutlined) << card.member;
    }
}

// Return answers the reset and uninstall questions with cancel: nothing is
// reset and nothing uninstalled.
TEST_F(AppearanceViewTest, ReturnAnswersTheDestructiveQuestionsWithCancel) {
    // A non-default value, so an accidental reset would show up in the last checks.
    settings->showPercentageInIcon = true;  // not the default
    AppearanceView view(services());
    view.show();
    QApplication::processEvents();
    struct Case {
        const char* title;
        std::function<void()> ask;
        std::function<DestructiveConfirmation*()> box;
    };
    const Case cases[] = {
        {"恢复默认设置？", [&] { view.model().askToResetAll(); }, [&] { return view.resetDialog(); }},
        {"确定要卸载帮助程序吗？", [&] { view.model().askToUninstallHelper(); }, [&] { return view.uninstallAlert(); }},
    };
    for (const auto& c : cases) {
        c.ask();
        QApplication::processEvents();
        DestructiveConfirmation* box = c.box();
        ASSERT_TRUE(box) << c.title;
        EXPECT_EQ(box->text().toStdString(), c.title);
        // Cancel is both the default and the focused button, so Return activates cancel and not
        // the destructive action.
        EXPECT_EQ(box->defaultButton(), box->cancelButton()) << c.title;
        EXPECT_EQ(box->focusWidget(), box->cancelButton()) << c.title;
        test_support::keyClick(*box, Qt::Key_Return);
        QApplication::processEvents();
        // The box getter returns null once the question has been answered.
        EXPECT_FALSE(c.box()) << c.title;
    }
    EXPECT_FALSE(view.model().resetAllConfirmation);
    EXPECT_FALSE(view.model().showUninstallConfirmation);
    EXPECT_TRUE(settings->showPercentageInIcon()) << "Return reset the preferences";
    EXPECT_FALSE(view.model().helperMessage) << "Return started the uninstallation";
}

// The update card in each state of the checker; feed texts shown as plain text.
TEST_F(AppearanceViewTest, UpdateCardStates) {
    // The lambdas capture state by reference, so each refresh() reads whichever case the loop has
    // just assigned.
    UpdateCheckState state;
    state.currentVersion = "1.4.2";
    auto s = services();
    s.updateState = [&] { return state; };
    // The checker never calls done(), so only the assigned states drive the card.
    s.checkForUpdates = [](std::function<void()>) {};
    settings->lastUpdateCheckDate = std::chrono::system_clock::from_time_t(1772600767);
    struct Case {
        const char* name;
        UpdateCheckState state;
    };
    UpdateCheckState checking{true, false, std::nullopt, std::nullopt, std::nullopt, "1.4.2", false, std::nullopt};
    // The error text contains markup, to show whether the card renders it as tags or as plain
    // text.
    UpdateCheckState failed{false, false, "1.5.0", std::nullopt, "检查更新失败：<b>网络</b> 不可用", "1.4.2", false,
                            std::nullopt};
    // The feed's own "v", and notes written as markup.
    UpdateCheckState found{false,
                           true,
                           "v1.5.0",
                           "<![CDATA[]]><h2>1.5.0</h2><ul><li><a href='x'>修复</a> 充电限制在睡眠后丢失的问题&#xFF1B;</li>"
                           "<li>改进菜单栏 &amp; 面板。</li></ul>",
                           std::nullopt,
                           "1.4.2",
                           true,
                           std::nullopt};
    UpdateCheckState refused = found;  // a file: or javascript: enclosure
    refused.canDownload = false;
    UpdateCheckState longNotes = found;  // more than the three lines shown
    longNotes.releaseNotes =
        "<h2>1.5.0</h2><ul><li>修复 充电限制在睡眠后丢失的问题。</li><li>改进菜单栏与面板。</li>"
        "<li>新的通知。</li><li>航海模式跟随充电限制。</li><li>更多改进。</li></ul>";
    UpdateCheckState latest{false, false, "1.4.2", std::nullopt, std::nullopt, "1.4.2", false, std::nullopt};
    for (bool dark : {false, true}) {
        AppearanceView view(s);
        view.setPalette(testing::pagePalette(dark));
        view.resize(640, 800);
        for (const auto& [name, st] : std::vector<std::pair<std::string, UpdateCheckState>>{
                 {"checking", checking},
                 {"error", failed},
                 {"available", found},
                 {"refused-download", refused},
                 {"long-notes", longNotes},
                 {"latest", latest}}) {
            state = st;
            view.refresh();
            QApplication::processEvents();
            auto* card = view.card("softwareUpdateSection");
            // For available and refused the notes must appear as plain text. The CDATA wrapper is
            // dropped, the heading becomes the first line, each list item becomes a bullet line,
            // &#xFF1B; becomes a full-width semicolon, &amp; becomes &, and the link keeps only
            // its text.
            if (st.updateAvailable && name != "long-notes") {
                QStringList texts;
                for (auto* l : card->findChildren<QLabel*>()) {
                    if (l->isVisibleTo(card)) texts << l->text();
                }
                EXPECT_TRUE(texts.contains("v1.5.0")) << texts.join('|').toStdString();
                EXPECT_TRUE(texts.contains("1.5.0\n• 修复 充电限制在睡眠后丢失的问题；\n• 改进菜单栏 & 面板。"))
                    << texts.join('|').toStdString();
                auto* download = card->findChild<QWidget*>("UpdateDownloadButton");
                ASSERT_TRUE(download);
                // The download button exists in both cases but is visible only when canDownload is
                // true, so it is hidden for refused.
                EXPECT_EQ(download->isVisibleTo(card), st.canDownload) << name;
            }
            card->layout()->activate();
            // The card is 592 wide and its height is the larger of heightForWidth and sizeHint, so
            // wrapped notes are not clipped in the picture.
            card->resize(592, std::max(card->heightForWidth(592), card->sizeHint().height()));
            EXPECT_TRUE(card->grab().save(QString(KELVARA_SCREENSHOT_DIR) + "/settings-update-" +
                                          QString::fromStdString(name) + (dark ? "-dark.png" : "-light.png")));
        }
    }
}

}  // namespace
}  // namespace kelvara::app
