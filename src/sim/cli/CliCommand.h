#pragma once
// kelvara-sim's command line, parsed and checked before anything is asked of
// the daemon, so bad arguments change nothing.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace kelvara::sim {

struct CliCommand {
    enum class Kind { Help, Status, Watch, Adapter, Level, Temperature, Load, Sleep, Wake, Lid, Speed, SmcRead,
                      SmcWrite, Sudo, Sign, Chown, Launchd, Approval, Approve, AdminPrompt, Notices, Native,
                      NativeLimit, NativeOptimised, Port, Idle, Assertions, AssertionDrop, Opened, AppLaunch, AppQuit,
                      Pasteboard, ShortcutsList, ShortcutsRun, ShortcutsSay, Energy, LoginItems, LoginItemsApproval,
                      LoginItemsRefuse, TimeZone, ClockSet, ClockShift };

    Kind kind = Kind::Help;
    std::optional<std::filesystem::path> root;
    bool json = false;                    // status, watch, launchd, notices, native, port list, assertions,
                                          // opened, pasteboard
    bool flag = false;                    // approval required, admin-prompt approve, adapter in, lid close,
                                          // sign --developer-id, native on, sleep --force
    std::optional<double> value;          // watts, level, temperature, load, speed, native limit, port charger,
                                          // idle seconds
    std::uint32_t assertion = 0;          // assertions drop
    std::string key;                      // smc
    std::vector<std::uint8_t> bytes;      // smc write
    std::vector<std::string> sudoArgs;    // sudo; chown: OWNER[:GROUP] PATH...
    std::string path;                     // sign: the executable; app launch --path
    std::string identifier;               // sign; approve: the label; app launch|quit: the bundle identifier
    std::optional<std::string> name;      // app launch --name
    std::string action;                   // shortcuts run: the action's type; shortcuts say: the phrase
    std::vector<std::pair<std::string, std::string>> parameters;  // shortcuts run NAME=VALUE
    std::string team;                     // sign
    int portNumber = 0;                   // port N
    std::string attach;                   // port N: empty, charger, usb2, usb3, tb, display; "" lists
    std::optional<std::uint16_t> vendor;  // port N device
    std::optional<std::uint16_t> product; // port N device
    std::optional<std::int64_t> supplyMW; // port N device
    std::optional<double> displayWatts;   // load --display
    std::optional<double> usbWatts;       // load --usb
    std::vector<std::string> energyWords; // process, ioreport, display: the command and its words
    std::string clockText;                // timezone NAME; clock set YYYY-MM-DDTHH:MM

    // nullopt with a message for a person on bad arguments.
    static std::optional<CliCommand> parse(const std::vector<std::string>& args, std::string* error);
    static std::string usage();
};

}  // namespace kelvara::sim
