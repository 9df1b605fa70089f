/*
 * Builds the text the administrator route runs: install and uninstall scripts for the launch
 * daemon, the root wrapper that checks them, and the AppleScript that asks for privileges. Every
 * interpolated value goes through single-quote shell quoting, and the plist template's two
 * placeholders are filled either in C++ or by sed in the script.
 */
#include "app/charge/HelperScripts.h"

namespace kelvara::app {

namespace {

// The digest as the script sees it: a Mac has shasum, and so has this one.
const char* kDigestOf = "shasum -a 256 < \"$1\" | cut -c1-64";

// Searching resumes after the inserted text, so a replacement that contains the searched text, as
// the quote escape does, is not replaced again.
std::string replaceAll(std::string text, const std::string& from, const std::string& to) {
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
    return text;
}

}  // namespace

// Each embedded quote closes the quoting, adds an escaped quote and reopens it: it's becomes
// 'it'\''s'.
std::string HelperScripts::shellQuoted(const std::string& text) {
    return "'" + replaceAll(text, "'", "'\\''") + "'";
}

// Prefixes backslashes and double quotes so the command fits inside an AppleScript string literal.
std::string HelperScripts::appleScriptEscaped(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\\' || c == '"') out += '\\';
        out += c;
    }
    return out;
}

// Both placeholders are filled either by launchDaemonPlist here or by sed inside the install
// script; the log paths are inlined.
std::string HelperScripts::plistTemplate() {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
           "<plist version=\"1.0\">\n"
           "<dict>\n"
           "    <key>Label</key>\n"
           "    <string>LABEL_PLACEHOLDER</string>\n"
           "    <key>Program</key>\n"
           "    <string>DST_PLACEHOLDER</string>\n"
           "    <key>MachServices</key>\n"
           "    <dict>\n"
           "        <key>LABEL_PLACEHOLDER</key>\n"
           "        <true/>\n"
           "    </dict>\n"
           "    <key>StandardOutPath</key>\n"
           "    <string>" + std::string(kOutLog) + "</string>\n"
           "    <key>StandardErrorPath</key>\n"
           "    <string>" + std::string(kErrorLog) + "</string>\n"
           "</dict>\n"
           "</plist>\n";
}

std::string HelperScripts::launchDaemonPlist(const std::string& label, const std::string& program) {
    return replaceAll(replaceAll(plistTemplate(), "LABEL_PLACEHOLDER", label), "DST_PLACEHOLDER", program);
}

// With set -e the first failing command, such as a failed copy or bootstrap, ends the script with
// a nonzero status, while boot-outs may fail. The plist goes through a quoted heredoc, so the
// shell expands nothing in the template before sed fills in the placeholders; a failed bootstrap
// is retried once after another boot-out.
std::string HelperScripts::installScript(const HelperDeployment& d) {
    return "#!/bin/bash\n"
           "set -e\n"
           "LABEL=" + shellQuoted(d.label) + "\n"
           "SRC=" + shellQuoted(d.source) + "\n"
           "DIGEST=" + shellQuoted(d.sourceSha256) + "\n"
           "TOOLS=" + shellQuoted(d.toolsFolder) + "\n"
           "DST=" + shellQuoted(d.destination) + "\n"
           "MAC_DST=" + shellQuoted(d.macDestination) + "\n"
           "PLIST=" + shellQuoted(d.plistPath) + "\n"
           "digest() { " + kDigestOf + "; }\n"
           "mkdir -p \"$TOOLS\" \"$(dirname \"$PLIST\")\"\n"
           "launchctl bootout \"system/$LABEL\" 2>/dev/null || true\n"
           // The copy is what runs as root: it must be the signed bytes.
           "cp -f \"$SRC\" \"$DST.new\"\n"
           "if [ \"$(digest \"$DST.new\")\" != \"$DIGEST\" ]; then\n"
           "  rm -f \"$DST.new\"\n"
           "  echo \"Helper 可执行文件已被改动，未安装\" >&2\n"
           "  exit 1\n"
           "fi\n"
           "mv -f \"$DST.new\" \"$DST\"\n"
           // The mode first: a change after the chown would end root's ownership here.
           "chmod 755 \"$DST\"\n"
           "chown root:wheel \"$DST\"\n"
           "cat > \"$PLIST\" <<'PLIST_TEMPLATE'\n" + plistTemplate() + "PLIST_TEMPLATE\n"
           "sed -i.tmp -e \"s|LABEL_PLACEHOLDER|$LABEL|g\" -e \"s|DST_PLACEHOLDER|$MAC_DST|g\" \"$PLIST\"\n"
           "rm -f \"$PLIST.tmp\"\n"
           "chmod 644 \"$PLIST\"\n"
           "chown root:wheel \"$PLIST\"\n"
           // A job still loaded under the label (the boot-out above may have
           // answered before it was gone) is booted out once more.
           "if ! launchctl bootstrap system \"$PLIST\" 2>/dev/null; then\n"
           "  launchctl bootout \"system/$LABEL\" 2>/dev/null || true\n"
           "  launchctl bootstrap system \"$PLIST\"\n"
           "fi\n"
           "launchctl kickstart -k \"system/$LABEL\"\n"
           "echo installed\n";
}

// No set -e here: every removal is tried, and only a plist or executable still present makes the
// exit nonzero; the logs are not checked.
std::string HelperScripts::uninstallScript(const HelperDeployment& d) {
    return "#!/bin/bash\n"
           "LABEL=" + shellQuoted(d.label) + "\n"
           "PLIST=" + shellQuoted(d.plistPath) + "\n"
           "DST=" + shellQuoted(d.destination) + "\n"
           "OUT_LOG=" + shellQuoted(d.outLog) + "\n"
           "ERR_LOG=" + shellQuoted(d.errorLog) + "\n"
           "launchctl bootout \"system/$LABEL\" 2>/dev/null || true\n"
           "rm -f \"$PLIST\"\n"
           "rm -f \"$DST\"\n"
           "rm -f \"$OUT_LOG\" \"$ERR_LOG\"\n"
           "if [ -e \"$PLIST\" ] || [ -e \"$DST\" ]; then\n"
           "  echo \"未能删除 Helper 的属性列表或可执行文件\" >&2\n"
           "  exit 1\n"
           "fi\n"
           "echo cleaned\n";
}

// As root, the script is copied to a fresh temporary file and run only if that copy's digest
// equals the one computed when it was written; its exit status survives the copy's removal.
std::string HelperScripts::privilegedCommand(const std::string& scriptPath, const std::string& scriptSha256) {
    return "T=$(mktemp) || exit 1; if cat " + shellQuoted(scriptPath) + " > \"$T\" && [ \"$(shasum -a 256 < \"$T\" | "
           "cut -c1-64)\" = " + shellQuoted(scriptSha256) + " ]; then /bin/bash \"$T\"; else echo \"脚本已被改动，未执行\" >&2; "
           "false; fi; S=$?; rm -f \"$T\"; exit $S";
}

// The command becomes a quoted AppleScript string run with administrator privileges, which brings
// up the system password prompt.
std::string HelperScripts::adminAppleScript(const std::string& command) {
    return "do shell script \"" + appleScriptEscaped(command) + "\" with administrator privileges";
}

}  // namespace kelvara::app
