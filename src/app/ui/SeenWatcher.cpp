/*
 * Tracks whether a widget can be seen by filtering its top-level window's state changes and its
 * native window's expose events. watch looks both up again on every check, because the widget's
 * window can change and a native handle can appear later. check combines visible, not minimised
 * and exposed, and calls the callback only when that result changes.
 */
#include "app/ui/SeenWatcher.h"

#include <QEvent>

namespace kelvara::ui {

SeenWatcher::SeenWatcher(QWidget* widget, std::function<void(bool)> changed)
    : QObject(widget), widget_(widget), changed_(std::move(changed)) {}

SeenWatcher::~SeenWatcher() {
    // The QPointer fields read null once their window or handle is destroyed, so only live objects
    // have the filter removed.
    if (window_ && window_ != widget_) window_->removeEventFilter(this);
    if (handle_) handle_->removeEventFilter(this);
}

void SeenWatcher::watch() {
    QWidget* window = widget_->window();
    if (window != window_) {
        if (window_ && window_ != widget_) window_->removeEventFilter(this);
        window_ = window;
        window_->installEventFilter(this);
    }
    QWindow* handle = window_->windowHandle();
    if (handle != handle_) {
        if (handle_) handle_->removeEventFilter(this);
        handle_ = handle;
        // A window not yet created natively has no handle; a later check installs the filter once
        // it has one.
        if (handle_) handle_->installEventFilter(this);
    }
}

void SeenWatcher::shown() {
    exposed_ = true;
    check();
}

void SeenWatcher::check() {
    watch();
    const bool seen = widget_->isVisible() && !window_->isMinimized() && exposed_;
    // seen_ starts false, so the first check that finds the widget seen reports true, while one
    // that finds it unseen reports nothing.
    if (seen == seen_) return;
    seen_ = seen;
    if (changed_) changed_(seen);
}

bool SeenWatcher::eventFilter(QObject* watched, QEvent* event) {
    if (watched == handle_ && event->type() == QEvent::Expose) {
        // A hidden window's own unexposure says nothing: its next show does.
        if (handle_->isVisible()) exposed_ = handle_->isExposed();
        check();
    } else if (watched == window_ && event->type() == QEvent::WindowStateChange) {
        check();
    }
    return false;
}

}  // namespace kelvara::ui
