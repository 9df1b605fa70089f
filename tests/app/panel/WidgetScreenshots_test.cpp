// Offscreen pictures of the panel's graph, ports and high-usage widgets in
// light and dark, with fixture data and in their empty states.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <cmath>

#include "app/model/SettingsManager.h"
#include "app/panel/HighUsageList.h"
#include "app/panel/HighUsageRow.h"
#include "app/panel/PopoverLevelGraphView.h"
#include "app/panel/PortsWidgetView.h"
#include "app/ui/ElidedLabel.h"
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

// Three ports: a charger with its profiles, a display, and a device the Mac powers.
BatteryStatus threePorts() {
    BatteryStatus s;
    s.hasLivePowerTelemetry = true;
    s.isPluggedIn = true;
    s.adapterInputPower = 61.83;
    TypeCPortInfo charger;
    charger.portTypeDescription = "USB-C";
    charger.portNumber = 1;
    charger.isActive = true;
    charger.transportsActive = {"CC"};
    charger.negotiatedVoltageMV = 20000;
    charger.negotiatedCurrentMA = 3250;
    charger.negotiatedPowerMW = 65000;
    charger.pdSpecRevision = 3;
    charger.deviceVendorID = 0x2B89;
    charger.powerOptions = {{5000, 3000, 15000, false}, {9000, 3000, 27000, false}, {20000, 3250, 65000, true}};
    TypeCPortInfo display;
    display.portTypeDescription = "USB-C";
    display.portNumber = 2;
    display.isActive = true;
    display.transportsActive = {"CC", "DisplayPort", "USB3"};
    display.displayProductName = "<b>Studio</b> Display %1";
    display.cableVendorID = 0x05AC;
    display.cableProductID = 0x1234;
    display.pdSpecRevision = 4;
    TypeCPortInfo device;
    device.portTypeDescription = "USB-C";
    device.portNumber = 3;
    device.isActive = true;
    device.transportsActive = {"CC", "USB2"};
    device.outboundPowerMW = 4500;
    device.isPowerOutActive = true;
    s.typeCPorts = {charger, display, device};
    return s;
}

TEST_P(WidgetScreenshotsTest, PortsConciseAndDetailed) {
    SettingsManager settings{nullptr, nullptr, nullptr};
    auto panel = column();
    auto* concise = new PortsWidgetView(settings, panel.get());
    concise->setDisplayStatus(threePorts());
    panel->layout()->addWidget(concise);
    auto* none = new PortsWidgetView(settings, panel.get());
    none->setDisplayStatus(BatteryStatus{});
    panel->layout()->addWidget(none);
    save(*panel, "panel-ports-concise");

    settings.showPortsTechnicalDetails = true;
    QApplication::processEvents();
    ASSERT_EQ(concise->model().cards.size(), 3u);
    save(*panel, "panel-ports-detailed");
}

std::vector<HighPowerApp> highUsageFixture(const QString& iconFile) {
    return {
        {"/Applications/Demo.app", "Demo", 6.04, "/Applications/Demo.app",
         platform::FileIcon{iconFile.toStdString(), 32, 32}},
        {"/Applications/Xcode.app", "Xcode Very Long Application Name With A Helper Inside (Renderer)", 12.345,
         std::nullopt, std::nullopt},
        {"pid:42", "<img src=x.png><a href=y>markup</a>", 0.04, std::nullopt, std::nullopt},
        {"pid:43", "hidden beyond the limit", 0.01, std::nullopt, std::nullopt},
    };
}

