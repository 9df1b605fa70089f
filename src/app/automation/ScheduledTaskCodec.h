#pragma once
// The stored form of the task list and the run history: compact UTF-8 JSON
// arrays, keys in field order, UUIDs in upper case, times in seconds since
// 2001-01-01 UTC. Reading goes element by element, so one unreadable element
// costs only itself; the caller learns that something was left out and keeps
// the original bytes before it writes over them.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/automation/ScheduledTask.h"
#include "app/automation/TaskExecutionRecord.h"

namespace kelvara::app {

template <class T>
struct DecodedList {
    std::vector<T> items;
    // False when the document, or any element of it, could not be read.
    bool complete = true;
};

struct ScheduledTaskCodec {
    // None when a list cannot be written (a text that is not UTF-8).
    static std::optional<std::string> encodeTasks(const std::vector<ScheduledTask>& tasks);
    static std::optional<std::string> encodeRecords(const std::vector<TaskExecutionRecord>& records);

    static DecodedList<ScheduledTask> decodeTasks(std::string_view text);
    static DecodedList<TaskExecutionRecord> decodeRecords(std::string_view text);
};

}  // namespace kelvara::app
