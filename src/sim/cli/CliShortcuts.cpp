// kelvara-sim's Shortcuts commands: list the application's actions and
// spoken shortcuts, run one as the Shortcuts app would, or say a phrase.
#include <cstring>

#include "base/Format.h"
#include "sim/IntentCatalogue.h"
#include "sim/cli/CliTool.h"

namespace kelvara::sim {

using nlohmann::json;

namespace {

// The host answers a run within 30 s; the tool waits a little longer.
constexpr double kRunTimeoutSeconds = 35;

// Replaces the first occurrence of the catalogue's token in a phrase with the application's name,
// so phrases read as a user would say them. For example, with token "T" and application "Kel",
// "open T now" becomes "open Kel now". A phrase without the token is returned unchanged.
std::string spoken(const std::string& phrase, const json& catalogue) {
    const std::string token = catalogue.value("token", std::string());
    const std::string name = catalogue.value("application", std::string());
    // An empty token would be found at position 0 of every phrase, so it counts as absent.
    auto at = token.empty() ? std::string::npos : phrase.find(token);
    return at == std::string::npos ? phrase : phrase.substr(0, at) + name + phrase.substr(at + token.size());
}

// Whole numbers the tool passes on are short enough to fit any 64-bit integer.
constexpr std::size_t kWholeNumberLength = 18;

}  // namespace

int CliTool::shortcutsList(bool asJson) {
    auto reply = request("intents.catalogue");
    if (!reply) return fail(lastError_);
    // A modifiable copy of the catalogue, so that its phrases can be rewritten in place. Both the
    // JSON and the text output then show the spoken form.
    json catalogue = reply->value("catalogue", json::object());
    for (auto& shortcut : catalogue["shortcuts"]) {
        for (auto& phrase : shortcut["phrases"]) phrase = spoken(phrase.get<std::string>(), catalogue);
    }
    if (asJson) {
        std::fprintf(out_, "%s\n", catalogue.dump(2, ' ', false, json::error_handler_t::replace).c_str());
        return 0;
    }
    const json actions = catalogue.value("actions", json::array());
    std::fprintf(out_, "%zu actions:\n", actions.size());
    for (const auto& a : actions) {
        std::fprintf(out_, "  %-28s %s\n", a.value("type", std::string()).c_str(), a.value("title", std::string()).c_str());
        // An action without a parameter gets only its type and title line.
        if (!a.contains("parameter")) continue;
        const json& p = a["parameter"];
        std::string line = "      " + p.value("name", std::string()) + " (" + p.value("title", std::string()) + ")";
        // The default is read with get<std::string>, so it must be a JSON string here.
        if (p.contains("default")) line += ", default " + p["default"].get<std::string>();
        std::string options;
        // Options are joined with commas, each shown as its value followed by its title.
        for (const auto& o : p.value("options", json::array())) {
            options += (options.empty() ? "" : ", ") + o.value("value", std::string()) + " " + o.value("title", std::string());
        }
        if (!options.empty()) line += ": " + options;
        // The summary is shown as before, [parameter], after inside quotes. For example, before
        // "Set to ", parameter "level" and an empty after give "Set to [level]".
        if (a.contains("summary")) {
            const json& s = a["summary"];
            line += "; \"" + s.value("before", std::string()) + "[" + s.value("parameter", std::string()) + "]" +
                    s.value("after", std::string()) + "\"";
        }
        std::fprintf(out_, "%s\n", line.c_str());
    }
    const json shortcuts = catalogue.value("shortcuts", json::array());
    std::fprintf(out_, "%zu spoken shortcuts:\n", shortcuts.size());
    for (const auto& s : shortcuts) {
        std::string phrases;
        // Phrases were already rewritten to their spoken form above and are joined with " | ".
        for (const auto& p : s.value("phrases", json::array())) phrases += (phrases.empty() ? "" : " | ") + p.get<std::string>();
        std::fprintf(out_, "  %-28s %s  [%s]\n", s.value("type", std::string()).c_str(), phrases.c_str(),
                     s.value("symbol", std::string()).c_str());
    }
    return 0;
}

int CliTool::shortcutsRun(const std::string& type, std::vector<std::pair<std::string, std::string>> parameters) {
    auto reply = request("intents.catalogue");
    if (!reply) return fail(lastError_);
    const json catalogue = reply->value("catalogue", json::object());
    // An action type missing from the catalogue is a usage error with exit 2, and nothing is sent
    // to run it.
    const json* action = IntentCatalogue::actionOf(catalogue, type);
    if (!action) {
        std::fprintf(err_, "kelvara-sim: unknown action: %s (see kelvara-sim shortcuts list)\n", type.c_str());
        return 2;
    }
    // The action's one parameter description, or null when the action takes none. In that case
    // every name=value given is rejected below.
    const json declared = action->value("parameter", json());
    for (const auto& [name, value] : parameters) {
        // A given name must match the declared parameter's name. An integer parameter's value must
        // be a whole number of at most kWholeNumberLength characters. Any other parameter's value
        // must equal the value of one of its options.
        bool fits = declared.is_object() && declared.value("name", std::string()) == name;
        if (fits && declared.value("kind", std::string()) == "integer") {
            fits = IntentCatalogue::isWholeNumber(value, kWholeNumberLength);
        } else if (fits) {
            fits = false;
            for (const auto& o : declared.value("options", json::array())) fits = fits || o.value("value", std::string()) == value;
        }
        if (!fits) {
            std::fprintf(err_, "kelvara-sim: %s does not take %s=%s\n", type.c_str(), name.c_str(), value.c_str());
            return 2;
        }
    }
    // A parameter without a default is asked for, as Shortcuts does.
    if (declared.is_object() && parameters.empty() && !declared.contains("default")) {
        // The prompt uses requestValueDialog when the action declares one and the parameter's
        // title otherwise. The flush makes it visible before the read blocks.
        std::fprintf(out_, "%s\n", declared.value("requestValueDialog", declared.value("title", std::string())).c_str());
        std::fflush(out_);
        // fgets stores at most 63 characters here, so longer input is cut and the rest stays
        // unread on in_.
        char line[64] = {};
        // End of input or a read error before any text ends the command with exit 2.
        if (!std::fgets(line, sizeof line, in_)) {
            std::fprintf(err_, "kelvara-sim: no value given\n");
            return 2;
        }
        // Trailing newline, carriage return and space characters are stripped before the check, so
        // "42\r\n" becomes "42".
        std::string value(line);
        while (!value.empty() && (value.back() == '\n' || value.back() == '\r' || value.back() == ' ')) value.pop_back();
        if (!IntentCatalogue::isWholeNumber(value, kWholeNumberLength)) {
            std::fprintf(err_, "kelvara-sim: %s must be a whole number, got \"%s\"\n",
                         declared.value("name", std::string()).c_str(), value.c_str());
            return 2;
        }
        parameters.emplace_back(declared.value("name", std::string()), value);
    }
    // Every parameter value is sent as a JSON string, including whole numbers.
    json args{{"type", type}, {"parameters", json::object()}};
    for (const auto& [name, value] : parameters) args["parameters"][name] = value;
    // The longer timeout lets the host's own answer arrive before the tool gives up.
    auto ran = request("intents.run", std::move(args), kRunTimeoutSeconds);
    if (!ran) return fail(lastError_);
    const json answer = ran->value("answer", json::object());
    // An error in the application's answer becomes exit 1. Otherwise integer, text and dialog are
    // printed in that order, each on its own line, for whichever of them are present.
    if (answer.contains("error")) return fail("the application refused the request: " + answer.value("error", std::string()));
    if (answer.contains("integer")) std::fprintf(out_, "%lld\n", answer["integer"].get<long long>());
    if (answer.contains("text")) std::fprintf(out_, "%s\n", answer["text"].get<std::string>().c_str());
    if (answer.contains("dialog")) std::fprintf(out_, "%s\n", answer["dialog"].get<std::string>().c_str());
    return 0;
}

int CliTool::shortcutsSay(const std::string& phrase) {
    auto reply = request("intents.catalogue");
    if (!reply) return fail(lastError_);
    const json catalogue = reply->value("catalogue", json::object());
    for (const auto& s : catalogue.value("shortcuts", json::array())) {
        for (const auto& p : s.value("phrases", json::array())) {
            // Only an exact match against the spoken form counts. The first match runs with no
            // parameters, so an action whose parameter has no default prompts for its value.
            if (spoken(p.get<std::string>(), catalogue) == phrase) return shortcutsRun(s.value("type", std::string()), {});
        }
    }
    // A phrase that matches no shortcut is a usage error with exit 2.
    std::fprintf(err_, "kelvara-sim: no spoken shortcut says \"%s\" (see kelvara-sim shortcuts list)\n", phrase.c_str());
    return 2;
}

}  // namespace kelvara::sim
