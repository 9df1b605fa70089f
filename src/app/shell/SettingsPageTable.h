#pragma once
// The settings window's pages, one factory a page. The folders that hold the
// pages add their entries; the window builds the routed page from its entry,
// so it knows no page itself.
#include <functional>
#include <map>
#include <memory>
#include <optional>

#include "app/shell/MainWindowServices.h"
#include "app/shell/SettingsPageRefreshTimer.h"
#include "app/shell/SettingsPageRoute.h"

class QWidget;

namespace kelvara::app {

// What a page is built over.
struct SettingsPageContext {
    const MainWindowServices& services;
    std::optional<BatteryCareFocus> focus;
    // Null unless the route refreshes; the page keeps it for as long as it lives.
    std::shared_ptr<SettingsPageRefreshTimer> refreshTimer;
};

using SettingsPageFactory = std::function<QWidget*(const SettingsPageContext&)>;
// Every page the sidebar routes to has an entry.
using SettingsPageTable = std::map<SettingsPage, SettingsPageFactory>;

}  // namespace kelvara::app
