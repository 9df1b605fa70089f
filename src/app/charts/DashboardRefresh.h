#pragma once
// The dashboard's energy-list refresh: one sample when the page comes on
// screen and one on every tick of the window's timer, but only while the
// page is actually seen. Hidden, minimised or left for another page, it
// lets the timer go, so nobody samples every process for nothing.
#include <functional>

#include "app/shell/SettingsPageRefreshTimer.h"

namespace kelvara::app {

class DashboardRefresh {
public:
    // timer may be null; refreshOnce may be empty (no energy service), and
    // then nothing is called.
    DashboardRefresh(SettingsPageRefreshTimer* timer, std::function<void()> refreshOnce)
        : timer_(timer), refreshOnce_(std::move(refreshOnce)) {}

    void setVisible(bool visible) {
        if (visible == visible_) return;
        visible_ = visible;
        if (!visible) {
            tick_.reset();
            return;
        }
        refresh();
        if (timer_) tick_ = timer_->subscribe([this] { refresh(); });
    }
    bool isVisible() const { return visible_; }

private:
    void refresh() {
        if (refreshOnce_) refreshOnce_();
    }

    SettingsPageRefreshTimer* timer_;
    std::function<void()> refreshOnce_;
    bool visible_ = false;
    Subscription tick_;
};

}  // namespace kelvara::app
