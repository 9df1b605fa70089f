#pragma once
// The status item on Qt: the simulated menu bar with the item, the panel
// window under it and the content it hosts, driven by StatusBarModel. The
// panel content comes from the options' factory, which every caller gives.
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/shell/KeyPanel.h"
#include "app/shell/MenuBarStrip.h"
#include "app/shell/QtPanelMonitors.h"
#include "app/shell/StatusBarModel.h"

namespace kelvara::app {

class BatteryService;
class ChargeService;

// What the panel content is built with.
struct StatusBarPanelContext {
    double maximumHeight = 852;
    std::function<void()> onOpenSettings;
    std::function<void()> onQuit;
    // The content's measured height changed, or its edit mode switched.
    std::function<void()> onContentSizeChange;
};
using StatusBarContentFactory = std::function<QWidget*(const StatusBarPanelContext&)>;

struct StatusBarOptions {
    StatusBarHooks hooks;  // an empty renderIcon draws with MenuBarIconRenderer
    StatusBarDebugSwitches debug;
    StatusBarContentFactory contentFactory;
    bool glassAvailable = false;
};

class StatusBarController final : public QObject {
    Q_OBJECT
public:
    static constexpr double kLongPressDuration = 0.5;
    static constexpr double kLongPressMovement = 10;

    StatusBarController(Executor& main, Published<BatteryStatus>& status, Published<ChargeMode>& chargeMode,
                        SettingsManager& settings, StatusBarOptions options);
    // Over the services; options.hooks' telemetry and charge members are filled in.
    StatusBarController(Executor& main, BatteryService& battery, ChargeService& charge, SettingsManager& settings,
                        StatusBarOptions options);
    ~StatusBarController() override;

    // The title the item shows now (for the console when there is no display).
    std::string statusItemText() const { return model_->title(); }

    StatusBarModel& model() { return *model_; }
    MenuBarStrip& strip() { return strip_; }
    KeyPanel& panelWindow() { return panelWindow_; }
    QWidget* content() const { return content_; }
    void setOnUserInteraction(std::function<void()> fn) { model_->onUserInteraction = std::move(fn); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class Host;
    void cancelLongPress();

    Executor& main_;
    MenuBarStrip strip_;
    KeyPanel panelWindow_;
    QtPanelMonitors monitors_;
    QPointer<QWidget> content_;
    std::unique_ptr<Host> host_;
    std::unique_ptr<StatusBarModel> model_;
    std::optional<TaskId> longPress_;
    QPointF pressAt_;
    Lifetime lifetime_;
};

}  // namespace kelvara::app
