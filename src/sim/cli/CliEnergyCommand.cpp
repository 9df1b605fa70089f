/*
 * Turns the words of a process, ioreport or display command into a daemon operation name, a JSON
 * object of arguments and the form its reply should be printed in, refusing anything malformed
 * before a request is made. Each per-command parser checks word counts, positions and ranges and
 * throws BadEnergyCommand from whichever helper finds a problem. parse catches that in one place
 * and turns it into nullopt plus the message. handles tells a caller which first words belong
 * here, and usage supplies the matching help lines.
 */
#include "sim/cli/CliEnergyCommand.h"

#include <cerrno>
#include <cstdlib>

#include "platform/sim/RemoteProtocol.h"

namespace kelvara::sim {

namespace {

// Carries the message from any check up to the single catch in parse, so the helpers can stop
// parsing at once without passing error codes back.
struct BadEnergyCommand {
    std::string message;
};

[[noreturn]] void badEnergyCommand(const std::string& message) { throw BadEnergyCommand{message}; }

// Bounds are inclusive, and the message prints them through std::to_string, so a bad watt value
// reads "--watts: expected a number from 0.000000 to 200.000000".
double number(const std::string& what, const std::string& text, double min, double max) {
    auto v = platform::sim::remote::parseNumber(text);
    if (!v || *v < min || *v > max) badEnergyCommand(what + ": expected a number from " + std::to_string(min) + " to " + std::to_string(max));
    return *v;
}

// Accepts only base-10 text that strtoll reads to its end with no error and that lies within the
// inclusive bounds; "12x" fails on the trailing character, and a PID of 100000 fails the 99999
// limit.
long long whole(const std::string& what, const std::string& text, long long min, long long max) {
    char* end = nullptr;
    // strtoll sets errno only when it fails, so it is cleared first; otherwise a stale value would
    // reject good input, and an out-of-range value such as 20 digits would go unnoticed.
    errno = 0;
    const long long v = std::strtoll(text.c_str(), &end, 10);
    // The empty check is needed because strtoll on "" returns 0 with end already at the
    // terminator, which would otherwise pass.
    if (text.empty() || *end != '\0' || errno != 0 || v < min || v > max) {
        badEnergyCommand(what + ": expected a whole number from " + std::to_string(min) + " to " + std::to_string(max));
    }
    return v;
}

// Requires exactly three words, the third being "on" or "off"; anything else, including a missing
// value, gives the command's usage.
bool onOff(const std::vector<std::string>& w, const std::string& form) {
    if (w.size() != 3 || (w[2] != "on" && w[2] != "off")) badEnergyCommand("usage: kelvara-sim " + form);
    return w[2] == "on";
}

// Upper limit on a process's watts, shared by process add and process set.
constexpr double kMaxProcessWatts = 200;

CliEnergyCommand parseProcess(const std::vector<std::string>& w) {
    const std::string form =
        "process list [--json] | process add PATH [--name N] [--watts W] [--cpu PCT] [--app-name N] | "
        "process set PID --watts W --cpu PCT | process kill PID | process spawn N";
    CliEnergyCommand c;
    if (w.size() < 2) badEnergyCommand("usage: kelvara-sim " + form);
    const std::string& sub = w[1];
    if (sub == "list") {
        c.op = "process.list";
        c.output = CliEnergyCommand::Output::processes;
        for (std::size_t i = 2; i < w.size(); ++i) {
            if (w[i] != "--json") badEnergyCommand("usage: kelvara-sim " + form);
            c.json = true;
        }
    } else if (sub == "add") {
        // One check covers both a missing PATH and one not starting with '/'.
        if (w.size() < 3 || w[2].empty() || w[2].front() != '/') badEnergyCommand("process add: the path must be absolute");
        c.op = "process.add";
        c.output = CliEnergyCommand::Output::pid;
        // Defaults of 0.5 W and 2% processor are sent unless an option below replaces them.
        c.args = {{"path", w[2]}, {"watts", 0.5}, {"cpu", 2.0}};
        // Options are read in name-value pairs, so a final option with no value is refused, and a
        // repeated option keeps its last value.
        for (std::size_t i = 3; i < w.size(); i += 2) {
            if (i + 1 >= w.size()) badEnergyCommand("usage: kelvara-sim " + form);
            if (w[i] == "--name") c.args["name"] = w[i + 1];
            else if (w[i] == "--watts") c.args["watts"] = number("--watts", w[i + 1], 0, kMaxProcessWatts);
            else if (w[i] == "--cpu") c.args["cpu"] = number("--cpu", w[i + 1], 0, 6400);
            else if (w[i] == "--app-name") c.args["appName"] = w[i + 1];
            else badEnergyCommand("usage: kelvara-sim " + form);
        }
    } else if (sub == "set") {
        // set takes only the fixed form "process set PID --watts W --cpu PCT", exactly seven words
        // in that order.
        if (w.size() != 7 || w[3] != "--watts" || w[5] != "--cpu") badEnergyCommand("usage: kelvara-sim " + form);
        c.op = "process.set";
        c.args = {{"pid", whole("PID", w[2], 1, 99999)},
                  {"watts", number("--watts", w[4], 0, kMaxProcessWatts)},
                  {"cpu", number("--cpu", w[6], 0, 6400)}};
    } else if (sub == "kill") {
        if (w.size() != 3) badEnergyCommand("usage: kelvara-sim " + form);
        c.op = "process.kill";
        c.args = {{"pid", whole("PID", w[2], 1, 99999)}};
    } else if (sub == "spawn") {
        if (w.size() != 3) badEnergyCommand("usage: kelvara-sim " + form);
        c.op = "process.spawn";
        c.output = CliEnergyCommand::Output::pids;
        // spawn accepts 1 to 5000 processes; 0 is refused.
        c.args = {{"count", whole("N", w[2], 1, 5000)}};
    } else {
        badEnergyCommand("usage: kelvara-sim " + form);
    }
    return c;
}

CliEnergyCommand parseIOReport(const std::vector<std::string>& w) {
    const std::string form =
        "ioreport [--json] | ioreport library present|absent | ioreport drop-symbol NAME | "
        "ioreport freeze on|off | ioreport fail N | ioreport reset CHANNEL";
    CliEnergyCommand c;
    // Only a bare "ioreport" or "ioreport --json" reads the state; --json after any other
    // subcommand falls to usage.
    if (w.size() == 1 || (w.size() == 2 && w[1] == "--json")) {
        c.op = "ioreport.state";
        c.output = CliEnergyCommand::Output::ioreport;
        c.json = w.size() == 2;
        return c;
    }
    const std::string& sub = w[1];
    if (sub == "library") {
        if (w.size() != 3 || (w[2] != "present" && w[2] != "absent")) badEnergyCommand("usage: kelvara-sim " + form);
        c.op = "ioreport.library";
        c.args = {{"present", w[2] == "present"}};
    } else if (sub == "drop-symbol" && w.size() == 3) {
        c.op = "ioreport.dropSymbol";
        c.args = {{"name", w[2]}};
    } else if (sub == "freeze") {
        c.op = "ioreport.freeze";
        c.args = {{"on", onOff(w, form)}};
    } else if (sub == "fail" && w.size() == 3) {
        c.op = "ioreport.fail";
        // A count of 0 is allowed here, unlike spawn.
        c.args = {{"count", whole("N", w[2], 0, 1000)}};
    } else if (sub == "reset" && w.size() == 3) {
        c.op = "ioreport.reset";
        c.args = {{"channel", w[2]}};
    } else {
        badEnergyCommand("usage: kelvara-sim " + form);
    }
    return c;
}

CliEnergyCommand parseDisplay(const std::vector<std::string>& w) {
    const std::string form = "display list [--json] | display add ID [--builtin] [--main] | display remove ID | "
                             "display topology-error on|off";
    CliEnergyCommand c;
    if (w.size() < 2) badEnergyCommand("usage: kelvara-sim " + form);
    const std::string& sub = w[1];
    if (sub == "list") {
        c.op = "display.list";
        c.output = CliEnergyCommand::Output::displays;
        // list accepts --json any number of times; any other word is refused.
        for (std::size_t i = 2; i < w.size(); ++i) {
            if (w[i] != "--json") badEnergyCommand("usage: kelvara-sim " + form);
            c.json = true;
        }
    } else if (sub == "add" && w.size() >= 3) {
        c.op = "display.add";
        // The ID must be from 1 to 4294967295, the largest 32-bit unsigned value; both flags start
        // false and each may appear more than once.
        c.args = {{"display", whole("ID", w[2], 1, 4294967295LL)}, {"builtIn", false}, {"main", false}};
        for (std::size_t i = 3; i < w.size(); ++i) {
            if (w[i] == "--builtin") c.args["builtIn"] = true;
            else if (w[i] == "--main") c.args["main"] = true;
            else badEnergyCommand("usage: kelvara-sim " + form);
        }
    } else if (sub == "remove" && w.size() == 3) {
        c.op = "display.remove";
        c.args = {{"display", whole("ID", w[2], 1, 4294967295LL)}};
    } else if (sub == "topology-error") {
        c.op = "display.topologyError";
        c.args = {{"on", onOff(w, form)}};
    } else {
        badEnergyCommand("usage: kelvara-sim " + form);
    }
    return c;
}

}  // namespace

bool CliEnergyCommand::handles(const std::string& command) {
    return command == "process" || command == "ioreport" || command == "display";
}

// Dispatches on the first word; error may be null, in which case the message is dropped and only
// nullopt shows the failure.
std::optional<CliEnergyCommand> CliEnergyCommand::parse(const std::vector<std::string>& words, std::string* error) {
    try {
        if (words.empty()) badEnergyCommand("missing command");
        if (words[0] == "process") return parseProcess(words);
        if (words[0] == "ioreport") return parseIOReport(words);
        if (words[0] == "display") return parseDisplay(words);
        badEnergyCommand("unknown command: " + words[0]);
    } catch (const BadEnergyCommand& e) {
        if (error) *error = e.message;
    }
    // Reached only after a caught throw, since every branch in the try either returns a command or
    // throws.
    return std::nullopt;
}

const char* CliEnergyCommand::usage() {
    return "  process list [--json]      the simulated processes with their power and processor share\n"
           "  process add PATH [--name N] [--watts W] [--cpu PCT] [--app-name N]\n"
           "                             start a process (prints its pid); inside an .app with\n"
           "                             --app-name it also runs as that application\n"
           "  process set PID --watts W --cpu PCT   change a process's draw\n"
           "  process kill PID           end it\n"
           "  process spawn N            N small filler processes\n"
           "  ioreport [--json]          the IOReport library, its switches and energy counters\n"
           "  ioreport library present|absent | drop-symbol NAME | freeze on|off | fail N\n"
           "  ioreport reset CHANNEL     wind a counter back to zero\n"
           "  display list [--json]      the active displays\n"
           "  display add ID [--builtin] [--main] | display remove ID\n"
           "  display topology-error on|off   make reading the display list fail\n";
}

}  // namespace kelvara::sim
