#pragma once
// The settings window: built once at start-up, hidden (never destroyed) when
// the user closes it, brought forward on request, following the appearance
// preference.
#include <QMainWindow>
#include <functional>
#include <memory>
#include <vector>

#include "app/shell/MainContentView.h"
#include "app/shell/MainWindowModel.h"
#include "app/shell/MainWindowServices.h"
#include "app/shell/SettingsPageTable.h"
#include "app/ui/SeenWatcher.h"
#include "base/Executor.h"
#include "base/Lifetime.h"
#include "platform/UserDefaults.h"

namespace kelvara::app {

// The window itself; tells the model whenever it can or cannot be seen.
class MainWindowFrame final : public QMainWindow {
public:
    explicit MainWindowFrame(MainWindowModel& model);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    MainWindowModel& model_;
    // Seen: shown, neither minimised nor unexposed.
    ui::SeenWatcher* seen_;
};

class MainWindowController {
public:
    // pages: an entry for every page the sidebar routes to. defaults: where
    // the debugging start page is read; null for none.
    MainWindowController(Executor& main, MainWindowServices services, SettingsPageTable pages,
                         std::shared_ptr<platform::UserDefaults> defaults = platform::UserDefaults::standard());
    ~MainWindowController();
    MainWindowController(const MainWindowController&) = delete;
    MainWindowController& operator=(const MainWindowController&) = delete;

    // Clamp a hidden window onto its screen, show it, raise it and make it
    // the active window.
    void showWindow();
    // What "openSettings" does: the same three steps.
    std::function<void()> openSettingsHandler();
    void applyAppearanceMode(AppearanceMode mode);

    bool isWindowVisible() const;
    QMainWindow* window() const { return window_.get(); }
    MainContentView* content() const { return content_; }
    MainWindowModel& model() { return model_; }

private:
    void setupWindow(SettingsPageTable pages);
    void setupNotifications();
    void setupAppearanceBindings();
    void clampToSafeAreaIfHidden();

    Executor& main_;
    MainWindowServices services_;
    std::shared_ptr<platform::UserDefaults> defaults_;
    MainWindowModel model_;
    std::unique_ptr<MainWindowFrame> window_;
    MainContentView* content_ = nullptr;
    std::vector<Subscription> cancellables_;
    Lifetime lifetime_;
};

}  // namespace kelvara::app
