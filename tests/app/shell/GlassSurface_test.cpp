/*
 * Tests the glass surface in three parts. A bridge moves the content between the host view and its
 * glass layer. The key panel wraps content in glass or gives it a shadow, and sets its window
 * flags. A version check decides whether glass is available. A single offscreen application is
 * made once for the suite.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>

#include "app/shell/KeyPanel.h"
#include "app/shell/NativeMenuGlassView.h"
#include "support/OffscreenApplication.h"

namespace kelvara::app {
namespace {

class GlassSurfaceTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        test_support::ensureOffscreenApplication();
    }
};

// The bridge is parented to the content and finds the host that wraps it. update(true, true) moves
// the content onto the host, hides the glass and fills the host's rect. update(false, true)
// returns the content under the glass and makes the host's background clear.
TEST_F(GlassSurfaceTest, BridgeMovesTheContentBetweenGlassAndHost) {
    auto* content = new QWidget;
    NativeMenuGlassView host(content);
    host.resize(402, 307);
    auto* bridge = new MenuGlassAppearanceBridge(true, content);
    EXPECT_EQ(bridge->findHost(), &host);
    EXPECT_TRUE(bridge->testAttribute(Qt::WA_TransparentForMouseEvents));

    bridge->update(true, true);
    EXPECT_EQ(content->parentWidget(), &host);
    EXPECT_TRUE(host.glass()->isHidden());
    EXPECT_EQ(content->geometry(), host.rect());

    bridge->update(false, true);
    EXPECT_EQ(content->parentWidget(), host.glass());
    EXPECT_FALSE(host.glass()->isHidden());
    EXPECT_EQ(host.model().background, ui::Color::clear());

    // Without glass the bridge changes nothing.
    auto* inert = new MenuGlassAppearanceBridge(false, content);
    inert->update(true, false);
    EXPECT_FALSE(host.model().reduced);
}

TEST_F(GlassSurfaceTest, KeyPanelInstallsContentAndFlipsItsFrame) {
    // Glass content is wrapped in a NativeMenuGlassView and the panel drops its shadow. Without
    // glass the content is not wrapped and the shadow returns. A frame that is set reads back
    // unchanged.
    KeyPanel panel;
    panel.installContent(new QLabel("内容"), true);
    EXPECT_NE(qobject_cast<NativeMenuGlassView*>(panel.installedContent()), nullptr);
    EXPECT_FALSE(panel.hasShadow());
    panel.installContent(new QLabel("内容"), false);
    EXPECT_EQ(qobject_cast<NativeMenuGlassView*>(panel.installedContent()), nullptr);
    EXPECT_TRUE(panel.hasShadow());

    const ui::Rect frame{100, 200, 402, 307};
    panel.setFrame(frame);
    EXPECT_EQ(panel.frame(), frame);
    EXPECT_NE(panel.identity(), nullptr);
    EXPECT_TRUE(panel.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(panel.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(panel.testAttribute(Qt::WA_ShowWithoutActivating));
}

}  // namespace
}  // namespace kelvara::app

namespace kelvara::app {
namespace {

// Glass needs a major version of 26 or higher. An empty, non-numeric or missing version never gets
// it.
TEST(GlassAvailability, FromMacOS26On) {
    const std::vector<std::pair<std::optional<std::string>, bool>> cases{
        {"26.4", true}, {"26", true}, {"27.1", true}, {"15.5", false},
        {"12.7", false}, {"", false}, {"Tahoe", false}, {std::nullopt, false}};
    for (const auto& [version, glass] : cases) {
        EXPECT_EQ(NativeMenuGlassModel::availableOn(version), glass) << version.value_or("(none)");
    }
}

}  // namespace
}  // namespace kelvara::app
