/*
 * Tests the desktop power graph in two layers. The pure model functions turn a stored origin
 * string into a panel position, and watt samples into a text and a polyline. The controller opens
 * a panel over a BatteryService, saves its position to in-memory defaults and reports closes
 * through onClose. The fixture's members are built in declaration order, so platform_ can use
 * machine_ and main_, and graph_ can use defaults_.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QToolButton>
#include <cmath>

#include "app/model/BatteryService.h"
#include "app/shell/DesktopPowerGraphController.h"
#include "app/shell/DesktopPowerGraphModel.h"
#include "app/shell/DesktopPowerGraphView.h"
#include "base/ManualExecutor.h"
#include "platform/sim/InProcessPlatform.h"
#include "sim/Machine.h"
#include "support/MemoryDefaults.h"
#include "support/OffscreenApplication.h"

namespace kelvara::app {
namespace {

using Model = DesktopPowerGraphModel;
// A single 1440 by 875 screen, passed both as the main screen and as the only entry of the screen
// list.
constexpr ui::Rect kMain{0, 0, 1440, 875};

// Timestamps are left default because these tests check only the values.
std::vector<MetricSample> history(std::initializer_list<double> values) {
    std::vector<MetricSample> out;
    for (double v : values) out.push_back({WallTime{}, v});
    return out;
}

TEST(DesktopPowerGraphModelTest, SavedOriginTable) {
    // With the panel's 260 by 130 size, which the controller test confirms, this is x = 1440 - 260
    // - 24 = 1156 and y = 875 - 130 - 120 = 625.
    const ui::Point fallback{1440 - 260 - 24, 875 - 130 - 120};
    struct Case {
        std::optional<std::string> stored;
        ui::Point expected;
    };
    // A stored origin is used only when the comma-separated pieces hold exactly two finite
    // numbers. Empty and non-numeric pieces are skipped, so "1,x,2" gives (1, 2) and ",,5,,6,"
    // gives (5, 6). Three numbers, none, NaN or infinity, or a point on no screen all give the
    // fallback.
    const Case table[] = {
        {std::nullopt, fallback},
        {"12,700", {12, 700}},
        {"1,x,2", {1, 2}},
        {"1,2,3", fallback},
        {"x,y", fallback},
        {",,5,,6,", {5, 6}},
        {"nan,inf", fallback},
        {"-5000,-5000", fallback},  // off every screen
    };
    for (const auto& c : table) {
        EXPECT_EQ(Model::savedOrigin(c.stored, Model::kSize, kMain, {kMain}), c.expected) << c.stored.value_or("none");
    }
    // (12, 900) is kept while a screen shows any of the panel there.
    const ui::Rect tall{0, 0, 1440, 1000};
    // On a 1000-tall screen, y 900 still leaves part of the 130-tall panel on screen, so the point
    // is kept.
    EXPECT_EQ(Model::savedOrigin(std::string("12,900"), Model::kSize, tall, {tall}), (ui::Point{12, 900}));
    // With no stored value, no main screen and no screens at all, the origin is (100, 100).
    EXPECT_EQ(Model::savedOrigin(std::nullopt, Model::kSize, std::nullopt, {}), (ui::Point{100, 100}));
    // originKey truncates toward zero, so 12.9 becomes 12 and -3.7 becomes -3. A NaN coordinate
    // yields no key, so nothing is stored.
    EXPECT_EQ(Model::originKey({12.9, -3.7}), "12,-3");
    EXPECT_EQ(Model::originKey({NAN, 1}), std::nullopt);
}

TEST(DesktopPowerGraphModelTest, SamplesTextAndLine) {
    EXPECT_EQ(Model::currentText({}), "--");
    EXPECT_TRUE(Model::graphPath(Model::samples({}), 240, 90).empty());
    // One decimal place is shown: 7.25 reads "7.2 W", not "7.3 W".
    EXPECT_EQ(Model::currentText(history({7.25})), "7.2 W");
    // A steady load keeps one sample: a flat line across the middle.
    EXPECT_EQ(Model::graphPath(Model::samples(history({7.25})), 240, 90),
              (std::vector<ui::Point>{{0, 45}, {240, 45}}));

    // Non-finite values are not drawn or shown.
    EXPECT_EQ(Model::samples(history({1, NAN, 2, INFINITY})), (std::vector<double>{1, 2}));
    // The last finite value is shown, so a trailing NaN still gives "3.0 W".
    EXPECT_EQ(Model::currentText(history({3, NAN})), "3.0 W");

    // Values within less than 1 W of each other sit around the middle, on no edge.
    const auto flat = Model::graphPath({5, 5, 5}, 200, 100);
    // Three equal values all lie at y 50 of 100. x is spread so the last point lands on the full
    // width of 200.
    ASSERT_EQ(flat.size(), 3u);
    for (const auto& p : flat) EXPECT_EQ(p.y, 50);
    EXPECT_EQ(flat.back().x, 200);

    // The 0.5 W span is drawn as a 1 W range centred on 5.25, at 100 px per watt with y growing
    // downward. 5 lies 0.25 W below the centre, so it sits at y 75, and 5.5 sits at y 25.
    const auto rise = Model::graphPath({5, 5.5}, 200, 100);
    EXPECT_EQ(rise[0], (ui::Point{0, 75}));
    EXPECT_EQ(rise[1], (ui::Point{200, 25}));

    // A range of 1 W or more spans the whole height, the smallest at the bottom.
    const auto wide = Model::graphPath({4, 10, 7}, 200, 100);
    // Here 4 to 10 is a 6 W range over 100 px. 4 sits at the bottom (y 100), 10 at the top (y 0),
    // and 7 halfway (y 50). x steps by 200 / 2 = 100.
    EXPECT_EQ(wide[0], (ui::Point{0, 100}));
    EXPECT_EQ(wide[1], (ui::Point{100, 0}));
    EXPECT_EQ(wide[2], (ui::Point{200, 50}));

    std::vector<MetricSample> many;
    // Of 150 samples valued 0 to 149, only the newest 120 (30 through 149) are kept. They still
    // span x 0 to 240.
    for (int i = 0; i < 150; ++i) many.push_back({WallTime{}, static_cast<double>(i)});
    const auto newest = Model::samples(many);
    ASSERT_EQ(newest.size(), 120u);
    EXPECT_EQ(newest.front(), 30);
    EXPECT_EQ(newest.back(), 149);
    const auto spread = Model::graphPath(newest, 240, 90);
    EXPECT_EQ(spread.front().x, 0);
    EXPECT_EQ(spread.back().x, 240);
}

// SetUp makes the offscreen Qt application before any panel exists. It routes the battery
// service's queued work through main_ and gives the controller the service. onClose only counts
// closes.
class DesktopPowerGraphControllerTest : public ::testing::Test {
protected:
    void SetUp() override {
        test_support::ensureOffscreenApplication();
        BatteryServiceHooks hooks;
        hooks.queueExecutor = &main_;
        battery_ = std::make_shared<BatteryService>(main_, platform_, nullptr,
                                                    std::make_shared<SettingsManager>(nullptr, nullptr, nullptr),
                                                    std::move(hooks));
        graph_.batteryService = battery_;
        graph_.onClose = [this] { ++closes_; };
    }

    ManualExecutor main_;
    sim::Machine machine_;
    platform::sim::InProcessPlatform platform_{machine_, false, main_};
    std::shared_ptr<test_support::MemoryDefaults> defaults_ = std::make_shared<test_support::MemoryDefaults>();
    // The controller reads and writes its position through defaults_ and sees kMain as its only
    // screen.
    DesktopPowerGraphController graph_{defaults_, [] { return std::vector<ui::Rect>{kMain}; }};
    std::shared_ptr<BatteryService> battery_;
    int closes_ = 0;
};

TEST_F(DesktopPowerGraphControllerTest, OpensWhereItWasLeftAtItsOwnSize) {
    // The stored "40,60" places the first panel. A second show reuses that same panel instead of
    // building another.
    defaults_->set(Model::kFrameKey, platform::PropertyValue::string("40,60"));
    graph_.show();
    auto* first = graph_.panel();
    ASSERT_TRUE(first);
    graph_.show();
    EXPECT_EQ(graph_.panel(), first);
    EXPECT_EQ(graph_.panelFrame().x, 40);
    EXPECT_EQ(graph_.panelFrame().y, 60);
    EXPECT_EQ(graph_.panel()->size(), QSize(260, 130));

    graph_.panel()->resize(300, 200);
    graph_.panel()->moveTo(graph_.panel()->pos() + QPoint(10, -20));
    // y-up: 70 taller with the top kept puts the bottom 70 lower; then up 20.
    EXPECT_EQ(*defaults_->object(Model::kFrameKey)->asString(), "50,10");
    // Hiding destroys the panel. The next show builds a new one at the fixed 260 by 130 size, so
    // the saved size is not restored, but the saved x of 50 is.
    graph_.hide();
    EXPECT_FALSE(graph_.panel());
    graph_.show();
    EXPECT_EQ(graph_.panel()->size(), QSize(260, 130));
    EXPECT_EQ(graph_.panelFrame().x, 50);
}

TEST_F(DesktopPowerGraphControllerTest, AWindowSystemCloseRunsOnCloseAndEndsTheObservation) {
    graph_.show();
    auto* panel = graph_.panel();
    // A window-system close runs onClose once and drops the panel. Moving the old panel afterwards
    // saves nothing, and the later hide finds nothing to close.
    panel->close();
    EXPECT_EQ(closes_, 1);
    EXPECT_FALSE(graph_.panel());
    panel->moveTo(QPoint(5, 5));
    EXPECT_FALSE(defaults_->object(Model::kFrameKey));
    graph_.hide();  // finds no panel
    EXPECT_EQ(closes_, 1);

    // Once the fixture drops its pointer to the battery service, show builds no panel.
    battery_.reset();
    graph_.show();  // the battery service is gone
    EXPECT_FALSE(graph_.panel());
}

TEST_F(DesktopPowerGraphControllerTest, CloseButtonOnlyWhileHoveredAndScreenshots) {
    // Screenshots of empty, one-sample and ten-sample history go to a build-defined directory
    // created first. The close button appears only while hovered, and clicking it counts as one
    // close.
    QDir().mkpath(KELVARA_SCREENSHOT_DIR);
    graph_.show();
    auto* view = graph_.view();
    ASSERT_TRUE(view);
    EXPECT_FALSE(view->closeButton()->isVisible());
    EXPECT_TRUE(graph_.panel()->grab().save(QStringLiteral(KELVARA_SCREENSHOT_DIR "/desktop_graph_empty.png")));
    battery_->wattsHistory = history({8.4});
    EXPECT_TRUE(graph_.panel()->grab().save(QStringLiteral(KELVARA_SCREENSHOT_DIR "/desktop_graph_steady.png")));
    battery_->wattsHistory = history({6.2, 7.8, 12.4, 18.9, 15.1, 9.3, 8.8, 11.6, 14.2, 13.0});
    EXPECT_TRUE(graph_.panel()->grab().save(QStringLiteral(KELVARA_SCREENSHOT_DIR "/desktop_graph_line.png")));
    view->setHovered(true);
    EXPECT_TRUE(view->closeButton()->isVisible());
    EXPECT_TRUE(graph_.panel()->grab().save(QStringLiteral(KELVARA_SCREENSHOT_DIR "/desktop_graph_hovered.png")));
    view->closeButton()->click();
    EXPECT_EQ(closes_, 1);
}

}  // namespace
}  // namespace kelvara::app
