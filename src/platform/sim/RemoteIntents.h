#pragma once
// The intents host of the simulated Mac, through kelvara-simd: the
// catalogue goes to the daemon, runs come back as messages on the
// application's own link (it opens no socket of its own), answers go back
// from a queue of their own so a run never blocks the main executor.
#include <memory>
#include <mutex>

#include "base/SerialQueue.h"
#include "platform/Intents.h"
#include "platform/sim/RemoteLink.h"

namespace kelvara::platform::sim {

class RemoteIntents final : public Intents {
public:
    // Runs are handed to the handler on deliverOn.
    RemoteIntents(std::shared_ptr<RemoteLink> link, Executor& deliverOn);
    ~RemoteIntents() override;

    bool registerCatalogue(const nlohmann::json& catalogue, RunHandler handler) override;
    void withdraw() override;

private:
    std::shared_ptr<RemoteLink> link_;
    Executor& deliverOn_;
    std::shared_ptr<SerialQueue> answers_;
    std::mutex mutex_;
    Subscription runs_;
};

}  // namespace kelvara::platform::sim
