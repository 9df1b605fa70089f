#pragma once
// The simulated Mac's pasteboard, in this process.
#include "platform/Pasteboard.h"
#include "sim/Machine.h"

namespace kelvara::platform::sim {

class InProcessPasteboard final : public Pasteboard {
public:
    // The machine must outlive the pasteboard.
    explicit InProcessPasteboard(kelvara::sim::Machine& machine) : machine_(machine) {}
    void clearContents() override { machine_.pasteboard().clear(); }
    bool setString(const std::string& text) override {
        machine_.pasteboard().setText(text);
        return true;
    }
    std::optional<std::string> string() override { return machine_.pasteboard().text(); }

private:
    kelvara::sim::Machine& machine_;
};

}  // namespace kelvara::platform::sim
