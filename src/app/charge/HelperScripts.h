#pragma once
// The shell scripts that install and remove the administrator deployment of
// the helper, and the command line handed to the administrator prompt. File
// operations use host paths (the Mac's /Library as this system maps it);
// the launch-daemon property list keeps the Mac paths, which launchd maps
// itself. Every label and path enters a script as a quoted variable.
#include <string>

namespace kelvara::app {

struct HelperDeployment {
    std::string label;
    std::string source;          // host path of the executable inside the bundle
    std::string sourceSha256;    // of the signed bytes checked before the install
    std::string toolsFolder;     // host path of /Library/PrivilegedHelperTools
    std::string destination;     // host path of the deployed executable
    std::string plistPath;       // host path of /Library/LaunchDaemons/<label>.plist
    std::string macDestination;  // the deployed executable's Mac path, for the property list
    std::string outLog;          // host paths of the two log files
    std::string errorLog;
};

struct HelperScripts {
    static constexpr const char* kOutLog = "/Library/Logs/KelvaraHelper.log";
    static constexpr const char* kErrorLog = "/Library/Logs/KelvaraHelper.error.log";

    // 'text' for the shell, whatever it holds.
    static std::string shellQuoted(const std::string& text);
    // The inside of an AppleScript string literal.
    static std::string appleScriptEscaped(const std::string& text);

    // The property list with LABEL_PLACEHOLDER and DST_PLACEHOLDER.
    static std::string plistTemplate();
    // The template filled in: what the install writes.
    static std::string launchDaemonPlist(const std::string& label, const std::string& program);

    static std::string installScript(const HelperDeployment& deployment);
    // Keeps going on errors, but fails when the property list or the
    // executable is still there at the end.
    static std::string uninstallScript(const HelperDeployment& deployment);

    // What runs as root: the script is copied where the user cannot reach
    // it, and runs only if the copy's digest is the one written, so a
    // script rewritten meanwhile never runs as root.
    static std::string privilegedCommand(const std::string& scriptPath, const std::string& scriptSha256);
    // osascript's -e argument for a command.
    static std::string adminAppleScript(const std::string& command);
};

}  // namespace kelvara::app
