/*
 * Checks that every helper protocol method survives the trip from HelperProtocolProxy through JSON
 * text to HelperProtocolDispatcher and back from a RecordingHelper. The rows table pairs each wire
 * selector with a call, the text the helper should record, the reply text the caller should get,
 * and the fixed reply for a failed link. The show overloads render arguments and replies into that
 * text, so one string comparison checks both type and value. Loopback joins a proxy to a
 * dispatcher in-process, while other tests give the proxy a sender that fails or answers with a
 * bad shape, and drive the dispatcher directly with bad input.
 */
#include "shared/HelperProtocol.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "shared/HelperProtocolDispatcher.h"
#include "shared/HelperProtocolProxy.h"
#include "shared/HelperProtocolWire.h"

using namespace kelvara;
using namespace kelvara::shared;
using nlohmann::json;

namespace {

// Flags render as YES or NO to match the table's expected text.
std::string show(bool v) { return v ? "YES" : "NO"; }
std::string show(std::int64_t v) { return std::to_string(v); }
// Uses the stream's default format, so 20.5 renders as "20.5" and 0.0 as "0", as the telemetry
// rows expect.
std::string show(double v) {
    std::ostringstream out;
    out << v;
    return out.str();
}
// Text is quoted without escaping, so the battery data reply {"a":1} shows as "{"a":1}" in the
// table.
std::string show(const std::string& v) { return "\"" + v + "\""; }
// Data renders as its hex encoding in angle brackets, for example bytes 00 ff 12 as <00ff12>, and
// empty data as <>.
std::string show(const HelperData& v) { return "<" + encodeHelperData(v) + ">"; }
template <class T>
std::string show(const std::optional<T>& v) {
    // An empty optional renders as none, which is how every optional-reply method shows a failure.
    return v ? show(*v) : "none";
}
template <class... T>
std::string showAll(const T&... v) {
    std::string out;
    ((out += (out.empty() ? "" : ", ") + show(v)), ...);
    return out;
}

// Records each call with its arguments and answers with fixed values.
class RecordingHelper final : public HelperProtocol {
public:
    // Only the latest call is kept; an empty string means the helper was never called.
    std::string last;
    // Set to 2 to check that the dispatcher forwards only one reply.
    int repliesPerCall = 1;

    template <class Reply, class... V>
    void answer(Reply& reply, const V&... values) {
        // Calls the reply the chosen number of times with the same values.
        for (int i = 0; i < repliesPerCall; ++i) reply(values...);
    }

