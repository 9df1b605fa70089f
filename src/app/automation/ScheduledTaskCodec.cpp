/*
 * Maps task lists and run histories to and from JSON arrays with nlohmann's ordered_json, so keys
 * keep insertion order. Writing builds one object per element, and dump turns a serialisation
 * exception into none. Reading parses without exceptions, then passes each element to a strict
 * per-type reader. Every required key must be present, non-null and of the exact JSON type; if
 * not, only that element is dropped and the list is marked incomplete.
 */
#include "app/automation/ScheduledTaskCodec.h"

#include <array>
#include <cmath>
#include <limits>

#include <nlohmann/json.hpp>

namespace kelvara::app {

namespace {

using Json = nlohmann::ordered_json;

// Beyond this a time no longer fits the clock's 64-bit nanoseconds.
constexpr double kLatestRepresentableSeconds = 8e9;

double stamp(WallTime t) { return secondsSinceReferenceDate(t); }

// Any JSON number, integer or float, is accepted. NaN, infinities and magnitudes over 8e9 seconds
// are refused before conversion, so the clock's conversion cannot overflow.
std::optional<WallTime> readTime(const Json& value) {
    if (!value.is_number()) return std::nullopt;
    const double s = value.get<double>();
    if (!std::isfinite(s) || std::fabs(s) > kLatestRepresentableSeconds) return std::nullopt;
    return fromSecondsSinceReferenceDate(s);
}

// Negative integers pass as they are, and unsigned ones only up to INT64_MAX, so
// 9223372036854775808 is refused. Floats such as 80.0 and every non-number are refused.
std::optional<std::int64_t> readInteger(const Json& value) {
    if (value.is_number_integer() && !value.is_number_unsigned()) return value.get<std::int64_t>();
    if (value.is_number_unsigned()) {
        const auto u = value.get<std::uint64_t>();
        if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return std::nullopt;
        return static_cast<std::int64_t>(u);
    }
    return std::nullopt;
}

std::optional<Uuid> readUuid(const Json& value) {
    if (!value.is_string()) return std::nullopt;
    return Uuid::parse(value.get_ref<const std::string&>());
}

// Lookup is by raw text, so a TaskActionType must be stored as "pause", not "pauseCharging".
template <class E>
std::optional<E> readCase(const Json& value) {
    if (!value.is_string()) return std::nullopt;
    return fromRawText<E>(value.get_ref<const std::string&>());
}

// The member, when the object has it and it is not null.
const Json* member(const Json& object, const char* key) {
    auto it = object.find(key);
    if (it == object.end() || it->is_null()) return nullptr;
    return &*it;
}

// Every named member, in order, when the value is an object that has them all.
template <std::size_t N>
std::optional<std::array<const Json*, N>> requiredMembers(const Json& object, const char* const (&keys)[N]) {
    if (!object.is_object()) return std::nullopt;
    std::array<const Json*, N> out{};
    for (std::size_t i = 0; i < N; ++i) {
        out[i] = member(object, keys[i]);
        if (!out[i]) return std::nullopt;
    }
    return out;
}

// Every required field is converted before one combined check decides. lastExecuted is optional,
// but when it is present it must be a readable time, or the whole task is dropped.
std::optional<ScheduledTask> readTask(const Json& object) {
    const auto required =
        requiredMembers(object, {"id", "name", "actionType", "actionValue", "time", "repeatType", "isEnabled", "createdAt"});
    if (!required) return std::nullopt;
    const auto [id, name, action, value, time, repeat, enabled, created] = *required;

    ScheduledTask task;
    auto uuid = readUuid(*id);
    auto actionType = readCase<TaskActionType>(*action);
    auto actionValue = readInteger(*value);
    auto when = readTime(*time);
    auto repeatType = readCase<TaskRepeatType>(*repeat);
    auto createdAt = readTime(*created);
    if (!uuid || !name->is_string() || !actionType || !actionValue || !when || !repeatType || !enabled->is_boolean() ||
        !createdAt) {
        return std::nullopt;
    }
    task.id = *uuid;
    task.name = name->get<std::string>();
    task.actionType = *actionType;
    task.actionValue = *actionValue;
    task.time = *when;
    task.repeatType = *repeatType;
    task.isEnabled = enabled->get<bool>();
    task.createdAt = *createdAt;
    if (const Json* last = member(object, "lastExecuted")) {
        auto lastExecuted = readTime(*last);
        if (!lastExecuted) return std::nullopt;
        task.lastExecuted = *lastExecuted;
    }
    return task;
}

// id and catchUp may be absent. A missing id gets a fresh random one on each read, and a missing
// catchUp reads as false. Either one present with the wrong type drops the record.
std::optional<TaskExecutionRecord> readRecord(const Json& object) {
    const auto required = requiredMembers(
        object, {"taskId", "taskName", "actionType", "scheduledTime", "executedTime", "success", "message"});
    if (!required) return std::nullopt;
    const auto [taskId, taskName, action, scheduled, executed, success, message] = *required;

    TaskExecutionRecord record;
    auto task = readUuid(*taskId);
    auto actionType = readCase<TaskActionType>(*action);
    auto scheduledTime = readTime(*scheduled);
    auto executedTime = readTime(*executed);
    if (!task || !taskName->is_string() || !actionType || !scheduledTime || !executedTime || !success->is_boolean() ||
        !message->is_string()) {
        return std::nullopt;
    }
    record.id = Uuid::random();
    if (const Json* id = member(object, "id")) {
        auto uuid = readUuid(*id);
        if (!uuid) return std::nullopt;
        record.id = *uuid;
    }
    record.catchUp = false;
    if (const Json* catchUp = member(object, "catchUp")) {
        if (!catchUp->is_boolean()) return std::nullopt;
        record.catchUp = catchUp->get<bool>();
    }
    record.taskId = *task;
    record.taskName = taskName->get<std::string>();
    record.actionType = *actionType;
    record.scheduledTime = *scheduledTime;
    record.executedTime = *executedTime;
    record.success = success->get<bool>();
    record.message = message->get<std::string>();
    return record;
}

// A parse error yields a discarded value rather than an exception. That, or a non-array document,
// gives an empty, incomplete list. Unreadable elements are skipped, and the rest keep their order.
template <class T, class Read>
DecodedList<T> decodeList(std::string_view text, Read read) {
    DecodedList<T> out;
    Json document = Json::parse(text.begin(), text.end(), nullptr, false);
    if (document.is_discarded() || !document.is_array()) {
        out.complete = false;
        return out;
    }
    out.items.reserve(document.size());
    for (const Json& element : document) {
        if (auto item = read(element)) {
            out.items.push_back(std::move(*item));
        } else {
            out.complete = false;
        }
    }
    return out;
}

// dump throws on a string that is not valid UTF-8, such as a task name; that becomes none.
std::optional<std::string> dump(const Json& document) {
    try {
        return document.dump();
    } catch (const Json::exception&) {
        return std::nullopt;
    }
}

}  // namespace

// lastExecuted is written only when it is set, and readTask treats its absence as never run.
std::optional<std::string> ScheduledTaskCodec::encodeTasks(const std::vector<ScheduledTask>& tasks) {
    Json array = Json::array();
    for (const auto& task : tasks) {
        Json object = Json::object();
        object["id"] = task.id.text();
        object["name"] = task.name;
        object["actionType"] = std::string(rawText(task.actionType));
        object["actionValue"] = task.actionValue;
        object["time"] = stamp(task.time);
        object["repeatType"] = std::string(rawText(task.repeatType));
        object["isEnabled"] = task.isEnabled;
        if (task.lastExecuted) object["lastExecuted"] = stamp(*task.lastExecuted);
        object["createdAt"] = stamp(task.createdAt);
        array.push_back(std::move(object));
    }
    return dump(array);
}

std::optional<std::string> ScheduledTaskCodec::encodeRecords(const std::vector<TaskExecutionRecord>& records) {
    Json array = Json::array();
    for (const auto& record : records) {
        Json object = Json::object();
        object["id"] = record.id.text();
        object["taskId"] = record.taskId.text();
        object["taskName"] = record.taskName;
        object["actionType"] = std::string(rawText(record.actionType));
        object["scheduledTime"] = stamp(record.scheduledTime);
        object["executedTime"] = stamp(record.executedTime);
        object["success"] = record.success;
        object["message"] = record.message;
        object["catchUp"] = record.catchUp;
        array.push_back(std::move(object));
    }
    return dump(array);
}

DecodedList<ScheduledTask> ScheduledTaskCodec::decodeTasks(std::string_view text) {
    return decodeList<ScheduledTask>(text, readTask);
}

DecodedList<TaskExecutionRecord> ScheduledTaskCodec::decodeRecords(std::string_view text) {
    return decodeList<TaskExecutionRecord>(text, readRecord);
}

}  // namespace kelvara::app
