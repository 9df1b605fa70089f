#pragma once
// The panel's watchers on Qt. Qt sees only this application's events, so
// clicks in other applications and the activation of another application
// are both approximated by this application turning inactive; a menu starts
// tracking when any QMenu of this application is shown.
#include <QObject>

#include "app/shell/PanelMonitors.h"

namespace kelvara::app {

class QtPanelMonitors final : public QObject, public PanelMonitors {
    Q_OBJECT
public:
    // panelLevel: the level of the panel's window; windows of this
    // application other than the panel have level 0 unless a level is given.
    explicit QtPanelMonitors(const void* panelWindow, int panelLevel, QObject* parent = nullptr);
    ~QtPanelMonitors() override;

    void install(PanelMonitorHandlers handlers) override;
    void remove() override;
    bool installed() const { return installed_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    const void* panelWindow_;
    int panelLevel_;
    PanelMonitorHandlers handlers_;
    bool installed_ = false;
    QMetaObject::Connection stateConnection_;
};

}  // namespace kelvara::app
