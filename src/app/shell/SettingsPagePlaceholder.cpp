#include "app/shell/SettingsPagePlaceholder.h"

#include <QLabel>
#include <QVBoxLayout>

namespace kelvara::app {

namespace {

constexpr const char* kNotYet = "此页面尚未完成";

QWidget* placeholder(const std::string& title, const std::string& detail,
                     std::shared_ptr<SettingsPageRefreshTimer> timer = nullptr) {
    auto* page = new SettingsPagePlaceholder(title, detail);
    if (timer) page->keep(std::move(timer));
    return page;
}

}  // namespace

SettingsPagePlaceholder::SettingsPagePlaceholder(const std::string& title, const std::string& detail,
                                                 QWidget* parent)
    : QWidget(parent) {
    setObjectName("SettingsPagePlaceholder");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(32, 28, 32, 28);
    layout->setSpacing(8);
    auto* heading = new QLabel(QString::fromStdString(title), this);
    heading->setTextFormat(Qt::PlainText);
    QFont font = heading->font();
    font.setPointSizeF(20);
    font.setBold(true);
    heading->setFont(font);
    auto* note = new QLabel(QString::fromStdString(detail.empty() ? kNotYet : std::string(kNotYet) + " · " + detail),
                            this);
    note->setTextFormat(Qt::PlainText);
    note->setForegroundRole(QPalette::PlaceholderText);
    layout->addWidget(heading);
    layout->addWidget(note);
    layout->addStretch(1);
}

QWidget* makeAutomationView(TaskScheduler*, SettingsManager&) { return placeholder("定时设置", "任务与历史"); }


QWidget* makePopoverSettingsView(SettingsManager&, BatteryService&, ChargeService&) {
    return placeholder("翻盖", "面板组件与翻盖坞");
}

QWidget* makeMenuBarSettingsView(SettingsManager&, BatteryService&, ChargeService&) {
    return placeholder("菜单栏", "菜单栏项目");
}

QWidget* makeAppearanceView(SettingsManager&, ChargeService&, LaunchAtLoginService*, UpdateChecker*) {
    return placeholder("其他", "外观、语言、登录项、助手与更新");
}

}  // namespace kelvara::app
