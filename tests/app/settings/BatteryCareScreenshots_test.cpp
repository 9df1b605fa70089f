// The battery-care pages drawn offscreen in light and dark, in the states a
// user meets them in. The pictures land in the build's screenshot folder.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QPainter>

#include "BatteryCareFixture.h"
#include "app/settings/BatteryCareView.h"
#include "support/OffscreenApplication.h"

namespace kelvara::app::testing {
namespace {

QPalette pagePalette(bool dark) {
    QPalette p;
    p.setColor(QPalette::Window, dark ? QColor(30, 30, 32) : QColor(246, 246, 248));
    p.setColor(QPalette::Base, dark ? QColor(40, 40, 44) : QColor(255, 255, 255));
    p.setColor(QPalette::Button, dark ? QColor(52, 52, 56) : QColor(255, 255, 255));
    p.setColor(QPalette::WindowText, dark ? QColor(236, 236, 240) : QColor(24, 24, 28));
    p.setColor(QPalette::Text, dark ? QColor(236, 236, 240) : QColor(24, 24, 28));
    p.setColor(QPalette::ButtonText, dark ? QColor(236, 236, 240) : QColor(24, 24, 28));
    p.setColor(QPalette::Highlight, QColor(10, 132, 255));
    return p;
}

struct BatteryCareScreenshotTest : BatteryCareTest {
    explicit BatteryCareScreenshotTest(sim::MachineProfile profile = sim::MachineProfile::appleSiliconSequoia())
        : BatteryCareTest(std::move(profile)) {}
    static void SetUpTestSuite() {
        test_support::ensureOffscreenApplication();
        QDir().mkpath(KELVARA_SCREENSHOT_DIR);
    }

    std::shared_ptr<SettingsPageRefreshTimer> sharedTimer;
    std::unique_ptr<BatteryCareView> view;

    void show(std::optional<BatteryCareFocus> focus) {
        if (!engine) start(70, true);
        if (!sleep) sleep = std::make_unique<SleepService>(main, *engine, battery, xpc, defaults, events);
        view.reset();
        sharedTimer = std::make_shared<SettingsPageRefreshTimer>(main, seconds(5.0));
        view = std::make_unique<BatteryCareView>(
            sharedTimer, BatteryCareServices{*battery, *engine, *settings, sleep.get(), nullptr}, focus,
            clamshell.link());
        sharedTimer.reset();
        view->resize(640, 900);
        view->show();
        settle();
    }
    void settle() {
        for (int i = 0; i < 3; ++i) {
            main.runUntilIdle();
            QApplication::processEvents();
        }
    }
    // The whole scrolled content, not just the visible part.
    void save(const std::string& name, bool dark) {
        view->setPalette(pagePalette(dark));
        view->widget()->setPalette(pagePalette(dark));
        settle();
        QWidget* content = view->widget();
        content->resize(view->viewport()->width(), content->heightForWidth(view->viewport()->width()) > 0
                                                        ? content->heightForWidth(view->viewport()->width())
                                                        : content->sizeHint().height());
        QImage image(content->size(), QImage::Format_ARGB32);
        image.fill(pagePalette(dark).color(QPalette::Window));
        QPainter painter(&image);
        content->render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
        painter.end();
        ASSERT_TRUE(image.save(QString::fromStdString(std::string(KELVARA_SCREENSHOT_DIR) + "/battery-care-" + name +
                                                      (dark ? "-dark.png" : "-light.png"))));
    }
    void both(const std::string& name) {
        save(name, false);
        save(name, true);
    }
    ~BatteryCareScreenshotTest() override { view.reset(); }
};

TEST_F(BatteryCareScreenshotTest, ThePages) {
    show(BatteryCareFocus::charge);
    both("charge");
    show(BatteryCareFocus::sleep);
    both("sleep");
    show(BatteryCareFocus::energy);
    both("energy");
    show(std::nullopt);
    both("all");
}

}  // namespace
}  // namespace kelvara::app::testing
