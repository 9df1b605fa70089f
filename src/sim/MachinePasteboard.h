#pragma once
// The simulated Mac's general pasteboard: at most one plain text, as the
// user's copy and paste see it. Thread-safe.
#include <mutex>
#include <optional>
#include <string>

namespace kelvara::sim {

class MachinePasteboard {
public:
    void clear();
    void setText(std::string text);
    std::optional<std::string> text() const;

private:
    mutable std::mutex mutex_;
    std::optional<std::string> text_;
};

}  // namespace kelvara::sim
