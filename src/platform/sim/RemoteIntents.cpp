/*
 * Registers an intents catalogue with the daemon and relays runs from it to a handler. Runs arrive
 * as "intentRun" messages on the shared link and are parsed and handed to the handler on
 * deliverOn. Each run's answer is posted to a private serial queue, which sends it back tagged
 * with the run's runId. The active message subscription is kept under a mutex until withdraw or
 * the destructor ends it.
 */
#include "platform/sim/RemoteIntents.h"

#include "base/Log.h"

namespace kelvara::platform::sim {

using nlohmann::json;

namespace {

// The type must be a string. Parameters are optional, but when present they must be an object
// whose values are all strings, or the whole run is malformed.
std::optional<IntentRun> runFrom(const json& message) {
    auto type = message.find("type");
    auto parameters = message.find("parameters");
    if (type == message.end() || !type->is_string()) return std::nullopt;
    IntentRun run{type->get<std::string>(), {}};
    if (parameters == message.end()) return run;
    if (!parameters->is_object()) return std::nullopt;
    for (const auto& [name, value] : parameters->items()) {
        if (!value.is_string()) return std::nullopt;
        run.parameters.emplace_back(name, value.get<std::string>());
    }
    return run;
}

// Only the fields the answer sets are written, so an empty answer sends an empty object.
json answerJson(const IntentRunAnswer& answer) {
    json out = json::object();
    if (answer.error) out["error"] = *answer.error;
    if (answer.text) out["text"] = *answer.text;
    if (answer.integer) out["integer"] = *answer.integer;
    if (answer.dialog) out["dialog"] = *answer.dialog;
    return out;
}

}  // namespace

RemoteIntents::RemoteIntents(std::shared_ptr<RemoteLink> link, Executor& deliverOn)
    : link_(std::move(link)), deliverOn_(deliverOn), answers_(std::make_shared<SerialQueue>("com.kelvara.intents")) {}

RemoteIntents::~RemoteIntents() { withdraw(); }

bool RemoteIntents::registerCatalogue(const json& catalogue, RunHandler handler) {
    auto shared = std::make_shared<RunHandler>(std::move(handler));
    // Observation starts before registering, so runs sent just after registration are not missed.
    // If registration fails, this local subscription is destroyed when the function returns.
    Subscription runs = link_->observeMessages(
        "intentRun", deliverOn_, [link = link_, answers = answers_, shared](const json& message) {
            // The runId is echoed back as given, or as null when absent.
            const json runId = message.value("runId", json());
            auto reply = [link, answers, runId](IntentRunAnswer answer) {
                answers->async([link, runId, body = answerJson(answer)] {
                    std::string error;
                    if (!link->request("intents.answer", {{"runId", runId}, {"answer", body}}, &error)) {
                        Log::write("Intents", "answer not delivered: " + error);
                    }
                });
            };
            auto run = runFrom(message);
            // A malformed run is answered with an error and never reaches the handler.
            if (!run) return reply({std::string("malformed request"), {}, {}, {}});
            (*shared)(*run, std::move(reply));
        });
    std::string error;
    auto answer = link_->request("intents.register", {{"catalogue", catalogue}}, &error);
    if (!answer) {
        Log::write("Intents", "catalogue not registered: " + error);
        return false;
    }
    std::lock_guard lock(mutex_);
    // Assigning replaces any earlier subscription and thereby ends it.
    runs_ = std::move(runs);
    return true;
}

// Does nothing unless a registration is active, so the destructor after an explicit withdraw sends
// nothing.
void RemoteIntents::withdraw() {
    Subscription runs;
    {
        std::lock_guard lock(mutex_);
        if (!runs_.isActive()) return;
        runs = std::move(runs_);
    }
    // The subscription ends outside the lock before the daemon is told.
    runs.reset();
    link_->request("intents.withdraw");
}

}  // namespace kelvara::platform::sim
