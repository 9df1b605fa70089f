/*
 * Exercises the battery bar, the spec table and the health and specs views as real widgets under
 * an offscreen application. Synthetic mouse events check that a press, move and release on the bar
 * turn into preview and commit callbacks. Rendered pixels check the limit marker at 100 % and the
 * spec table's fixed right column. The last test lays out every bar state with both popover views
 * in light and dark palettes and saves one PNG per appearance. It then checks that no unknown
 * symbol name was drawn along the way.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

#include "app/panel/BatteryPercentageBar.h"
#include "app/panel/PopoverHealthView.h"
#include "app/panel/PopoverSpecsView.h"
#include "app/panel/SpecTableView.h"
#include "app/ui/SymbolIcons.h"
#include "support/OffscreenApplication.h"

namespace kelvara::app {
namespace {

class PanelWidgetsTest : public ::testing::Test {
protected:
    // Runs once before the suite's first test. Widgets cannot be built without an application
    // object. The screenshot directory must exist before the final test saves into it, or the save
    // returns false.
    static void SetUpTestSuite() {
        test_support::ensureOffscreenApplication();
        QDir().mkpath(KELVARA_SCREENSHOT_DIR);
    }

    // Sends one left-button event at x on the widget, at a fixed y of 17, which is about the
    // middle of the 35-pixel-tall bars used here.
    static void mouse(QWidget& w, QEvent::Type type, double x) {
        const QPointF local(x, 17);
        // On a release the buttons still held are none, so the state is NoButton. For a press or a
        // move the left button is still down.
        QMouseEvent e(type, local, w.mapToGlobal(local), Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        // sendEvent delivers the event synchronously, so the callbacks have run by the time
        // mouse() returns.
        QApplication::sendEvent(&w, &e);
    }
};

TEST_F(PanelWidgetsTest, BarTurnsPointerInputIntoPreviewAndCommit) {
    std::vector<std::string> calls;
    BatteryPercentageBar bar([&](int v) { calls.push_back("commit " + std::to_string(v)); },
                             [&](std::optional<int> v) {
                                 calls.push_back(v ? "preview " + std::to_string(*v) : "preview none");
                             });
    // The 206 × 35 size fixes the geometry that maps x = 164 to the percentage the callbacks
    // report.
    bar.resize(206, 35);
    BatteryPercentageBarInput in;
    in.status.percentage = 60;
    in.status.isPluggedIn = true;
    bar.setInput(in);
    // Press, move and release all land on the same x, so every callback carries the same value.
    mouse(bar, QEvent::MouseButtonPress, 164);
    mouse(bar, QEvent::MouseMove, 164);
    mouse(bar, QEvent::MouseButtonRelease, 164);
    // Press and move each preview 81, release commits 81, and a final empty preview clears the
    // preview state after the commit.
    EXPECT_EQ(calls, (std::vector<std::string>{"preview 81", "preview 81", "commit 81", "preview none"}));
    EXPECT_EQ(bar.accessibleName().toStdString(), "充电限制");
}

// At 100 % the dashed limit marker sits where the bar's end is already
// rounding off: it stays inside the bar, under the handle only.
TEST_F(PanelWidgetsTest, LimitMarkerStaysInsideTheRoundedEnd) {
    BatteryPercentageBar bar([](int) {});
    bar.resize(206, 35);
    BatteryPercentageBarInput in;
    in.status.percentage = 60;
    in.chargeLimit = 100;
    bar.setInput(in);
    // A transparent, premultiplied image with only the bar painted on it lets the alpha channel
    // alone show what the bar drew.
    QImage image(bar.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    bar.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);  // the bar alone, on nothing
    // Samples the column at the limit position computed by the model for the same width, so the
    // check follows the model's geometry.
    const int x = int(BatteryPercentageBarModel::limitX(100, 206));
    // Above the rounded end, between the handle's top and the bar's outline:
    // the handle alone (white at 0.55), no dash drawn over it.
    for (int y = 1; y < 9; ++y) EXPECT_LE(qAlpha(image.pixel(x, y)), 150) << "y " << y;
}

// The right column starts half way across (plus half the gap), whatever the
// left column holds: a longer left value neither moves it nor paints into it.
TEST_F(PanelWidgetsTest, RightColumnStaysPutAsLeftValuesChange) {
    // Builds a fresh table whose only varying value is the first left-column value, and returns
    // the pixels of its right-hand part.
    const auto rightHalf = [](const std::string& leftValue) {
        SpecTableView view;
        SpecTable table;
        table.symbol = "list.bullet.rectangle";
        table.title = "规格：";
        table.left = {{"电流", leftValue}, {"电压", "12.42 V"}, {"电池", "3.50 W"}};
        table.right = {{"适配器", "3.50 A"}, {"适配电压", "20.00 V"}, {"适配器功率", "43.05 W 的 70 W"}};
        view.setTable(table);
        view.resize(370, view.sizeHint().height());
        // The crop starts at x = 192, which is half of 370 (185) plus 7. Everything right of that
        // is compared.
        return view.grab().toImage().copy(192, 0, 370 - 192, view.height());
    };
    const QImage reference = rightHalf("1.2 A");
    // The values grow from a short one to a 40-digit one. Each crop must match the reference pixel
    // for pixel, so a long left value can neither shift the right column nor spill into it.
    for (const char* value : {"12.5 A", "123456.7 A", "1234567890123456789012345678901234567890 A"}) {
        EXPECT_EQ(rightHalf(value), reference) << value;
    }
}

// The label is parented to the given widget, so that widget owns and deletes it. Plain text format
// keeps the caption from being read as rich text.
QWidget* caption(const std::string& text, QWidget* parent) {
    auto* label = new QLabel(QString::fromStdString(text), parent);
    label->setTextFormat(Qt::PlainText);
    return label;
}

TEST_F(PanelWidgetsTest, ScreenshotsOfTheBarAndTheWidgets) {
    // The whole panel is rebuilt on each pass. It lives on the stack, so it and every child
    // parented to it are destroyed at the end of the iteration.
    for (const auto appearance : {ui::Appearance::light, ui::Appearance::dark}) {
        const bool dark = appearance == ui::Appearance::dark;
        QWidget panel;
        QPalette palette = panel.palette();
        palette.setColor(QPalette::Window, dark ? QColor(38, 38, 42) : QColor(245, 245, 247));
        palette.setColor(QPalette::WindowText, dark ? QColor(235, 235, 240) : QColor(20, 20, 24));
        panel.setPalette(palette);
        panel.setAutoFillBackground(true);
        // Constructing the layout with the panel installs it on the panel, and the panel then owns
        // it.
        auto* layout = new QVBoxLayout(&panel);
        layout->setContentsMargins(16, 16, 16, 16);
        layout->setSpacing(6);

        struct State {
            double percentage;
            bool plugged, charging, discharging, sailing;
            int limit;
        };
        // Five bar states: charging, sailing at the limit, discharging while plugged in, unplugged
        // and idle, and charging toward a 100 % limit.
        const State states[] = {{57.5, true, true, false, false, 80},
                                {80, true, false, false, true, 80},
                                {91, true, false, true, false, 85},
                                {34, false, false, false, false, 80},
                                {62, true, true, false, false, 100}};
        for (const auto& s : states) {
            BatteryPercentageBarInput in;
            in.status.percentage = s.percentage;
            in.status.isPluggedIn = s.plugged;
            in.status.isCharging = s.charging;
            in.isDischarging = s.discharging;
            in.isSailing = s.sailing;
            in.chargeLimit = s.limit;
            in.appearance = appearance;
            // The bar takes a no-op commit callback and an empty preview callback. It is parented
            // to the panel, which deletes it.
            auto* bar = new BatteryPercentageBar([](int) {}, {}, &panel);
            bar->setInput(in);
            // Each bar is preceded by a caption built from its model's state glyph and tooltip, so
            // the screenshot shows which state each bar draws.
            layout->addWidget(caption(bar->model().stateGlyph().text + " · " + bar->model().tooltip(), &panel));
            layout->addWidget(bar);
        }

        BatteryStatus status;
        status.healthPercentage = 96.4;
        status.temperature = 31.26;
        status.cycleCount = 212;
        status.maxCapacity = 4410;
        status.designCapacity = 4382;
        status.amperage = 1830;
        status.voltage = 12.61;
        status.isPluggedIn = true;
        status.hasLivePowerTelemetry = true;
        status.batteryChargePower = 23.1;
        status.adapterInputPower = 45.3;
        status.adapterWattage = 96;
        auto* health = new PopoverHealthView(nullptr, &panel);
        health->setStatus(status);
        auto* specs = new PopoverSpecsView(nullptr, &panel);
        specs->setStatus(status);
        layout->addSpacing(8);
        layout->addWidget(health);
        layout->addSpacing(8);
        layout->addWidget(specs);

        // The 402 width is fixed, and the height comes from the layout's size hint, so every row
        // fits without clipping.
        panel.resize(402, panel.sizeHint().height());
        const QPixmap shot = panel.grab();
        ASSERT_FALSE(shot.isNull());
        const QString file = QString(KELVARA_SCREENSHOT_DIR) + (dark ? "/panel-bar-dark.png" : "/panel-bar-light.png");
        EXPECT_TRUE(shot.save(file));
    }
    // Checked after both appearances, this covers every symbol drawn by the bars and both views in
    // light and dark.
    EXPECT_EQ(ui::SymbolIcons::unknownNamesDrawn(), std::vector<std::string>{});
}

}  // namespace
}  // namespace kelvara::app
