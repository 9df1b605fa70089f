#pragma once
// The panel's watchers on Qt. Qt sees only this application's events, so
// clicks in other applications and the activation of another application
// are both approximated by this application turning inactive; a menu starts
// tracking when any QMenu of this application is shown. A press on the
// panel's window where none of its content is (its shadow) is a press
// outside the panel. A popup window the panel opened counts as the panel's.
#include <QObject>

class QWidget;
class QWindow;

#include "app/shell/PanelMonitors.h"

namespace kelvara::app {

class QtPanelMonitors final : public QObject, public PanelMonitors {
    Q_OBJECT
public:
    // panel: the panel's top-level widget; panelLevel: the level of its
    // window. Other windows of this application have level 0.
    QtPanelMonitors(const QWidget& panel, int panelLevel, QObject* parent = nullptr);
    ~QtPanelMonitors() override;

    void install(PanelMonitorHandlers handlers) override;
    void remove() override;
    bool installed() const { return installed_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool openedByPanel(const QWindow& window) const;

    const QWidget& panel_;
    int panelLevel_;
    PanelMonitorHandlers handlers_;
    bool installed_ = false;
    QMetaObject::Connection stateConnection_;
};

}  // namespace kelvara::app
