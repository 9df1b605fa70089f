// Offscreen pictures of the panel's graph, ports and high-usage widgets in
// light and dark, with fixture data and in their empty states.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QVBoxLayout>
#include <cmath>

#include "app/panel/PopoverLevelGraphView.h"
#include "app/panel/PopoverMetricGraphView.h"
#include "app/ui/SymbolIcons.h"
#include "support/OffscreenApplication.h"

namespace kelvara::app {
namespace {

class WidgetScreenshotsTest : public ::testing::TestWithParam<bool> {
protected:
    static void SetUpTestSuite() {
        test_support::ensureOffscreenApplication();
        QDir().mkpath(KELVARA_SCREENSHOT_DIR);
    }

    bool dark() const { return GetParam(); }

    // A panel-coloured column 370 pt wide, as wide as a card's content.
    std::unique_ptr<QWidget> column() {
        auto panel = std::make_unique<QWidget>();
        QPalette palette = panel->palette();
        palette.setColor(QPalette::Window, dark() ? QColor(38, 38, 42) : QColor(245, 245, 247));
        palette.setColor(QPalette::WindowText, dark() ? QColor(235, 235, 240) : QColor(20, 20, 24));
        palette.setColor(QPalette::Highlight, QColor(0, 122, 255));
        panel->setPalette(palette);
        panel->setAutoFillBackground(true);
        auto* layout = new QVBoxLayout(panel.get());
        layout->setContentsMargins(16, 16, 16, 16);
        layout->setSpacing(14);
        return panel;
    }

    void save(QWidget& panel, const char* name) {
        panel.resize(402, panel.sizeHint().height());
        QApplication::processEvents();
        const QPixmap shot = panel.grab();
        ASSERT_FALSE(shot.isNull());
        const QString file =
            QString(KELVARA_SCREENSHOT_DIR) + "/" + name + (dark() ? "-dark.png" : "-light.png");
        EXPECT_TRUE(shot.save(file));
        EXPECT_EQ(ui::SymbolIcons::unknownNamesDrawn(), std::vector<std::string>{});
    }
};

std::vector<MetricSample> metricHistory(double base, double amplitude, int count) {
    std::vector<MetricSample> out;
    for (int i = 0; i < count; ++i) out.push_back({WallTime{}, base + amplitude * std::sin(i / 6.0)});
    return out;
}

TEST_P(WidgetScreenshotsTest, Graphs) {
    auto panel = column();
    auto* layout = panel->layout();
    std::vector<LevelSample> level;
    for (int i = 0; i < 200; ++i) level.push_back({WallTime{}, 40 + i * 0.2});
    const auto graphs = [&](bool filled) {
        auto* l = new PopoverLevelGraphView(nullptr, panel.get());
        l->setHistory(filled ? level : std::vector<LevelSample>{{WallTime{}, 40}});
        layout->addWidget(l);
        struct M {
            const char* title;
            const char* symbol;
            ui::Color color;
            PopoverGraphMetric metric;
            std::vector<MetricSample> history;
        };
        for (const M& m : {M{"电池温度", "flame", ui::Color::rgb(1, 0.584, 0), PopoverGraphMetric::temperature,
                             metricHistory(33, 2, 90)},
                           M{"功耗", "bolt.fill", ui::Color::rgb(0.686, 0.322, 0.871), PopoverGraphMetric::watts,
                             metricHistory(18, 9, 120)},
                           M{"最大容量", "heart.fill", ui::Color::rgb(1, 0.176, 0.333),
                             PopoverGraphMetric::capacity, metricHistory(97.5, 0.3, 30)}}) {
            auto* g = new PopoverMetricGraphView(nullptr, m.title, m.symbol, m.color, m.metric, panel.get());
            g->setHistory(filled ? m.history : std::vector<MetricSample>(m.history.begin(), m.history.begin() + 1));
            layout->addWidget(g);
        }
    };
    graphs(true);
    graphs(false);
    save(*panel, "panel-graphs");
}

INSTANTIATE_TEST_SUITE_P(Appearances, WidgetScreenshotsTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Dark" : "Light"; });

}  // namespace
}  // namespace kelvara::app