    void pingWithReply(TextReply r) override { last = "ping"; answer(r, std::string("pong")); }
    void getHelperVersionWithReply(TextReply r) override { last = "version"; answer(r, std::string("0.1.137")); }
    void getBatteryDataWithReply(TextReply r) override { last = "batteryData"; answer(r, std::string("{\"a\":1}")); }
    void enableChargingWithReply(FlagTextReply r) override { last = "enableCharging"; answer(r, true, "充电已启用"); }
    void disableChargingWithReply(FlagTextReply r) override { last = "disableCharging"; answer(r, true, "充电已禁用"); }
    void enableDischargeWithReply(FlagTextReply r) override {
        last = "enableDischarge";
        answer(r, false, "启用主动放电失败");
    }
    void disableDischargeWithReply(FlagTextReply r) override {
        last = "disableDischarge";
        answer(r, true, "主动放电已禁用");
    }
    void readSMCKey(const std::string& key, FlagTextDataReply r) override {
        last = "readSMCKey(" + showAll(key) + ")";
        // Three bytes chosen to cover a zero byte and 0xff, which render as <00ff12>.
        answer(r, true, "success", HelperData{0x00, 0xff, 0x12});
    }
    void writeSMCKey(const std::string& key, const HelperData& data, FlagTextReply r) override {
        last = "writeSMCKey(" + showAll(key, data) + ")";
        // Reports failure whatever the key and data, while the call text still records the data as
        // hex.
        answer(r, false, "unsupported_data_size");
    }
    void enableLowPowerModeWithReply(FlagTextReply r) override {
        last = "enableLowPower";
        answer(r, true, "低电量模式已开启");
    }
    void disableLowPowerModeWithReply(FlagTextReply r) override {
        last = "disableLowPower";
        answer(r, false, "关闭失败：pmset: error");
    }
    void uninstallHelperWithReply(FlagTextReply r) override { last = "uninstall"; answer(r, true, "uninstalling"); }
    void setMagSafeLEDMode(const std::string& mode, FlagTextReply r) override {
        last = "setMagSafeLEDMode(" + showAll(mode) + ")";
        answer(r, true, "MagSafe LED 已关闭");
    }
    void configureSleepBehaviorWithStopChargingOnSleep(bool stop, bool prevent, std::int64_t limit,
                                                       FlagTextReply r) override {
        last = "configureSleep(" + showAll(stop, prevent, limit) + ")";
        answer(r, true, "睡眠行为配置已生效");
    }
    void getSleepPreventionStatusWithReply(FlagReply r) override { last = "sleepPrevention"; answer(r, true); }
    void getChargingStateWithReply(FlagFlagTextReply r) override {
        last = "chargingState";
        answer(r, true, false, "success");
    }
    void getLowPowerModeStatusWithReply(FlagTextReply r) override { last = "lowPowerStatus"; answer(r, false, "success"); }
    void setLowPowerMode(bool enabled, bool onBattery, FlagTextReply r) override {
        last = "setLowPowerMode(" + showAll(enabled, onBattery) + ")";
        answer(r, true, "success");
    }
    void getLowPowerModeSettingsWithReply(ThreeFlagsTextReply r) override {
        last = "lowPowerSettings";
        answer(r, true, false, true, "success");
    }
    void setNativeChargeLimit(std::int64_t limit, FlagTextReply r) override {
        last = "setNativeChargeLimit(" + showAll(limit) + ")";
        answer(r, true, "系统已确认充电上限（80%，由系统固件执行）");
    }
    void clearNativeChargeLimitWithReply(FlagTextReply r) override {
        last = "clearNativeChargeLimit";
        answer(r, false, "设置100%系统充电目标失败");
    }
    void getNativeChargeLimitWithReply(IntegerReply r) override {
        last = "nativeChargeLimit";
        // A negative value checks that the sign survives the trip.
        answer(r, std::int64_t{-1});
    }
    void setSystemSmartCharging(bool enabled, FlagTextReply r) override {
        last = "setSystemSmartCharging(" + showAll(enabled) + ")";
        answer(r, true, "系统优化电池充电已禁用");
    }
    void getSystemSmartChargingStateWithReply(FlagFlagTextReply r) override {
        last = "smartChargingState";
        // An empty text reply must arrive as an empty string, shown as "", not as a failure.
        answer(r, true, true, "");
    }
    void readInstantPowerTelemetryWithReply(TelemetryReply r) override {
        last = "telemetry";
        // 20.5, 12.25, -1.5 and -7.75 are exact binary fractions, so the rendered text compares
        // reliably after the JSON round trip.
        answer(r, 20.5, 12.25, -1.5, -7.75, true);
    }
    void postDarwinNotification(const std::string& name, FlagReply r) override {
        last = "postDarwinNotification(" + showAll(name) + ")";
        answer(r, false);
    }
    void setClamshellSleepDisabled(bool disabled, FlagTextReply r) override {
        last = "setClamshellSleepDisabled(" + showAll(disabled) + ")";
        answer(r, true, "合盖禁睡已开启");
    }
    void getClamshellSleepDisabledWithReply(FlagReply r) override { last = "clamshellDisabled"; answer(r, true); }
    void restoreOriginalSMCValuesWithReply(IntegerTextReply r) override {
        last = "restoreSMC";
        // An integer and text pair, the only reply of that shape; its failure value is 0 with a
        // message.
        answer(r, std::int64_t{3}, "已恢复 3 个 SMC 键的原始值");
    }
};

// Every reply is written down as text, counting how often it came.
struct Sink {
    std::vector<std::string> replies;
    template <class... V>
    auto fn() {
        // Each invocation appends one rendered line, so the size of replies is the number of times
        // the callback ran.
        return [this](V... v) { replies.push_back(showAll(v...)); };
    }
};

struct Row {
    const char* selector;
    std::function<void(HelperProtocol&, Sink&)> invoke;
    const char* call;     // what the helper saw
    const char* reply;    // what the caller got back
    // Optional-reply methods fail with none; the others fail with NO or zero values plus a
    // message.
    const char* failure;  // what the caller gets when the link fails
};

using OptText = std::optional<std::string>;
using OptFlag = std::optional<bool>;
using OptInt = std::optional<std::int64_t>;
// The largest int64; its full decimal text appears in the configureSleep row, so a trip through a
// double would round it and fail.
constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();

const std::vector<Row>& rows() {
    // The order must match kHelperSelectors index for index, and the reply-shape test below picks
    // rows by position, for example 21 for getNativeChargeLimit.
    static const std::vector<Row> table = {
        {"pingWithReply:", [](HelperProtocol& h, Sink& s) { h.pingWithReply(s.fn<OptText>()); }, "ping",
         "\"pong\"", "none"},
        {"getHelperVersionWithReply:",
         [](HelperProtocol& h, Sink& s) { h.getHelperVersionWithReply(s.fn<OptText>()); }, "version",
         "\"0.1.137\"", "none"},
        {"getBatteryDataWithReply:", [](HelperProtocol& h, Sink& s) { h.getBatteryDataWithReply(s.fn<OptText>()); },
         "batteryData", "\"{\"a\":1}\"", "none"},
        {"enableChargingWithReply:",
         [](HelperProtocol& h, Sink& s) { h.enableChargingWithReply(s.fn<bool, std::string>()); }, "enableCharging",
         "YES, \"充电已启用\"", "NO, \"未连接到 Helper\""},
        {"disableChargingWithReply:",
         [](HelperProtocol& h, Sink& s) { h.disableChargingWithReply(s.fn<bool, std::string>()); },
         "disableCharging", "YES, \"充电已禁用\"", "NO, \"未连接到 Helper\""},
        {"enableDischargeWithReply:",
         [](HelperProtocol& h, Sink& s) { h.enableDischargeWithReply(s.fn<bool, std::string>()); },
         "enableDischarge", "NO, \"启用主动放电失败\"", "NO, \"未连接到 Helper\""},
        {"disableDischargeWithReply:",
         [](HelperProtocol& h, Sink& s) { h.disableDischargeWithReply(s.fn<bool, std::string>()); },
         "disableDischarge", "YES, \"主动放电已禁用\"", "NO, \"未连接到 Helper\""},
        {"readSMCKey:withReply:",
         [](HelperProtocol& h, Sink& s) { h.readSMCKey("CH0B", s.fn<bool, std::string, HelperData>()); },
         "readSMCKey(\"CH0B\")", "YES, \"success\", <00ff12>", "NO, \"未连接到 Helper\", <>"},
        {"writeSMCKey:data:withReply:",
         [](HelperProtocol& h, Sink& s) { h.writeSMCKey("BC0 ", {0x12, 0x34}, s.fn<bool, std::string>()); },
         "writeSMCKey(\"BC0 \", <1234>)", "NO, \"unsupported_data_size\"", "NO, \"未连接到 Helper\""},
        {"enableLowPowerModeWithReply:",
         [](HelperProtocol& h, Sink& s) { h.enableLowPowerModeWithReply(s.fn<bool, std::string>()); },
         "enableLowPower", "YES, \"低电量模式已开启\"", "NO, \"未连接到 Helper\""},
        {"disableLowPowerModeWithReply:",
         [](HelperProtocol& h, Sink& s) { h.disableLowPowerModeWithReply(s.fn<bool, std::string>()); },
         "disableLowPower", "NO, \"关闭失败：pmset: error\"", "NO, \"未连接到 Helper\""},
        {"uninstallHelperWithReply:",
         [](HelperProtocol& h, Sink& s) { h.uninstallHelperWithReply(s.fn<bool, std::string>()); }, "uninstall",
         "YES, \"uninstalling\"", "NO, \"未连接到 Helper\""},
        {"setMagSafeLEDMode:withReply:",
         [](HelperProtocol& h, Sink& s) { h.setMagSafeLEDMode("alwaysOff", s.fn<bool, std::string>()); },
         "setMagSafeLEDMode(\"alwaysOff\")", "YES, \"MagSafe LED 已关闭\"", "NO, \"未连接到 Helper\""},
        {"configureSleepBehaviorWithStopChargingOnSleep:preventSleepAboveLimit:chargeLimit:withReply:",
         [](HelperProtocol& h, Sink& s) {
             // The limit goes out as kMax, and the helper must record it digit for digit.
             h.configureSleepBehaviorWithStopChargingOnSleep(true, false, kMax, s.fn<bool, std::string>());
         },
         "configureSleep(YES, NO, 9223372036854775807)", "YES, \"睡眠行为配置已生效\"", "NO, \"未连接到 Helper\""},
        {"getSleepPreventionStatusWithReply:",
         [](HelperProtocol& h, Sink& s) { h.getSleepPreventionStatusWithReply(s.fn<OptFlag>()); }, "sleepPrevention",
         "YES", "none"},
        {"getChargingStateWithReply:",
         [](HelperProtocol& h, Sink& s) { h.getChargingStateWithReply(s.fn<bool, bool, std::string>()); },
         "chargingState", "YES, NO, \"success\"", "NO, NO, \"未连接到 Helper\""},
        {"getLowPowerModeStatusWithReply:",
         [](HelperProtocol& h, Sink& s) { h.getLowPowerModeStatusWithReply(s.fn<bool, std::string>()); },
         "lowPowerStatus", "NO, \"success\"", "NO, \"未连接到 Helper\""},
        {"setLowPowerMode:onBattery:withReply:",
         [](HelperProtocol& h, Sink& s) { h.setLowPowerMode(false, true, s.fn<bool, std::string>()); },
         "setLowPowerMode(NO, YES)", "YES, \"success\"", "NO, \"未连接到 Helper\""},
        {"getLowPowerModeSettingsWithReply:",
         [](HelperProtocol& h, Sink& s) { h.getLowPowerModeSettingsWithReply(s.fn<bool, bool, bool, std::string>()); },
         "lowPowerSettings", "YES, NO, YES, \"success\"", "NO, NO, NO, \"未连接到 Helper\""},
        {"setNativeChargeLimit:withReply:",
         [](HelperProtocol& h, Sink& s) { h.setNativeChargeLimit(-5, s.fn<bool, std::string>()); },
         "setNativeChargeLimit(-5)", "YES, \"系统已确认充电上限（80%，由系统固件执行）\"", "NO, \"未连接到 Helper\""},
        {"clearNativeChargeLimitWithReply:",
         [](HelperProtocol& h, Sink& s) { h.clearNativeChargeLimitWithReply(s.fn<bool, std::string>()); },
         "clearNativeChargeLimit", "NO, \"设置100%系统充电目标失败\"", "NO, \"未连接到 Helper\""},
        {"getNativeChargeLimitWithReply:",
         [](HelperProtocol& h, Sink& s) { h.getNativeChargeLimitWithReply(s.fn<OptInt>()); }, "nativeChargeLimit",
         "-1", "none"},
        {"setSystemSmartCharging:withReply:",
         [](HelperProtocol& h, Sink& s) { h.setSystemSmartCharging(false, s.fn<bool, std::string>()); },
         "setSystemSmartCharging(NO)", "YES, \"系统优化电池充电已禁用\"", "NO, \"特权 Helper 未连接\""},
        {"getSystemSmartChargingStateWithReply:",
         [](HelperProtocol& h, Sink& s) {
             // Both flags are true and the text is empty, so a blank string must not be taken as
             // missing.
             h.getSystemSmartChargingStateWithReply(s.fn<bool, bool, std::string>());
         },
         "smartChargingState", "YES, YES, \"\"", "NO, NO, \"未连接到 Helper\""},
        {"readInstantPowerTelemetryWithReply:",
         [](HelperProtocol& h, Sink& s) {
             // Four doubles and a flag; a failure gives zeros and NO.
             h.readInstantPowerTelemetryWithReply(s.fn<double, double, double, double, bool>());
         },
         "telemetry", "20.5, 12.25, -1.5, -7.75, YES", "0, 0, 0, 0, NO"},
        {"postDarwinNotification:withReply:",
         [](HelperProtocol& h, Sink& s) { h.postDarwinNotification("com.kelvara.通知", s.fn<OptFlag>()); },
         "postDarwinNotification(\"com.kelvara.通知\")", "NO", "none"},
        {"setClamshellSleepDisabled:withReply:",
         [](HelperProtocol& h, Sink& s) { h.setClamshellSleepDisabled(true, s.fn<bool, std::string>()); },
         "setClamshellSleepDisabled(YES)", "YES, \"合盖禁睡已开启\"", "NO, \"未连接到 Helper\""},
        {"getClamshellSleepDisabledWithReply:",
         [](HelperProtocol& h, Sink& s) { h.getClamshellSleepDisabledWithReply(s.fn<OptFlag>()); },
         "clamshellDisabled", "YES", "none"},
        {"restoreOriginalSMCValuesWithReply:",
         [](HelperProtocol& h, Sink& s) { h.restoreOriginalSMCValuesWithReply(s.fn<std::int64_t, std::string>()); },
         "restoreSMC", "3, \"已恢复 3 个 SMC 键的原始值\"", "0, \"未连接到 Helper\""},
    };
    // Built once on first use and shared by every test.
    return table;
}

// Carries each call through JSON text both ways, as the socket does.
struct Loopback {
    RecordingHelper helper;
    HelperProtocolDispatcher dispatcher{helper};
    std::vector<std::string> selectors;
    HelperProtocolProxy proxy{[this](const std::string& selector, json args, auto done) {
        // Records each selector, so a test can check that one proxy call sends exactly one message
        // under the right name.
        selectors.push_back(selector);
        // Dumping and re-parsing makes the dispatcher see the arguments as they would arrive from
        // the wire.
        auto sent = json::parse(args.dump());
        // done is captured by reference, which holds only because RecordingHelper replies before
        // dispatch returns; the reply is re-parsed the same way.
        bool taken = dispatcher.dispatch(selector, sent, [&done](json reply) { done(json::parse(reply.dump())); });
        // An unrecognised selector or argument shape fails the test here, inside the sender.
        ASSERT_TRUE(taken) << selector;
    }};
};

}  // namespace

