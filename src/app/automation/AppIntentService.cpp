/*
 * Registers the action catalogue with the system's intents host and sends every incoming run
 * through handle, which turns the run's name/value pairs into a typed request and either answers
 * at once with the parser's error or passes the request to the performer. The performer's answer
 * is flattened into the platform's shape. registered_ guards withdraw, so the host is withdrawn at
 * most once, whether quit or the destructor calls it.
 */
#include "app/automation/AppIntentService.h"

#include "app/automation/AppIntentCatalogue.h"

namespace kelvara::app {

bool AppIntentService::start() {
    registered_ = intents_.registerCatalogue(appIntentCatalogue(), [this](const platform::IntentRun& run,
                                                                          platform::Intents::Reply reply) {
        handle(performer_, run, std::move(reply));
    });
    return registered_;
}

void AppIntentService::withdraw() {
    if (!registered_) return;
    registered_ = false;
    intents_.withdraw();
}

void AppIntentService::handle(AppIntentPerformer& performer, const platform::IntentRun& run,
                              platform::Intents::Reply reply) {
    std::vector<IntentParameterText> parameters;
    for (const auto& [name, value] : run.parameters) parameters.push_back({name, value});
    std::string error;
    auto request = parseIntentRequest(run.type, parameters, &error);
    // A request that fails to parse is answered here, with the error as its text and every other
    // field empty; the performer never sees it.
    if (!request) return reply({error, {}, {}, {}});
    performer.perform(std::move(*request), [reply = std::move(reply)](IntentAnswer answer) {
        platform::IntentRunAnswer out;
        // Only a text or an integer value is carried over; any other alternative leaves both
        // fields unset and sends the dialog alone.
        if (auto* text = std::get_if<std::string>(&answer.value)) out.text = *text;
        if (auto* integer = std::get_if<std::int64_t>(&answer.value)) out.integer = *integer;
        out.dialog = answer.dialog;
        reply(std::move(out));
    });
}

}  // namespace kelvara::app
