/*
 * Holds the pasteboard's single optional text behind a mutex; after clear, text() returns nullopt
 * rather than an empty string.
 */
#include "sim/MachinePasteboard.h"

namespace kelvara::sim {

void MachinePasteboard::clear() {
    std::lock_guard lock(mutex_);
    text_.reset();
}

void MachinePasteboard::setText(std::string text) {
    std::lock_guard lock(mutex_);
    text_ = std::move(text);
}

std::optional<std::string> MachinePasteboard::text() const {
    std::lock_guard lock(mutex_);
    return text_;
}

}  // namespace kelvara::sim
