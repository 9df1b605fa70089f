#pragma once
// A view's redraw, asked for by every change it observes: changes are
// announced before they are stored, so the redraw runs a turn of the event
// loop later, and once however many changes came in that turn.
#include <QObject>
#include <functional>

namespace kelvara::ui {

class CoalescedRefresh {
public:
    // context: the view; once it is gone a pending redraw does not run.
    CoalescedRefresh(QObject* context, std::function<void()> refresh);

    void schedule();

private:
    QObject* context_;
    std::function<void()> refresh_;
    bool pending_ = false;
};

}  // namespace kelvara::ui
