#pragma once
// Diagnostics: one line per event, "[Component] message", to the system log
// (stderr, and a file once one is set). Thread-safe.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace kelvara {

class Log {
public:
    // Writes "[component] message" as one line.
    static void write(std::string_view component, std::string_view message);
    // The same with a printf-style message in the "C" locale.
    static void writef(std::string_view component, const char* fmt, ...) __attribute__((format(printf, 2, 3)));

    // Also append every line to this file ("" stops it).
    static void setFile(const std::string& path);
    static void setStderrEnabled(bool enabled);

    // Extra receivers of every line, for tests and the simulated system log.
    using Sink = std::function<void(const std::string& line)>;
    static int addSink(Sink sink);
    static void removeSink(int id);
};

// Collects the lines written while it lives.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<std::string> lines() const;
    bool contains(std::string_view text) const;

private:
    struct State;
    State* state_;
    int sink_;
};

}  // namespace kelvara
