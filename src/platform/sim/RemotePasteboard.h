#pragma once
// The simulated Mac's pasteboard through kelvara-simd, so `kelvara-sim
// pasteboard` shows what this process copied. Each call is one short round
// trip; a lost link copies nothing and reads nothing.
#include <memory>

#include "platform/Pasteboard.h"
#include "platform/sim/RemoteLink.h"

namespace kelvara::platform::sim {

class RemotePasteboard final : public Pasteboard {
public:
    explicit RemotePasteboard(std::shared_ptr<RemoteLink> link) : link_(std::move(link)) {}
    void clearContents() override;
    bool setString(const std::string& text) override;
    std::optional<std::string> string() override;

private:
    std::shared_ptr<RemoteLink> link_;
};

}  // namespace kelvara::platform::sim
