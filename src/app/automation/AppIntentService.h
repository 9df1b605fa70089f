#pragma once
// Offers the Shortcuts actions to the system while the application runs:
// registers the catalogue, checks each request that comes in (it comes from
// outside) and answers it through the performer; withdraws at quit.
#include "app/automation/AppIntentPerformer.h"
#include "platform/Intents.h"

namespace kelvara::app {

class AppIntentService {
public:
    // intents must outlive the service.
    AppIntentService(Executor& main, platform::Intents& intents) : intents_(intents), performer_(main) {}
    ~AppIntentService() { withdraw(); }
    AppIntentService(const AppIntentService&) = delete;
    AppIntentService& operator=(const AppIntentService&) = delete;

    // False where the system has no Shortcuts host.
    bool start();
    void withdraw();

    // A request from outside, answered once through reply.
    static void handle(AppIntentPerformer& performer, const platform::IntentRun& run, platform::Intents::Reply reply);

private:
    platform::Intents& intents_;
    AppIntentPerformer performer_;
    bool registered_ = false;
};

}  // namespace kelvara::app