TEST_P(WidgetScreenshotsTest, HighUsageListsInBothSizesAndEmpty) {
    // A small icon file, so one row shows an image. Each appearance has its
    // own, since both run at once and one would read the other's half-written file.
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString icon = folder.filePath("app-icon.png");
    QImage image(32, 32, QImage::Format_ARGB32);
    image.fill(QColor(255, 149, 0));
    ASSERT_TRUE(image.save(icon));

    auto panel = column();
    auto* compact = new HighUsageList(3, true, panel.get());
    compact->setInput(highUsageFixture(icon), false);
    auto* regular = new HighUsageList(6, false, panel.get());
    regular->setInput(highUsageFixture(icon), true);
    auto* measuring = new HighUsageList(3, true, panel.get());
    measuring->setInput({}, true);
    auto* none = new HighUsageList(6, false, panel.get());
    none->setInput({}, false);
    for (auto* w : {compact, regular, measuring, none}) panel->layout()->addWidget(w);
    save(*panel, "panel-high-usage");

    ASSERT_EQ(compact->rows().size(), 3u);
    EXPECT_EQ(regular->rows().size(), 4u);
    // Rows with and without an icon line up: the same square.
    EXPECT_EQ(compact->rows()[0]->iconSquare()->objectName(), "image");
    EXPECT_EQ(compact->rows()[1]->iconSquare()->objectName(), "symbol");
    EXPECT_EQ(compact->rows()[0]->iconSquare()->size(), QSize(13, 13));
    EXPECT_EQ(compact->rows()[1]->iconSquare()->size(), QSize(13, 13));
    EXPECT_EQ(regular->rows()[1]->iconSquare()->size(), QSize(15, 15));
    // The long name is cut in the middle; the power stays whole.
    const auto* longRow = compact->rows()[1];
    EXPECT_TRUE(longRow->nameLabel()->shownText().contains(QChar(0x2026)));
    EXPECT_TRUE(longRow->nameLabel()->shownText().startsWith("Xcode"));
    EXPECT_TRUE(longRow->nameLabel()->shownText().endsWith("(Renderer)"));
    EXPECT_EQ(longRow->powerLabel()->shownText(), "12.3 W");
    EXPECT_EQ(compact->rows()[2]->nameLabel()->shownText(), "<img src=x.png><a href=y>markup</a>");
    EXPECT_EQ(compact->rows()[2]->powerLabel()->shownText(), "0.0 W");
    EXPECT_EQ(compact->emptyLabel(), nullptr);
    ASSERT_NE(measuring->emptyLabel(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Appearances, WidgetScreenshotsTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Dark" : "Light"; });

TEST(PortsWidgetViewTest, SwitchAndLabelFlipTheDetailsSetting) {
    test_support::ensureOffscreenApplication();
    SettingsManager settings{nullptr, nullptr, nullptr};
    PortsWidgetView view(settings);
    view.setDisplayStatus(threePorts());
    view.resize(370, view.sizeHint().height());
    EXPECT_FALSE(view.model().details);
    view.detailsSwitch()->click();
    EXPECT_TRUE(settings.showPortsTechnicalDetails());
    EXPECT_TRUE(view.model().details);
    EXPECT_TRUE(view.detailsSwitch()->isChecked());
    const QPointF at(3, 3);
    QMouseEvent release(QEvent::MouseButtonRelease, at, view.detailsLabel()->mapToGlobal(at), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(view.detailsLabel(), &release);
    EXPECT_FALSE(settings.showPortsTechnicalDetails());
    EXPECT_EQ(view.model().rows.size(), 3u);
}

// The protocol cell shrinks to 70 % before it cuts the text.
TEST(PortsWidgetViewTest, ProtocolShrinksBeforeItIsCut) {
    test_support::ensureOffscreenApplication();
    QFont font;
    font.setPixelSize(11);
    ui::ElidedLabel label("DisplayPort Alt Mode · PD 3.1", font);
    label.setMinimumScale(0.7);
    label.resize(label.sizeHint().width() * 85 / 100, 14);
    EXPECT_LT(label.shownFontSize(), 11);
    EXPECT_EQ(label.shownText(), label.text());
    label.resize(label.sizeHint().width() / 2, 14);
    EXPECT_EQ(label.shownFontSize(), 7);  // 70 % of 11, to whole pixels
    EXPECT_NE(label.shownText(), label.text());
    EXPECT_TRUE(label.shownText().endsWith(QChar(0x2026)));
}

}  // namespace
}  // namespace kelvara::app