TEST(HelperProtocolWire, DeclaresTheTwentyNineSelectorsInOrder) {
    ASSERT_EQ(rows().size(), 29u);
    // Compared index by index, so reordering either list fails.
    for (std::size_t i = 0; i < 29; ++i) EXPECT_STREQ(kHelperSelectors[i], rows()[i].selector);
}

TEST(HelperProtocolWire, EveryMethodCarriesItsArgumentsAndReplyIntact) {
    for (const auto& row : rows()) {
        // A fresh link for each row, so selectors and last start empty.
        Loopback link;
        Sink sink;
        row.invoke(link.proxy, sink);
        ASSERT_EQ(link.selectors.size(), 1u) << row.selector;
        EXPECT_EQ(link.selectors[0], row.selector);
        EXPECT_EQ(link.helper.last, row.call) << row.selector;
        ASSERT_EQ(sink.replies.size(), 1u) << row.selector;
        EXPECT_EQ(sink.replies[0], row.reply) << row.selector;
    }
}

TEST(HelperProtocolWire, AFailedCallGetsItsMethodsFailureReplyOnce) {
    for (const auto& row : rows()) {
        // A null reply stands for a failed link, and each callback must then get its row's failure
        // value exactly once.
        HelperProtocolProxy proxy([](const std::string&, json, auto done) { done(std::nullopt); });
        Sink sink;
        row.invoke(proxy, sink);
        ASSERT_EQ(sink.replies.size(), 1u) << row.selector;
        EXPECT_EQ(sink.replies[0], row.failure) << row.selector;
    }
}

