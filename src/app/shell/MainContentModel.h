#pragma once
// The settings window's content: the chosen page and the settings lock.
// The view draws this and reports clicks; it keeps no rule of its own.
#include <optional>

#include "app/model/SettingsManager.h"
#include "app/shell/SettingsPageRoute.h"
#include "app/shell/SidebarSection.h"
#include "app/ui/Appearance.h"
#include "base/Signal.h"

namespace kelvara::app {

class MainContentModel {
public:
    static constexpr const char* kLockBannerText = "设置已被锁定（完全禁用睡眠生效中）";
    static constexpr const char* kUnlockTitle = "解锁";
    static constexpr const char* kLockSymbol = "lock.fill";
    static constexpr double kLockAnimationSeconds = 0.2;

    // settings must outlive the model.
    MainContentModel(SettingsManager& settings, SidebarSection startSection);
    MainContentModel(const MainContentModel&) = delete;
    MainContentModel& operator=(const MainContentModel&) = delete;

    SidebarSection selectedSection() const { return selected_; }
    void select(SidebarSection section);
    SettingsPageRoute currentRoute() const { return routeFor(selected_); }

    // The lock holds while sleep is fully disabled, the user asked for the
    // lock, and nobody unlocked it since sleep was last switched.
    bool settingsLocked() const;
    bool settingsUnlockedThisSession() const { return unlockedThisSession_; }
    void unlock();

    // None: follow the system.
    std::optional<ui::Appearance> preferredColorScheme() const;

    // Something the view draws changed.
    Signal<> changed;

private:
    void notify() { changed.emit(); }

    SidebarSection selected_;
    bool unlockedThisSession_ = false;
    // Mirrors of the preferences: a published property tells its observers
    // before it stores the new value, so the model keeps what it was told.
    bool sleepDisabled_;
    bool lockWanted_;
    AppearanceMode appearance_;
    std::vector<Subscription> subscriptions_;
};

}  // namespace kelvara::app
