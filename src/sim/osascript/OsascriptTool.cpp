/*
 * Accepts only "-e" followed by one `do shell script "..." with administrator privileges` script,
 * extracts the quoted command and sends it as osascript.admin through the request callable.
 * adminShellCommand does the parsing: trim, match the fixed prefix, decode a small set of
 * backslash escapes up to the closing quote, then require the fixed suffix right after it. run
 * turns every refusal, cancellation, request failure or nonzero exit into one execution-error line
 * on err and status 1. On success it prints the command's stdout with trailing newlines stripped.
 */
#include "sim/osascript/OsascriptTool.h"

#include <cctype>

namespace kelvara::sim {

namespace {

std::string trimmed(const std::string& text) {
    std::size_t begin = 0, end = text.size();
    while (begin < end && std::isspace(static_cast<unsigned char>(text[begin]))) ++begin;
    while (end > begin && std::isspace(static_cast<unsigned char>(text[end - 1]))) --end;
    return text.substr(begin, end - begin);
}

}  // namespace

std::optional<std::string> OsascriptTool::adminShellCommand(const std::string& script) {
    const std::string text = trimmed(script);
    const std::string head = "do shell script \"";
    const std::string tail = " with administrator privileges";
    if (text.rfind(head, 0) != 0) return std::nullopt;
    std::string command;
    std::size_t i = head.size();
    for (; i < text.size() && text[i] != '"'; ++i) {
        if (text[i] != '\\') {
            command += text[i];
            continue;
        }
        // A backslash as the last character has nothing to escape, so the script is refused; only
        // the quote, backslash, n, r and t escapes are known, e.g. a\tb becomes a, tab, b.
        if (++i == text.size()) return std::nullopt;
        switch (text[i]) {
            case '"': command += '"'; break;
            case '\\': command += '\\'; break;
            case 'n': command += '\n'; break;
            case 'r': command += '\r'; break;
            case 't': command += '\t'; break;
            default: return std::nullopt;
        }
    }
    // The loop stops at the closing quote, so reaching the end means none was found; everything
    // after the quote must equal the suffix exactly, so one extra space is refused.
    if (i == text.size() || text.substr(i + 1) != tail) return std::nullopt;
    return command;
}

int OsascriptTool::executionError(const std::string& script, const std::string& message) {
    // The position shown is the script's length in bytes.
    std::fprintf(err_, "0:%zu: execution error: %s\n", script.size(), message.c_str());
    return 1;
}

int OsascriptTool::run(const std::vector<std::string>& args) {
    if (args.size() != 2 || args[0] != "-e") {
        std::fputs("usage: osascript -e 'do shell script \"COMMAND\" with administrator privileges'\n", err_);
        return 1;
    }
    const std::string& script = args[1];
    auto command = adminShellCommand(script);
    if (!command) {
        return executionError(script, "only do shell script \"...\" with administrator privileges runs on this Mac");
    }
    std::string error;
    auto reply = request_("osascript.admin", {{"command", *command}}, &error);
    if (!reply) return executionError(script, error);
    if (reply->value("cancelled", false)) return executionError(script, "User canceled. (-128)");
    const int status = reply->value("exitCode", 1);
    if (status != 0) {
        std::string message = trimmed(reply->value("stderr", std::string()));
        // stderr is preferred and stdout is the fallback, e.g. stderr "denied\n" with status 1
        // gives "denied (1)".
        if (message.empty()) message = trimmed(reply->value("stdout", std::string()));
        return executionError(script, message + " (" + std::to_string(status) + ")");
    }
    std::string output = reply->value("stdout", std::string());
    while (!output.empty() && output.back() == '\n') output.pop_back();
    std::fprintf(out_, "%s\n", output.c_str());
    return 0;
}

}  // namespace kelvara::sim