TEST(HelperProtocolWire, AReplyOfTheWrongShapeCountsAsAFailure) {
    const std::vector<std::pair<int, json>> bad = {
        {0, json::array({"pong", "extra"})},       // ping: one text
        {3, json::array({1, "充电已启用"})},       // enableCharging: a number is not a flag
        {3, json::object()},                       // not an array at all
        {7, json::array({true, "success", "0g"})}, // readSMCKey: bad hex
        {21, json::array({80.5})},                 // getNativeChargeLimit: a fraction is not an integer
    };
    for (const auto& [index, reply] : bad) {
        // Every bad shape must produce the row's failure value once, never the success reply and
        // never silence.
        HelperProtocolProxy proxy([&reply](const std::string&, json, auto done) { done(reply); });
        Sink sink;
        rows()[static_cast<std::size_t>(index)].invoke(proxy, sink);
        ASSERT_EQ(sink.replies.size(), 1u) << reply.dump();
        EXPECT_EQ(sink.replies[0], rows()[static_cast<std::size_t>(index)].failure) << reply.dump();
    }
}

TEST(HelperProtocolWire, DispatcherRefusesUnknownSelectorsAndMisshapenArgumentsWithoutCallingTheHelper) {
    // Cases cover an unknown selector, a missing colon, an argument count or type that does not
    // fit, odd-length or non-hex data, a fraction or text where an integer is due, numbers where
    // flags are due, and the largest unsigned 64-bit value, which does not fit int64.
    const std::vector<std::pair<std::string, json>> bad = {
        {"noSuchMethodWithReply:", json::array()},
        {"pingWithReply", json::array()},
        {"pingWithReply:", json::array({nullptr})},
        {"pingWithReply:", json::object()},
        {"readSMCKey:withReply:", json::array()},
        {"readSMCKey:withReply:", json::array({1})},
        {"writeSMCKey:data:withReply:", json::array({"CH0B", "123"})},
        {"writeSMCKey:data:withReply:", json::array({"CH0B", "zz"})},
        {"setNativeChargeLimit:withReply:", json::array({80.5})},
        {"setNativeChargeLimit:withReply:", json::array({"80"})},
        {"setLowPowerMode:onBattery:withReply:", json::array({1, 0})},
        {"configureSleepBehaviorWithStopChargingOnSleep:preventSleepAboveLimit:chargeLimit:withReply:",
         json::array({true, false, 18446744073709551615ull})},
    };
    RecordingHelper helper;
    HelperProtocolDispatcher dispatcher(helper);
    for (const auto& [selector, args] : bad) {
        int replies = 0;
        // Each refusal must return false without ever calling the reply.
        EXPECT_FALSE(dispatcher.dispatch(selector, args, [&](json) { ++replies; })) << selector << args.dump();
        EXPECT_EQ(replies, 0);
    }
    // Still empty after every case, so no refused input reached the helper.
    EXPECT_EQ(helper.last, "");
}

