/*
 * Holds the view-local state of the lid-closed switch and talks to the helper through the two Link
 * callbacks. Turning the switch on only raises the confirmation: confirm then sends the request,
 * while cancel drops it. Each helper reply is posted onto the main executor and applied only while
 * the lifetime token lives, and each state change fires changed.
 */
#include "app/settings/ClamshellSwitch.h"

namespace kelvara::app {

ClamshellSwitch::ClamshellSwitch(Executor& main, Link link) : main_(main), link_(std::move(link)) {}

void ClamshellSwitch::switchFlipped(bool on) {
    if (on) {
        showClamshellConfirmation_ = true;
        changed.emit();
        return;
    }
    // Turning the switch off needs no confirmation.
    setClamshellSleepDisabled(false);
}

void ClamshellSwitch::confirm() {
    showClamshellConfirmation_ = false;
    changed.emit();
    // The hidden confirmation is announced before the request goes out. The switch's own value
    // changes only when the reply arrives.
    setClamshellSleepDisabled(true);
}

void ClamshellSwitch::cancel() {
    showClamshellConfirmation_ = false;
    // clamshellSleepDisabled_ is untouched, so the switch keeps showing the last reported value.
    changed.emit();
}

void ClamshellSwitch::refreshClamshellState() {
    // The reply may come on the link's thread; only the posted step touches state.
    Executor* main = &main_;
    auto alive = lifetime_.weak();
    link_.get([main, alive, self = this](std::optional<bool> answer) {
        main->post([alive, self, answer] {
            if (alive.expired()) return;
            if (answer) {
                self->clamshellSleepDisabled_ = *answer;
                self->clamshellStateKnown_ = true;
            } else {
                // No answer marks the state unknown but keeps the last value.
                self->clamshellStateKnown_ = false;
            }
            self->changed.emit();
        });
    });
}

void ClamshellSwitch::setClamshellSleepDisabled(bool disabled) {
    Executor* main = &main_;
    auto alive = lifetime_.weak();
    link_.set(disabled, [main, alive, self = this, disabled](bool success, std::string message) {
        main->post([alive, self, disabled, success, message] {
            if (alive.expired()) return;
            // The message is kept on success and on failure alike.
            self->clamshellStatusMessage_ = message;
            if (success) {
                self->clamshellSleepDisabled_ = disabled;
                self->clamshellStateKnown_ = true;
                self->changed.emit();
            } else {
                self->changed.emit();
                // After a failed set, a fresh get brings back what the helper actually holds.
                self->refreshClamshellState();
            }
        });
    });
}

}  // namespace kelvara::app
