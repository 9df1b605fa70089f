#pragma once
// The system's shortcuts and intents: the application offers a catalogue of
// actions and spoken shortcuts, and the system asks it to run one. Requests
// come from outside the application: the handler checks them.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace kelvara::platform {

struct IntentRun {
    std::string type;
    std::vector<std::pair<std::string, std::string>> parameters;  // name, value as text
};

// One answer per run: a text or integer value with an optional dialog, or an
// error for a request the application refused.
struct IntentRunAnswer {
    std::optional<std::string> error;
    std::optional<std::string> text;
    std::optional<std::int64_t> integer;
    std::optional<std::string> dialog;
};

class Intents {
public:
    using Reply = std::function<void(IntentRunAnswer)>;
    // Called on the executor given at registration; reply exactly once, from any thread.
    using RunHandler = std::function<void(const IntentRun&, Reply)>;

    virtual ~Intents() = default;
    // The catalogue is the platform's JSON form of the actions and shortcuts.
    // False when this system has no intents host (before macOS 13) or cannot be reached.
    virtual bool registerCatalogue(const nlohmann::json& catalogue, RunHandler handler) = 0;
    virtual void withdraw() = 0;
};

}  // namespace kelvara::platform
