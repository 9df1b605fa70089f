/*
 * Checks ScheduledTaskCodec's JSON form of task lists and execution-record lists. Encoding writes
 * compact text with keys in field order and upper-case ids, and writes lastExecuted only when it
 * is set. It fails on text that is not UTF-8. Decoding reads each array element on its own: an
 * element it cannot read is dropped and clears complete, while the elements around it are kept in
 * order, and a text that is not a JSON array yields nothing. A record decoded without an id gets a
 * new random one on every load.
 */
#include "app/automation/ScheduledTaskCodec.h"

#include <gtest/gtest.h>

#include <functional>
#include <nlohmann/json.hpp>

#include "app/automation/AutomationTestTimes.h"

namespace kelvara::app {
namespace {

using testing::local;

using Json = nlohmann::ordered_json;

// Upper-case form of the id in storedTask; the record test compares a taskId stored in lower case
// against it.
const char* kId = "6F1C2A3B-4D5E-4F60-8172-93A4B5C6D7E8";

// A readable task as it sits in defaults; each case in AnUnreadableElementCostsOnlyItself changes
// one field of it. Its actionType is the raw value "pause", which decodes to pauseCharging, while
// the enum case name itself is refused.
Json storedTask() {
    return Json::parse(R"({"id":"6F1C2A3B-4D5E-4F60-8172-93A4B5C6D7E8","name":"n","actionType":"pause",)"
                       R"("actionValue":80,"time":700000000.5,"repeatType":"daily","isEnabled":true,)"
                       R"("createdAt":699999999})");
}

TEST(ScheduledTaskCodec, TasksRoundTripInFieldOrderWithUpperCaseIds) {
    // Has no lastExecuted, so its encoded element must leave the key out.
    ScheduledTask never;
    never.name = " ";
    never.actionType = TaskActionType::dischargeTo;
    never.actionValue = 50;
    never.time = local("UTC", 2025, 3, 5, 9, 0);
    never.repeatType = TaskRepeatType::monthly;
    never.createdAt = fromSecondsSinceReferenceDate(700000000.25);
    // The copy makes the two tasks differ only in id, lastExecuted and isEnabled.
    ScheduledTask ran = never;
    // A lower-case id goes in, to show the encoder writes it upper-case.
    ran.id = *Uuid::parse("abcdefab-cdef-4bcd-8fab-cdefabcdefab");
    ran.lastExecuted = fromSecondsSinceReferenceDate(700000100.75);
    ran.isEnabled = false;

    auto text = ScheduledTaskCodec::encodeTasks({never, ran});
    ASSERT_TRUE(text);
    // Compact output: no space after any colon or comma.
    EXPECT_EQ(text->find(": "), std::string::npos) << "compact";
    EXPECT_EQ(text->find(", "), std::string::npos) << "compact";
    // From the boundary between the two elements on, so the checks below look only at ran's
    // element.
    const std::string second = text->substr(text->find("},{"));
    EXPECT_EQ(second.find(R"(},{"id":"ABCDEFAB-CDEF-4BCD-8FAB-CDEFABCDEFAB","name":" ")"), 0u);
    // A prefix match: whatever digits the double prints after ".7" pass, and the check fixes only
    // that lastExecuted follows isEnabled.
    EXPECT_NE(second.find(R"("isEnabled":false,"lastExecuted":700000100.7)"), std::string::npos);
    EXPECT_LT(second.find("lastExecuted"), second.find(R"(,"createdAt":700000000.2)"));
    // find equal to rfind means the key occurs once; never's element has none.
    EXPECT_EQ(text->find("lastExecuted"), text->rfind("lastExecuted")) << "only the task that ran has it";
    EXPECT_NE(text->find(R"("actionType":"dischargeTo","actionValue":50,"time":)"), std::string::npos);

    // Equality below needs every field, the .25 and .75 second fractions included, to come back
    // unchanged; both fractions are exact in binary.
    auto back = ScheduledTaskCodec::decodeTasks(*text);
    EXPECT_TRUE(back.complete);
    ASSERT_EQ(back.items.size(), 2u);
    EXPECT_EQ(back.items[0], never);
    EXPECT_EQ(back.items[1], ran);
}

TEST(ScheduledTaskCodec, RecordsRoundTripAndFillInIdAndCatchUp) {
    // Positional fields: id, taskId, taskName, actionType, scheduledTime, executedTime, success,
    // message, catchUp.
    TaskExecutionRecord r{Uuid::random(), Uuid::random(), "任务", TaskActionType::topUp,
                          fromSecondsSinceReferenceDate(10), fromSecondsSinceReferenceDate(12.5), false, "补做：x", true};
    auto text = ScheduledTaskCodec::encodeRecords({r});
    ASSERT_TRUE(text);
    // The id key leads each encoded record.
    EXPECT_EQ(text->substr(0, 7), R"([{"id":)");
    EXPECT_NE(text->find(R"("success":false,"message":"补做：x","catchUp":true}])"), std::string::npos);
    auto back = ScheduledTaskCodec::decodeRecords(*text);
    ASSERT_EQ(back.items.size(), 1u);
    EXPECT_EQ(back.items[0].id, r.id);
    EXPECT_EQ(back.items[0].executedTime, r.executedTime);
    EXPECT_TRUE(back.items[0].catchUp);

    // A record with a lower-case taskId, no catchUp key and a null id.
    const std::string bare = R"([{"taskId":"6f1c2a3b-4d5e-4f60-8172-93a4b5c6d7e8","taskName":"t","actionType":"setLimit",)"
                             R"("scheduledTime":1,"executedTime":2,"success":true,"message":"m","id":null}])";
    auto first = ScheduledTaskCodec::decodeRecords(bare);
    // Decoded twice to show the missing id is made fresh on each load rather than derived from the
    // text.
    auto again = ScheduledTaskCodec::decodeRecords(bare);
    ASSERT_EQ(first.items.size(), 1u);
    // A null id and a missing catchUp still count as a complete read.
    EXPECT_TRUE(first.complete);
    EXPECT_FALSE(first.items[0].catchUp);
    EXPECT_EQ(first.items[0].taskId, *Uuid::parse(kId)) << "either case reads";
    EXPECT_NE(first.items[0].id, again.items[0].id) << "a new identity on every load";
}

TEST(ScheduledTaskCodec, AnUnreadableElementCostsOnlyItself) {
    // what names the case in the trace, change edits the stored task, and readable says whether
    // the one-element list should decode.
    struct Case {
        const char* what;
        std::function<void(Json&)> change;
        bool readable;
    };
    // Unknown keys, a lower-case id and a null lastExecuted are tolerated. The case name, a
    // missing field, a non-integral or out-of-range number, a malformed id and a string flag are
    // not. 9223372036854775808 is one past the largest std::int64_t, and ±1e300 seconds are
    // refused as times.
    const Case cases[] = {
        {"the stored raw value", [](Json&) {}, true},
        {"lower-case id", [](Json& t) { t["id"] = "6f1c2a3b-4d5e-4f60-8172-93a4b5c6d7e8"; }, true},
        {"null lastExecuted", [](Json& t) { t["lastExecuted"] = nullptr; }, true},
        {"unknown keys", [](Json& t) { t["colour"] = "red"; }, true},
        {"the case name", [](Json& t) { t["actionType"] = "pauseCharging"; }, false},
        {"missing createdAt", [](Json& t) { t.erase("createdAt"); }, false},
        {"non-integral value", [](Json& t) { t["actionValue"] = 80.5; }, false},
        {"integer out of range", [](Json& t) { t["actionValue"] = 9223372036854775808ull; }, false},
        {"time of 1e300", [](Json& t) { t["time"] = 1e300; }, false},
        {"lastExecuted of -1e300", [](Json& t) { t["lastExecuted"] = -1e300; }, false},
        {"malformed uuid", [](Json& t) { t["id"] = "6F1C2A3B4D5E4F60817293A4B5C6D7E8"; }, false},
        {"uuid with a stray letter", [](Json& t) { t["id"] = "6F1C2A3B-4D5E-4F60-8172-93A4B5C6D7EG"; }, false},
        {"string flag", [](Json& t) { t["isEnabled"] = "yes"; }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Json task = storedTask();
        c.change(task);
        // Each changed task goes in a one-element array, so complete and the item count both track
        // that element alone.
        auto decoded = ScheduledTaskCodec::decodeTasks(Json::array({task}).dump());
        EXPECT_EQ(decoded.complete, c.readable);
        EXPECT_EQ(decoded.items.size(), c.readable ? 1u : 0u);
    }

    Json second = storedTask();
    second["name"] = "second";
    // The middle element, an object with a numeric id, is unreadable; the valid elements on either
    // side survive in their order.
    auto decoded = ScheduledTaskCodec::decodeTasks(Json::array({storedTask(), Json{{"id", 3}}, second}).dump());
    EXPECT_FALSE(decoded.complete);
    ASSERT_EQ(decoded.items.size(), 2u);
    EXPECT_EQ(decoded.items[0].actionType, TaskActionType::pauseCharging);
    EXPECT_EQ(decoded.items[1].name, "second");

    // Whole-text failures: empty text, an object, a truncated array and non-JSON each give
    // complete false and no items.
    for (const char* whole : {"", "{}", "[", "nonsense"}) {
        auto none = ScheduledTaskCodec::decodeRecords(whole);
        EXPECT_FALSE(none.complete) << whole;
        EXPECT_TRUE(none.items.empty());
    }
}

// The byte 0xff never occurs in UTF-8, so encodeTasks returns an empty optional instead of text.
TEST(ScheduledTaskCodec, ATextThatIsNotUtf8IsNotWritten) {
    ScheduledTask task;
    task.name = "\xff\xfe";
    EXPECT_FALSE(ScheduledTaskCodec::encodeTasks({task}));
}

}  // namespace
}  // namespace kelvara::app