TEST(HelperProtocolWire, AHelperReplyingTwiceIsSentOnce) {
    RecordingHelper helper;
    helper.repliesPerCall = 2;
    HelperProtocolDispatcher dispatcher(helper);
    std::vector<json> sent;
    // The helper answers twice, but only the first reply may reach the wire.
    ASSERT_TRUE(dispatcher.dispatch("enableChargingWithReply:", json::array(), [&](json r) { sent.push_back(r); }));
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], json::array({true, "充电已启用"}));
}

TEST(HelperProtocolWire, DataTravelsAsHexAndNonFiniteDoublesAsNull) {
    // Encoding gives lowercase hex, two digits per byte.
    EXPECT_EQ(encodeHelperData({0x00, 0x0f, 0xa0, 0xff}), "000fa0ff");
    // Decoding accepts both letter cases.
    EXPECT_EQ(decodeHelperData("000FA0ff"), (HelperData{0x00, 0x0f, 0xa0, 0xff}));
    EXPECT_EQ(decodeHelperData(""), HelperData{});

    // A telemetry reading with no battery figure must not turn into a failure.
    HelperProtocolProxy proxy([](const std::string&, json, auto done) {
        // The test expects a NaN to travel as JSON null, and the proxy must turn it back into NaN
        // rather than call the reply a failure.
        done(json::parse(wire::encodeValues(1.0, 2.0, 3.0, std::nan(""), true).dump()));
    });
    bool valid = false;
    double battery = 0;
    proxy.readInstantPowerTelemetryWithReply([&](double, double, double, double b, bool v) {
        battery = b;
        valid = v;
    });
    // The flag stays true and the battery figure arrives as NaN.
    EXPECT_TRUE(valid);
    EXPECT_TRUE(std::isnan(battery));
}
