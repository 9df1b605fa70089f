/*
 * Builds each line as "[component] message" and, under one process-wide mutex, sends it to stderr
 * when enabled, to the appended log file when one is set, and to every registered sink. LogCapture
 * registers a sink that copies lines into its own locked list, and removes that sink when it is
 * destroyed.
 */
#include "base/Log.h"

#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>

#include "base/Format.h"

namespace kelvara {

namespace {

struct LogState {
    std::mutex mutex;
    bool toStderr = true;
    std::unique_ptr<std::ofstream> file;
    // Keyed by increasing ids, so sinks run in the order they were added.
    std::map<int, Log::Sink> sinks;
    int nextSink = 1;
};

LogState& state() {
    static LogState s;
    return s;
}

}  // namespace

void Log::write(std::string_view component, std::string_view message) {
    std::string line;
    line.reserve(component.size() + message.size() + 3);
    line += '[';
    line += component;
    line += "] ";
    line += message;
    auto& s = state();
    std::lock_guard lock(s.mutex);
    if (s.toStderr) {
        std::fprintf(stderr, "%s\n", line.c_str());
    }
    if (s.file) {
        *s.file << line << '\n';
        // Flushed on each line, so the line reaches the file before write returns.
        s.file->flush();
    }
    // Sinks run with the mutex held, so a sink must not write to the log or add or remove sinks.
    for (auto& [id, sink] : s.sinks) sink(line);
}

void Log::writef(std::string_view component, const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    std::string message = vformat(fmt, args);
    va_end(args);
    write(component, message);
}

void Log::setFile(const std::string& path) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    s.file.reset();
    if (!path.empty()) s.file = std::make_unique<std::ofstream>(path, std::ios::app);
}

void Log::setStderrEnabled(bool enabled) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    s.toStderr = enabled;
}

int Log::addSink(Sink sink) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    int id = s.nextSink++;
    s.sinks.emplace(id, std::move(sink));
    return id;
}

void Log::removeSink(int id) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    s.sinks.erase(id);
}

struct LogCapture::State {
    mutable std::mutex mutex;
    std::vector<std::string> lines;
};

LogCapture::LogCapture() : state_(new State) {
    State* st = state_;
    sink_ = Log::addSink([st](const std::string& line) {
        std::lock_guard lock(st->mutex);
        st->lines.push_back(line);
    });
}

LogCapture::~LogCapture() {
    // The sink is removed before the state it points at is deleted, so no later line writes into
    // freed memory.
    Log::removeSink(sink_);
    delete state_;
}

std::vector<std::string> LogCapture::lines() const {
    std::lock_guard lock(state_->mutex);
    return state_->lines;
}

bool LogCapture::contains(std::string_view text) const {
    std::lock_guard lock(state_->mutex);
    for (auto& l : state_->lines) {
        if (l.find(text) != std::string::npos) return true;
    }
    return false;
}

}  // namespace kelvara
