/*
 * Turns kelvara-sim's command-line words into a CliCommand, checking every count, range and format
 * before anything reaches the simulator. parse reads the leading --root options, picks the command
 * word and fills only the fields that command uses. Helpers handle number ranges, SMC keys and
 * identifiers, plus the port, app, shortcuts and clock subcommands. Any mistake is thrown as
 * BadArguments by bad and caught once at the end of parse, which turns it into the error text and
 * nullopt. sudo parses its inner command recursively, so a bad inner command fails before anything
 * runs.
 */
#include "sim/cli/CliCommand.h"

#include <cerrno>
#include <cstdlib>

#include "base/Format.h"
#include "sim/MachineClock.h"
#include "platform/sim/RemoteProtocol.h"
#include "platform/sim/RemoteWire.h"
#include "sim/cli/CliEnergyCommand.h"

namespace kelvara::sim {

namespace remote = platform::sim::remote;

namespace {

// Carries one usage or validation message from any depth of parsing out to parse's single catch.
struct BadArguments {
    std::string message;
};

// Never returns, so validation branches can call it instead of returning an error themselves.
[[noreturn]] void bad(const std::string& message) { throw BadArguments{message}; }

// Parses with the remote protocol's number reader and refuses anything outside range; e.g. with a
// range of 0 to 100, "level 150" reports: level: expected a number from 0 to 100 %, got "150".
double numberIn(const std::string& what, const std::string& text, const remote::Range& range, const char* unit) {
    auto v = remote::parseNumber(text);
    if (!v || !range.contains(*v)) {
        bad(format("%s: expected a number from %g to %g%s, got \"%s\"", what.c_str(), range.min, range.max, unit,
                   text.c_str()));
    }
    return *v;
}

// Checks the exact number of words after the command; form is the usage text shown on a mismatch.
void expectCount(const std::vector<std::string>& words, std::size_t count, const std::string& form) {
    if (words.size() != count) bad("usage: kelvara-sim " + form);
}

// A key is exactly four printable ASCII characters from space to tilde, so a key ending in a
// space, such as "BC0 ", is accepted.
std::string smcKey(const std::string& text) {
    if (text.size() != 4) bad("smc: a key has exactly four characters, got \"" + text + "\"");
    for (char c : text) {
        if (c < 0x20 || c > 0x7e) bad("smc: a key is printable ASCII");
    }
    return text;
}

// strtoul with base 0 accepts 0x hexadecimal, leading-zero octal and decimal: "0x0010" gives 16
// and "010" gives 8. A leading minus is refused outright because strtoul accepts it and negates
// the value. A non-empty remainder, an overflow reported through errno, and anything above 0xFFFF
// are all refused the same way.
std::uint16_t identifier(const std::string& option, const std::string& text) {
    char* end = nullptr;
    errno = 0;
    unsigned long v = std::strtoul(text.c_str(), &end, 0);
    if (text.empty() || text[0] == '-' || *end != '\0' || errno != 0 || v > 0xFFFF) {
        bad(option + ": expected an identifier from 0x0000 to 0xFFFF, got \"" + text + "\"");
    }
    return static_cast<std::uint16_t>(v);
}

// Handles port list [--json], and for port N either empty, charger W, or device KIND followed by
// option pairs; the caller has already set kind to Port.
void parsePort(const std::vector<std::string>& words, CliCommand& c) {
    const std::string form =
        "usage: kelvara-sim port list [--json] | port N charger W | "
        "port N device usb2|usb3|tb|display [--vendor 0xVVVV] [--product 0xPPPP] [--supply MW] | port N empty";
    if (words.empty()) bad(form);
    if (words[0] == "list") {
        for (std::size_t w = 1; w < words.size(); ++w) {
            if (words[w] != "--json") bad(form);
            c.json = true;
        }
        return;
    }
    char* end = nullptr;
    long n = std::strtol(words[0].c_str(), &end, 10);
    // An empty word parses as 0 with end at its terminator, so n < 1 is what refuses it; "3a"
    // fails the *end check.
    if (*end != '\0' || n < 1 || n > 99 || words.size() < 2) bad(form);
    c.portNumber = static_cast<int>(n);
    // attach first holds the subcommand word, and for a device it is replaced below by the device
    // kind.
    c.attach = words[1];
    if (c.attach == "empty") {
        if (words.size() != 2) bad(form);
    } else if (c.attach == "charger") {
        if (words.size() != 3) bad(form);
        c.value = numberIn("charger", words[2], remote::kAdapterWattsRange, " W");
    } else if (c.attach == "device") {
        if (words.size() < 3 || (words[2] != "usb2" && words[2] != "usb3" && words[2] != "tb" && words[2] != "display")) {
            bad(form);
        }
        c.attach = words[2];
        // Options come in flag-value pairs starting at the fourth word; a trailing flag without a
        // value is refused, and a repeated flag overwrites the earlier value.
        for (std::size_t w = 3; w < words.size(); w += 2) {
            if (w + 1 >= words.size()) bad(form);
            if (words[w] == "--vendor") {
                c.vendor = identifier("--vendor", words[w + 1]);
            } else if (words[w] == "--product") {
                c.product = identifier("--product", words[w + 1]);
            } else if (words[w] == "--supply") {
                // The supply is range-checked as a double and then truncated toward zero, e.g.
                // 1500.9 becomes 1500 mW.
                c.supplyMW = static_cast<std::int64_t>(numberIn("--supply", words[w + 1], remote::kPortSupplyRange, " mW"));
            } else {
                bad(form);
            }
        }
    } else {
        bad(form);
    }
}

// Unlike parsePort, this sets kind itself; a bundle ID may not begin with "--", so a flag is never
// taken for it.
void parseApp(const std::vector<std::string>& words, CliCommand& c) {
    const std::string form =
        "usage: kelvara-sim app launch BUNDLE-ID [--name N] [--path /Applications/X.app] | app quit BUNDLE-ID";
    if (words.size() < 2 || (words[0] != "launch" && words[0] != "quit") || words[1].empty() ||
        words[1].rfind("--", 0) == 0) {
        bad(form);
    }
    c.kind = words[0] == "launch" ? CliCommand::Kind::AppLaunch : CliCommand::Kind::AppQuit;
    c.identifier = words[1];
    // quit takes no options.
    if (c.kind == CliCommand::Kind::AppQuit && words.size() != 2) bad(form);
    for (std::size_t w = 2; w < words.size(); w += 2) {
        // Every option needs a non-empty value, which also makes words[w + 1][0] below safe to
        // read.
        if (w + 1 >= words.size() || words[w + 1].empty()) bad(form);
        if (words[w] == "--name") {
            c.name = words[w + 1];
        } else if (words[w] == "--path") {
            if (words[w + 1][0] != '/') bad("app launch: --path is an absolute Mac path, e.g. /Applications/X.app");
            c.path = words[w + 1];
        } else {
            bad(form);
        }
    }
}

void parseShortcuts(const std::vector<std::string>& words, CliCommand& c) {
    const std::string form =
        "usage: kelvara-sim shortcuts list [--json] | shortcuts run TYPE [NAME=VALUE] | shortcuts say \"PHRASE\"";
    if (words.empty()) bad(form);
    if (words[0] == "list") {
        c.kind = CliCommand::Kind::ShortcutsList;
        for (std::size_t w = 1; w < words.size(); ++w) {
            if (words[w] != "--json") bad(form);
            c.json = true;
        }
    } else if (words[0] == "run") {
        c.kind = CliCommand::Kind::ShortcutsRun;
        // run takes a TYPE and at most one parameter.
        if (words.size() < 2 || words.size() > 3 || words[1].empty()) bad(form);
        c.action = words[1];
        // Splits at the first '=', so "a=b=c" names a with the value b=c; an empty value such as
        // "limit=" is allowed.
        if (words.size() == 3) {
            auto eq = words[2].find('=');
            if (eq == std::string::npos || eq == 0) bad("shortcuts run: a parameter is NAME=VALUE, e.g. limit=70");
            c.parameters.emplace_back(words[2].substr(0, eq), words[2].substr(eq + 1));
        }
    } else if (words[0] == "say") {
        c.kind = CliCommand::Kind::ShortcutsSay;
        // The phrase must arrive as a single word, so a phrase of several words has to be quoted
        // for the shell.
        if (words.size() != 2 || words[1].empty()) bad(form);
        c.action = words[1];
    } else {
        bad(form);
    }
}

void parseClock(const std::vector<std::string>& words, CliCommand& c) {
    const std::string form = "usage: kelvara-sim clock set YYYY-MM-DDTHH:MM[:SS] | clock shift +DURATION|-DURATION";
    // Both forms take exactly one argument: set keeps the text for the simulator, and shift stores
    // the parsed duration's count in value.
    if (words.size() != 2) bad(form);
    if (words[0] == "set") {
        if (!MachineClock::isLocalDateTime(words[1])) bad("clock set: a wall time such as 2025-03-30T01:58, got \"" + words[1] + "\"");
        c.kind = CliCommand::Kind::ClockSet;
        c.clockText = words[1];
    } else if (words[0] == "shift") {
        auto by = MachineClock::parseShift(words[1]);
        if (!by) bad("clock shift: a signed duration such as +3h, -90m or +1d12h, got \"" + words[1] + "\"");
        c.kind = CliCommand::Kind::ClockShift;
        c.value = by->count();
    } else {
        bad(form);
    }
}

}  // namespace

// Appends the text CliEnergyCommand::usage gives, so help lists every command in one block.
std::string CliCommand::usage() {
    return "usage: kelvara-sim [--root DIR] COMMAND\n"
           "  status [--json]            the machine's state\n"
           "  watch [--json]             the state once a second until interrupted\n"
           "  adapter in [--watts N]     connect the power adapter\n"
           "  adapter out                disconnect it\n"
           "  level N                    battery level in percent\n"
           "  temperature N              battery temperature in C\n"
           "  load N [--display W] [--usb W]\n"
           "                             system load in W, and how much of it the display and\n"
           "                             USB take (the system-on-chip takes most of the rest)\n"
           "  sleep [--force] | wake     idle sleep (refused while an assertion holds the\n"
           "                             system awake; --force sleeps anyway) and wake\n"
           "  idle N                     the user is idle for N s (display, then idle sleep)\n"
           "  assertions [--json]        the power assertions held, by process\n"
           "  assertions drop ID         take an assertion back as the system would\n"
           "  lid open|close             the lid\n"
           "  speed N                    simulated seconds per second\n"
           "  smc read KEY               a key's type and bytes\n"
           "  smc write KEY HEXBYTES     write a key (needs sudo)\n"
           "  sudo COMMAND...            run a command with the privileged channel\n"
           "  sign PATH --identifier ID  record a self-signed code signature for an executable\n"
           "  sudo sign PATH --identifier ID --team TEAM [--developer-id]\n"
           "                             sign it for a team (only the administrator can)\n"
           "  sudo chown OWNER[:GROUP] PATH...  record a file's owner (as launchd sees it)\n"
           "  launchd [--json]           the launch daemons and their state\n"
           "  approval required|automatic  whether a registered daemon waits for the user's approval\n"
           "  approve LABEL              the user allows a registered daemon under Login Items\n"
           "  admin-prompt approve|cancel  how the user answers osascript's administrator prompt\n"
           "  notices [--json]           the user notifications posted, in order\n"
           "  pasteboard [--json]        the plain text on the pasteboard\n"
           "  native [--json]            the native charge limit and optimised charging\n"
           "  native limit N|off         set the native limit as System Settings does\n"
           "                             (20 to 100; below 80 only another tool could)\n"
           "  native optimised on|off    switch optimised battery charging\n"
           "  port list [--json]         the USB-C and MagSafe ports and what is plugged in\n"
           "  port N charger W           a USB-PD charger of W watts on port N\n"
           "  port N device usb2|usb3|tb|display [--vendor 0xVVVV] [--product 0xPPPP] [--supply MW]\n"
           "                             a device on port N, powered with MW milliwatts\n"
           "  port N empty               unplug port N\n"
           "  opened [--json]            the addresses the applications asked to open\n"
           "  login-items [--json]       login items and loaded launch agents (nothing starts at login)\n"
           "  login-items approval on|off  registrations await the user's approval\n"
           "  login-items refuse on|off  the system refuses to register or remove login items\n"
           "  app launch BUNDLE-ID [--name N] [--path /Applications/X.app]\n"
           "                             start an application (listed by status)\n"
           "  app quit BUNDLE-ID         quit it\n"
           "  shortcuts list [--json]    the actions and spoken shortcuts the application offers\n"
           "  shortcuts run TYPE [NAME=VALUE]\n"
           "                             run an action as Shortcuts would (asks for a missing limit)\n"
           "  shortcuts say \"PHRASE\"     run the spoken shortcut with that phrase\n"
           "  timezone NAME              the Mac's time zone (IANA, e.g. Europe/Berlin)\n"
           "  clock set YYYY-MM-DDTHH:MM set the Mac's wall clock, in its time zone\n"
           "  clock shift +3h|-90m|+1d   move the Mac's wall clock (s, m, h, d)\n" +
           std::string(CliEnergyCommand::usage());
}

// Returns the command, or nullopt after writing the message of the first problem found to *error
// when error is non-null.
std::optional<CliCommand> CliCommand::parse(const std::vector<std::string>& args, std::string* error) {
    CliCommand c;
    try {
        std::size_t i = 0;
        // Only --root and --help may come before the command word; --help returns a default
        // CliCommand at once, ignoring everything after it.
        while (i < args.size() && args[i].rfind("--", 0) == 0) {
            if (args[i] == "--help") return c;
            if (args[i] != "--root") bad("unknown option: " + args[i]);
            // A later --root overrides an earlier one.
            if (i + 1 >= args.size() || args[i + 1].empty()) bad("--root needs a folder");
            c.root = args[i + 1];
            i += 2;
        }
        // "kelvara-sim --root DIR" with nothing after it lands here.
        if (i >= args.size()) bad("missing command");
        const std::string command = args[i];
        // words holds everything after the command word, and each branch checks its own count.
        std::vector<std::string> words(args.begin() + static_cast<std::ptrdiff_t>(i) + 1, args.end());

        if (command == "help" || command == "-h") {
            c.kind = Kind::Help;
        } else if (command == "status" || command == "watch") {
            c.kind = command == "status" ? Kind::Status : Kind::Watch;
            for (const auto& w : words) {
                if (w != "--json") bad("usage: kelvara-sim " + command + " [--json]");
                c.json = true;
            }
        } else if (command == "adapter") {
            c.kind = Kind::Adapter;
            if (words.empty() || (words[0] != "in" && words[0] != "out")) bad("usage: kelvara-sim adapter in [--watts N] | out");
            c.flag = words[0] == "in";
            // --watts is accepted only with in and only as the full three-word form; "out --watts
            // 60" fails the size check below.
            if (c.flag && words.size() == 3 && words[1] == "--watts") {
                c.value = numberIn("--watts", words[2], remote::kAdapterWattsRange, " W");
            } else if (words.size() != 1) {
                bad("usage: kelvara-sim adapter in [--watts N] | out");
            }
        } else if (command == "level") {
            c.kind = Kind::Level;
            expectCount(words, 1, "level N");
            c.value = numberIn("level", words[0], remote::kLevelRange, " %");
        } else if (command == "temperature") {
            c.kind = Kind::Temperature;
            expectCount(words, 1, "temperature N");
            c.value = numberIn("temperature", words[0], remote::kTemperatureRange, " C");
        } else if (command == "load") {
            c.kind = Kind::Load;
            const std::string form = "load N [--display W] [--usb W]";
            // load takes a value plus flag-value pairs, so its word count is always odd; e.g.
            // "load 12 --display 3" is three words.
            if (words.empty() || words.size() % 2 == 0) bad("usage: kelvara-sim " + form);
            c.value = numberIn("load", words[0], remote::kLoadRange, " W");
            for (std::size_t w = 1; w + 1 < words.size(); w += 2) {
                if (words[w] == "--display") c.displayWatts = numberIn("--display", words[w + 1], remote::kLoadRange, " W");
                else if (words[w] == "--usb") c.usbWatts = numberIn("--usb", words[w + 1], remote::kLoadRange, " W");
                else bad("usage: kelvara-sim " + form);
            }
        } else if (command == "speed") {
            c.kind = Kind::Speed;
            expectCount(words, 1, "speed N");
            c.value = numberIn("speed", words[0], remote::kSpeedRange, "");
        } else if (command == "sleep" && words.size() == 1 && words[0] == "--force") {
            c.kind = Kind::Sleep;
            c.flag = true;
        } else if (command == "sleep" || command == "wake") {
            c.kind = command == "sleep" ? Kind::Sleep : Kind::Wake;
            expectCount(words, 0, command == "sleep" ? "sleep [--force]" : command);
        } else if (command == "idle") {
            c.kind = Kind::Idle;
            expectCount(words, 1, "idle N");
            c.value = numberIn("idle", words[0], remote::kIdleRange, " s");
        } else if (command == "assertions") {
            const std::string form = "assertions [--json] | assertions drop ID";
            if (!words.empty() && words[0] == "drop") {
                c.kind = Kind::AssertionDrop;
                expectCount(words, 2, form);
                auto id = remote::parseNumber(words[1]);
                // IDs start at 1; the bounds are tested before the cast, so the cast back to
                // uint32_t only meets in-range values and refuses any value it would change.
                if (!id || *id < 1 || *id > UINT32_MAX || *id != static_cast<std::uint32_t>(*id)) {
                    bad("assertions drop: ID is an assertion's number as `kelvara-sim assertions` shows it");
                }
                c.assertion = static_cast<std::uint32_t>(*id);
            } else {
                c.kind = Kind::Assertions;
                for (const auto& w : words) {
                    if (w != "--json") bad("usage: kelvara-sim " + form);
                    c.json = true;
                }
            }
        } else if (command == "lid") {
            c.kind = Kind::Lid;
            if (words.size() != 1 || (words[0] != "open" && words[0] != "close")) bad("usage: kelvara-sim lid open|close");
            // flag is true for close and false for open.
            c.flag = words[0] == "close";
        } else if (command == "smc") {
            if (!words.empty() && words[0] == "read") {
                c.kind = Kind::SmcRead;
                expectCount(words, 2, "smc read KEY");
                c.key = smcKey(words[1]);
            } else if (!words.empty() && words[0] == "write") {
                c.kind = Kind::SmcWrite;
                expectCount(words, 3, "smc write KEY HEXBYTES");
                c.key = smcKey(words[1]);
                auto bytes = platform::sim::RemoteWire::fromHex(words[2]);
                // A failed hex decode, an empty result and more than 32 bytes give the same
                // message; the upper bound equals smc::kPayloadSize.
                if (!bytes || bytes->empty() || bytes->size() > 32) {
                    bad("smc write: HEXBYTES is 1 to 32 bytes as hexadecimal digits, e.g. 02 or 0a00, got \"" +
                        words[2] + "\"");
                }
                c.bytes = std::move(*bytes);
            } else {
                bad("usage: kelvara-sim smc read KEY | smc write KEY HEXBYTES");
            }
        } else if (command == "sudo") {
            c.kind = Kind::Sudo;
            if (words.empty()) bad("usage: kelvara-sim sudo COMMAND...");
            // Checked here too, so a mistake is reported before anything starts.
            std::string nested;
            // Recursing on the inner words runs the same checks, and any inner error message is
            // passed on unchanged.
            auto inner = parse(words, &nested);
            if (!inner) bad(nested);
            // The inner command may not carry its own --root, and watch, sudo, help, launchd,
            // notices, native and pasteboard are refused under sudo.
            if (inner->root || inner->kind == Kind::Watch || inner->kind == Kind::Sudo || inner->kind == Kind::Help ||
                inner->kind == Kind::Launchd || inner->kind == Kind::Notices || inner->kind == Kind::Native || inner->kind == Kind::NativeLimit ||
                inner->kind == Kind::NativeOptimised || inner->kind == Kind::Pasteboard) {
                bad("sudo runs one of: status, adapter, level, temperature, load, sleep, wake, lid, speed, smc, sign, "
                    "chown");
            }
            // Only the raw inner words are kept; the parsed inner CliCommand is thrown away.
            c.sudoArgs = std::move(words);
        } else if (command == "approval") {
            c.kind = Kind::Approval;
            if (words.size() != 1 || (words[0] != "required" && words[0] != "automatic")) {
                bad("usage: kelvara-sim approval required|automatic");
            }
            c.flag = words[0] == "required";
        } else if (command == "admin-prompt") {
            c.kind = Kind::AdminPrompt;
            if (words.size() != 1 || (words[0] != "approve" && words[0] != "cancel")) {
                bad("usage: kelvara-sim admin-prompt approve|cancel");
            }
            c.flag = words[0] == "approve";
        } else if (command == "approve") {
            c.kind = Kind::Approve;
            expectCount(words, 1, "approve LABEL");
            c.identifier = words[0];
        } else if (command == "chown") {
            c.kind = Kind::Chown;
            // Only the count is checked here, and OWNER[:GROUP] and the paths are passed on
            // unparsed in sudoArgs.
            if (words.size() < 2) bad("usage: kelvara-sim sudo chown OWNER[:GROUP] PATH...");
            c.sudoArgs = std::move(words);
        } else if (command == "sign") {
            c.kind = Kind::Sign;
            const std::string form = "usage: kelvara-sim [sudo] sign PATH --identifier ID [--team TEAM [--developer-id]]";
            // Words may come in any order: one positional PATH, --identifier and --team each with
            // a value, and the bare --developer-id flag; a second PATH or any other word starting
            // with -- is refused.
            for (std::size_t w = 0; w < words.size(); ++w) {
                if (words[w] == "--developer-id") {
                    c.flag = true;
                } else if (words[w] == "--identifier" || words[w] == "--team") {
                    if (w + 1 >= words.size() || words[w + 1].empty()) bad(form);
                    (words[w] == "--team" ? c.team : c.identifier) = words[w + 1];
                    ++w;
                } else if (words[w].rfind("--", 0) == 0 || !c.path.empty()) {
                    bad(form);
                } else {
                    c.path = words[w];
                }
            }
            // --developer-id needs --team, so "sign /x --identifier a --developer-id" is refused.
            if (c.path.empty() || c.identifier.empty() || (c.flag && c.team.empty())) bad(form);
        } else if (command == "native" && !words.empty() && words[0] == "limit") {
            c.kind = Kind::NativeLimit;
            expectCount(words, 2, "native limit N|off");
            // For off, value stays unset.
            if (words[1] != "off") {
                c.value = numberIn("native limit", words[1], remote::kNativeLimitRange, " %");
                // numberIn accepts fractions, and this refuses any value that has one, such as
                // 80.5.
                if (*c.value != static_cast<int>(*c.value)) bad("native limit: a whole number of percent");
            }
        } else if (command == "native" && !words.empty() && words[0] == "optimised") {
            c.kind = Kind::NativeOptimised;
            if (words.size() != 2 || (words[1] != "on" && words[1] != "off")) {
                bad("usage: kelvara-sim native optimised on|off");
            }
            c.flag = words[1] == "on";
        } else if (command == "launchd" || command == "notices" || command == "native") {
            c.kind = command == "launchd" ? Kind::Launchd : command == "notices" ? Kind::Notices : Kind::Native;
            for (const auto& w : words) {
                if (w != "--json") bad("usage: kelvara-sim " + command + " [--json]");
                c.json = true;
            }
        } else if (command == "login-items" && !words.empty() && (words[0] == "approval" || words[0] == "refuse")) {
            c.kind = words[0] == "approval" ? Kind::LoginItemsApproval : Kind::LoginItemsRefuse;
            if (words.size() != 2 || (words[1] != "on" && words[1] != "off")) {
                bad("usage: kelvara-sim login-items " + words[0] + " on|off");
            }
            c.flag = words[1] == "on";
        } else if (command == "login-items") {
            c.kind = Kind::LoginItems;
            for (const auto& w : words) {
                if (w != "--json") bad("usage: kelvara-sim login-items [--json]");
                c.json = true;
            }
        } else if (command == "pasteboard") {
            c.kind = Kind::Pasteboard;
            for (const auto& w : words) {
                if (w != "--json") bad("usage: kelvara-sim pasteboard [--json]");
                c.json = true;
            }
        } else if (command == "port") {
            c.kind = Kind::Port;
            parsePort(words, c);
        } else if (command == "opened") {
            c.kind = Kind::Opened;
            for (const auto& w : words) {
                if (w != "--json") bad("usage: kelvara-sim opened [--json]");
                c.json = true;
            }
        } else if (command == "app") {
            parseApp(words, c);
        } else if (command == "shortcuts") {
            parseShortcuts(words, c);
        } else if (CliEnergyCommand::handles(command)) {
            c.kind = Kind::Energy;
            c.energyWords = {command};
            c.energyWords.insert(c.energyWords.end(), words.begin(), words.end());
            std::string why;
            if (!CliEnergyCommand::parse(c.energyWords, &why)) bad(why);
        } else if (command == "timezone") {
            c.kind = Kind::TimeZone;
            // Only the word count is checked; the zone name goes unchecked to the simulator.
            expectCount(words, 1, "timezone NAME   (an IANA zone, e.g. Europe/Berlin)");
            c.clockText = words[0];
        } else if (command == "clock") {
            parseClock(words, c);
        } else {
            bad("unknown command: " + command);
        }
    } catch (const BadArguments& e) {
        // error may be null when the caller needs only success or failure.
        if (error) *error = e.message;
        return std::nullopt;
    }
    return c;
}

}  // namespace kelvara::sim
