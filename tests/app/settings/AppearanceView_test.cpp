#include "app/settings/AppearanceView.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLayout>
#include <QSlider>

#include "app/charge/XPCClient.h"
#include "app/settings/AppearanceFixture.h"
#include "app/settings/PageScreenshot.h"
#include "app/settings/SettingsCard.h"

namespace kelvara::app {
namespace {

struct AppearanceViewTest : testing::AppearanceTest {
    void SetUp() override {
        test_support::ensureOffscreenApplication();
        AppearanceTest::SetUp();
        model.reset();
    }
};

// Opening the page writes nothing, whatever the sliders can show.
TEST_F(AppearanceViewTest, ShowingOutOfRangeValuesWritesNothing) {
    settings->updateInterval = 75;
    settings->menuItemSpacing = 30.0;
    int writes = 0;
    auto a = settings->updateInterval.observeChanges([&](std::int64_t) { ++writes; });
    auto b = settings->menuItemSpacing.observeChanges([&](double) { ++writes; });
    AppearanceView view(services());
    view.show();
    QApplication::processEvents();
    EXPECT_EQ(writes, 0);
    EXPECT_EQ(settings->updateInterval(), 75);
    view.updateIntervalSlider()->setValue(30);  // the user's move
    EXPECT_EQ(settings->updateInterval(), 30);
}

TEST_F(AppearanceViewTest, TheWholePageAndTheHelperCardInBothForms) {
    settings->showPercentageInIcon = true;
    model = nullptr;
    for (bool dark : {false, true}) {
        xpc->isConnected = false;
        xpc->isHelperInstalled = false;
        installer->status = 2;
        AppearanceView view(services());
        view.model().quickActionFeedback = "已导出到「下载」：/Users/user/Downloads/Kelvara-设置-20260304-050607.json";
        view.model().supportFeedback = "已在浏览器打开 Example Issues，粘贴诊断信息即可提交";
        view.model().helperMessage = "已提交安装：已提交注册，请在 系统设置 > 通用 > 登录项与扩展 中允许 Kelvara 后台运行";
        view.refresh();
        testing::saveScreenshot(view, "settings-general", dark);
        const QString suffix = dark ? "-dark.png" : "-light.png";
        view.card("privilegedHelperSection")->grab().save(QString(KELVARA_SCREENSHOT_DIR) + "/settings-helper-missing" + suffix);
        xpc->isConnected = true;
        QApplication::processEvents();
        auto* helper = view.card("privilegedHelperSection");
        ASSERT_TRUE(helper);
        QDir().mkpath(KELVARA_SCREENSHOT_DIR);
        helper->grab().save(QString(KELVARA_SCREENSHOT_DIR) + (dark ? "/settings-helper-installed-dark.png"
                                                                     : "/settings-helper-installed-light.png"));
    }
    EXPECT_TRUE(ui::SymbolIcons::unknownNamesDrawn().empty())
        << ::testing::PrintToString(ui::SymbolIcons::unknownNamesDrawn());
}

// Every section of the page, the flip dock's among them, is framed as one
// card kind.
TEST_F(AppearanceViewTest, EverySectionIsTheSameCard) {
    AppearanceView view(services());
    for (const auto& card : AppearanceModel::cards()) {
        auto* frame = dynamic_cast<SettingsCard*>(view.card(card.member));
        ASSERT_TRUE(frame) << card.member;
        EXPECT_EQ(frame->frame(), CardFrame::grayOutlined) << card.member;
    }
}

// The update card in each state of the checker; feed texts shown as plain text.
TEST_F(AppearanceViewTest, UpdateCardStates) {
    UpdateCheckState state;
    state.currentVersion = "1.4.2";
    auto s = services();
    s.updateState = [&] { return state; };
    s.checkForUpdates = [] {};
    settings->lastUpdateCheckDate = std::chrono::system_clock::from_time_t(1772600767);
    struct Case {
        const char* name;
        UpdateCheckState state;
    };
    UpdateCheckState checking{true, false, std::nullopt, std::nullopt, std::nullopt, "1.4.2", false};
    UpdateCheckState failed{false, false, "1.5.0", std::nullopt, "检查更新失败：<b>网络</b> 不可用", "1.4.2", false};
    // The feed's own "v", and notes written as markup.
    UpdateCheckState found{false,
                           true,
                           "v1.5.0",
                           "<![CDATA[]]><h2>1.5.0</h2><ul><li><a href='x'>修复</a> 充电限制在睡眠后丢失的问题&#xFF1B;</li>"
                           "<li>改进菜单栏 &amp; 面板。</li></ul>",
                           std::nullopt,
                           "1.4.2",
                           true};
    UpdateCheckState refused = found;  // a file: or javascript: enclosure
    refused.canDownload = false;
    UpdateCheckState latest{false, false, "1.4.2", std::nullopt, std::nullopt, "1.4.2", false};
    for (bool dark : {false, true}) {
        AppearanceView view(s);
        view.setPalette(testing::pagePalette(dark));
        view.resize(640, 800);
        for (const auto& [name, st] : std::vector<std::pair<std::string, UpdateCheckState>>{
                 {"checking", checking},
                 {"error", failed},
                 {"available", found},
                 {"refused-download", refused},
                 {"latest", latest}}) {
            state = st;
            view.refresh();
            QApplication::processEvents();
            auto* card = view.card("softwareUpdateSection");
            if (st.updateAvailable) {
                QStringList texts;
                for (auto* l : card->findChildren<QLabel*>()) {
                    if (l->isVisibleTo(card)) texts << l->text();
                }
                EXPECT_TRUE(texts.contains("v1.5.0")) << texts.join('|').toStdString();
                EXPECT_TRUE(texts.contains("1.5.0\n• 修复 充电限制在睡眠后丢失的问题；\n• 改进菜单栏 & 面板。"))
                    << texts.join('|').toStdString();
                auto* download = card->findChild<QWidget*>("UpdateDownloadButton");
                ASSERT_TRUE(download);
                EXPECT_EQ(download->isVisibleTo(card), st.canDownload) << name;
            }
            card->layout()->activate();
            card->resize(592, std::max(card->heightForWidth(592), card->sizeHint().height()));
            EXPECT_TRUE(card->grab().save(QString(KELVARA_SCREENSHOT_DIR) + "/settings-update-" +
                                          QString::fromStdString(name) + (dark ? "-dark.png" : "-light.png")));
        }
    }
}

}  // namespace
}  // namespace kelvara::app
