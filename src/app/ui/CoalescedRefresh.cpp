/*
 * Coalesces redraw requests: the first schedule() posts a zero-delay call bound to the view, and
 * later calls do nothing until that call has run.
 */
#include "app/ui/CoalescedRefresh.h"

#include <QTimer>

namespace kelvara::ui {

CoalescedRefresh::CoalescedRefresh(QObject* context, std::function<void()> refresh)
    : context_(context), refresh_(std::move(refresh)) {}

void CoalescedRefresh::schedule() {
    if (pending_) return;
    pending_ = true;
    QTimer::singleShot(0, context_, [this] {
        pending_ = false;
        refresh_();
    });
}

}  // namespace kelvara::ui
