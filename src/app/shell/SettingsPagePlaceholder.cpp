/*
 * Builds a plain page with a bold heading and a greyed "not yet" note for settings pages without
 * content. It also chooses between the automation view and such a placeholder depending on whether
 * a task scheduler exists.
 */
#include "app/shell/SettingsPagePlaceholder.h"

#include <QLabel>
#include <QVBoxLayout>

#include "app/settings/AutomationView.h"

namespace kelvara::app {

namespace {

constexpr const char* kNotYet = "此页面尚未完成";

// A given timer is handed to the page through keep, so it lasts as long as the page. The returned
// widget has no parent until the caller places it.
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
    // Plain text makes markup characters in a title show literally.
    heading->setTextFormat(Qt::PlainText);
    QFont font = heading->font();
    font.setPointSizeF(20);
    font.setBold(true);
    heading->setFont(font);
    // An empty detail shows the note alone; otherwise the note is followed by " · " and the
    // detail.
    auto* note = new QLabel(QString::fromStdString(detail.empty() ? kNotYet : std::string(kNotYet) + " · " + detail),
                            this);
    note->setTextFormat(Qt::PlainText);
    note->setForegroundRole(QPalette::PlaceholderText);
    layout->addWidget(heading);
    layout->addWidget(note);
    layout->addStretch(1);
}

QWidget* makeAutomationView(TaskScheduler* taskScheduler, SettingsManager& settingsManager) {
    // With no scheduler, a placeholder page stands in, so AutomationView is never built from a
    // null pointer.
    if (!taskScheduler) return placeholder("定时设置", "任务与历史");
    return new AutomationView(*taskScheduler, settingsManager);
}




}  // namespace kelvara::app
