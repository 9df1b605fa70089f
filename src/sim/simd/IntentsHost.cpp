/*
 * Holds one application's Shortcuts registration and relays runs to it. registerApplication stores
 * the catalogue and a send callback. run checks a request against that catalogue, sends an
 * intentRun event and blocks on the condition variable until one of three things happens: answer
 * fills its pending entry, a newer registration or withdraw ends it, or the timeout passes. All
 * state sits behind one mutex. Registration and run ids come from counters starting at 1, so 0
 * always means none.
 */
#include "sim/simd/IntentsHost.h"

#include "sim/IntentCatalogue.h"

namespace kelvara::sim {

using nlohmann::json;

namespace {

// The longest parameter text the host takes as a whole number.
constexpr std::size_t kIntegerLength = 19;

// Empty when the parameters fit the action's declaration.
std::string parameterProblem(const json& action, const json& parameters) {
    if (!parameters.is_object()) return "parameters are name=value texts";
    // The declaration is a single parameter object, so at most one name can pass; with no
    // declaration the default null json refuses every given parameter, while an empty parameters
    // object passes.
    const json declared = action.value("parameter", json());
    for (const auto& [name, value] : parameters.items()) {
        if (!declared.is_object() || declared.value("name", std::string()) != name || !value.is_string()) {
            return action.value("type", std::string()) + " has no parameter " + name;
        }
        const std::string text = value.get<std::string>();
        // An integer is checked only as a whole number of at most kIntegerLength characters;
        // options are never consulted for it.
        if (declared.value("kind", std::string()) == "integer") {
            if (!IntentCatalogue::isWholeNumber(text, kIntegerLength)) {
                return name + " must be a whole number, got \"" + text + "\"";
            }
            continue;
        }
        // Any other kind is a choice: the text must equal some option's "value". Example: options
        // [{"value":"red"},{"value":"blue"}] accept "blue" and refuse "green" with `unknown
        // colour: "green"`. With no options list every text is refused.
        bool offered = false;
        for (const auto& option : declared.value("options", json::array())) {
            offered = offered || option.value("value", std::string()) == text;
        }
        if (!offered) return "unknown " + name + ": \"" + text + "\"";
    }
    return {};
}

}  // namespace

std::uint64_t IntentsHost::registerApplication(const json& catalogue, std::function<void(json)> send,
                                               std::string* error) {
    if (!present_) {
        if (error) *error = "this system has no Shortcuts (macOS 13 or later)";
        return 0;
    }
    if (!catalogue.is_object() || !catalogue.contains("actions")) {
        if (error) *error = "a catalogue lists actions";
        return 0;
    }
    std::lock_guard lock(mutex_);
    // Runs still waiting on the previous registration are marked ended, and the notify below wakes
    // them, so they return at once instead of waiting out the timeout.
    for (auto& [id, p] : pending_) p.ended = true;
    // Ids only grow, so an answer or withdraw carrying a replaced registration's id never matches
    // the current one.
    registration_ = nextRegistration_++;
    catalogue_ = catalogue;
    send_ = std::move(send);
    answered_.notify_all();
    return registration_;
}

void IntentsHost::withdraw(std::uint64_t registration) {
    std::lock_guard lock(mutex_);
    // A stale or zero id is ignored, so a late withdraw from a replaced application leaves its
    // successor registered.
    if (registration == 0 || registration != registration_) return;
    registration_ = 0;
    catalogue_ = json();
    send_ = nullptr;
    for (auto& [id, p] : pending_) p.ended = true;
    answered_.notify_all();
}

std::optional<json> IntentsHost::catalogue() const {
    std::lock_guard lock(mutex_);
    if (registration_ == 0) return std::nullopt;
    return catalogue_;
}

std::optional<json> IntentsHost::run(const std::string& type, const json& parameters, std::string* error,
                                     Duration timeout) {
    auto fail = [&](std::string why) -> std::optional<json> {
        if (error) *error = std::move(why);
        return std::nullopt;
    };
    std::unique_lock lock(mutex_);
    if (!present_) return fail("this system has no Shortcuts (macOS 13 or later)");
    if (registration_ == 0) return fail("no application has registered actions");
    const json* action = IntentCatalogue::actionOf(catalogue_, type);
    if (!action) return fail("unknown action: " + type);
    if (auto problem = parameterProblem(*action, parameters); !problem.empty()) return fail(problem);

    // The pending entry records the registration current now, so only that registration's answer()
    // can fill it.
    const std::uint64_t runId = nextRun_++;
    pending_[runId] = Pending{registration_, std::nullopt, false};
    // send is copied and called with the lock released, so the callback may call back into this
    // object without deadlock, and a registration that replaces send_ meanwhile does not change
    // this call.
    auto send = send_;
    lock.unlock();
    send({{"event", "intentRun"}, {"runId", runId}, {"type", type}, {"parameters", parameters}});
    lock.lock();
    // The entry always exists here, because only the erase below removes it, so operator[] never
    // inserts a fresh one.
    answered_.wait_for(lock, timeout, [&] { return pending_[runId].answer || pending_[runId].ended; });
    // The entry is removed whatever the outcome, so a later answer for this runId finds nothing
    // and gets false. An answer that arrived counts even if the run was also ended.
    Pending done = std::move(pending_[runId]);
    pending_.erase(runId);
    if (done.answer) return done.answer;
    return fail(done.ended ? "the application quit before it answered" : "the application did not answer within 30 s");
}

bool IntentsHost::answer(std::uint64_t registration, std::uint64_t runId, json answer) {
    std::lock_guard lock(mutex_);
    auto it = pending_.find(runId);
    // Refused when the run is gone, belongs to another registration, or was ended by a newer
    // registration or withdraw.
    if (it == pending_.end() || it->second.registration != registration || it->second.ended) return false;
    it->second.answer = std::move(answer);
    answered_.notify_all();
    return true;
}

}  // namespace kelvara::sim
