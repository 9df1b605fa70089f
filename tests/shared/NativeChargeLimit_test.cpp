/*
 * Tests NativeChargeLimitController against simulated PowerUI and system-info layers. They check
 * how stored limits and states become snapshots, which write calls a request sends, how often it
 * pauses for read-back, and which text each failure carries. The NativeLimit fixture owns a
 * ManualExecutor, so each async request is started and then drained with runUntilIdle, and
 * read-back pauses are recorded instead of slept. Helpers seed the simulated state, run one
 * request and filter the recorded selector calls down to writes. The last tests give the
 * controller no executor and use promises with timeouts to show that faults stay inside one
 * request.
 */
#include "shared/NativeChargeLimitController.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <future>
#include <stdexcept>
#include <vector>

#include "base/Log.h"
#include "base/ManualExecutor.h"
#include "platform/sim/InProcessPowerUI.h"
#include "platform/sim/InProcessSystemInfo.h"
#include "sim/Machine.h"

using namespace kelvara;
using kelvara::platform::PowerUIError;
using kelvara::platform::PowerUIMethod;
using kelvara::platform::sim::InProcessPowerUI;
using kelvara::platform::sim::InProcessSystemInfo;
using kelvara::shared::NativeChargeLimitController;
using kelvara::sim::Machine;
using kelvara::sim::MachineProfile;

using Snapshot = NativeChargeLimitController::Snapshot;
using SmartSnapshot = NativeChargeLimitController::SmartChargingSnapshot;
template <class T>
using Result = NativeChargeLimitController::Result<T>;

namespace {

// A 26.4 Apple-silicon Mac; the queue runs in virtual time and the
// read-back pauses are only recorded.
struct NativeLimit : ::testing::Test {
    // Members are built in declaration order, so the controller, declared last, is built after the
    // queue, the PowerUI, the system info and the pause list it refers to, and it is destroyed
    // first. The two profiles let the reported system differ from what the PowerUI offers, as
    // NativeLimitOnOlderSystem does.
    explicit NativeLimit(MachineProfile system = MachineProfile::appleSiliconTahoe(),
                         MachineProfile powerUIProfile = MachineProfile::appleSiliconTahoe())
        : machine(std::move(system)), systemInfo(machine), powerUI(powerUIProfile),
          controller(powerUI, systemInfo,
                     NativeChargeLimitController::Options{&queue, [this](Duration d) { pauses.push_back(d.count()); }}) {}

    ManualExecutor queue;
    Machine machine;
    InProcessSystemInfo systemInfo;
    InProcessPowerUI powerUI;
    // Each pause's count is appended here; the tests expect 0.2 per read-back pause.
    std::vector<double> pauses;
    NativeChargeLimitController controller;

    // Clearing the call log after seeding means later checks see only the calls made by the
    // request under test.
    void given(int limit, std::uint64_t state) {
        auto s = powerUI.state();
        s.limit = static_cast<std::uint8_t>(limit);
        s.mclState = state;
        powerUI.setState(s);
        powerUI.clearCalls();
    }
    // Unlike given, this edits any simulated field and keeps the call log.
    template <class F>
    void change(F f) {
        auto s = powerUI.state();
        f(s);
        powerUI.setState(s);
    }

    // Counting completions checks that the callback runs exactly once. Dereferencing out assumes
    // runUntilIdle ran it.
    Result<Snapshot> read() {
        std::optional<Result<Snapshot>> out;
        int calls = 0;
        controller.readAsync([&](const Result<Snapshot>& r) {
            out = r;
            ++calls;
        });
        queue.runUntilIdle();
        EXPECT_EQ(calls, 1);
        return *out;
    }
    Result<Snapshot> write(int limit) {
        std::optional<Result<Snapshot>> out;
        controller.setAsync(limit, [&](const Result<Snapshot>& r) { out = r; });
        queue.runUntilIdle();
        return *out;
    }
    Result<SmartSnapshot> readSmart() {
        std::optional<Result<SmartSnapshot>> out;
        controller.readSmartChargingAsync([&](const Result<SmartSnapshot>& r) { out = r; });
        queue.runUntilIdle();
        return *out;
    }
    Result<SmartSnapshot> writeSmart(bool on) {
        std::optional<Result<SmartSnapshot>> out;
        controller.setSmartChargingAsync(on, [&](const Result<SmartSnapshot>& r) { out = r; });
        queue.runUntilIdle();
        return *out;
    }

    // Keeps only the four mutating selectors, so support checks and read-backs do not affect order
    // comparisons.
    std::vector<std::string> writesCalled() const {
        std::vector<std::string> out;
        for (auto& c : powerUI.calls()) {
            if (c == "setMCLLimit:error:" || c == "enableMCL:" || c == "enableSmartCharging:" ||
                c == "disableSmartCharging:") {
                out.push_back(c);
            }
        }
        return out;
    }
    bool called(const std::string& selector) const {
        auto calls = powerUI.calls();
        return std::find(calls.begin(), calls.end(), selector) != calls.end();
    }
};

// Folds a result into "ok" or the error text, so one string comparison checks both outcomes.
template <class T>
std::string text(const Result<T>& r) {
    return r.ok() ? "ok" : r.error().localizedDescription();
}

// With state 1, limits 20–100 are reported as enabled, and values outside that range fail with the
// value in the text. With state 0, 85 and 99 are kept, while 79 and 0 are reported as 100
// disabled. State 2 is neither on nor off and fails.
TEST_F(NativeLimit, ReadTurnsTheStoredLimitAndStateIntoASnapshot) {
    struct Case {
        int limit;
        std::uint64_t state;
        std::optional<Snapshot> snapshot;
        const char* failure;
    };
    const Case cases[] = {
        {85, 1, Snapshot{85, true}, ""},
        {20, 1, Snapshot{20, true}, ""},
        {100, 1, Snapshot{100, true}, ""},
        {19, 1, std::nullopt, "系统充电上限返回异常值（19）"},
        {101, 1, std::nullopt, "系统充电上限返回异常值（101）"},
        {85, 0, Snapshot{85, false}, ""},
        {99, 0, Snapshot{99, false}, ""},
        {79, 0, Snapshot{100, false}, ""},
        {0, 0, Snapshot{100, false}, ""},
        {80, 2, std::nullopt, "系统原生充电状态暂不可确认（2）"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.limit << "/" << c.state);
        given(c.limit, c.state);
        auto r = read();
        if (c.snapshot) {
            ASSERT_TRUE(r.ok()) << text(r);
            EXPECT_EQ(r.value(), *c.snapshot);
        } else {
            ASSERT_FALSE(r.ok());
            // A controller-made failure is exposed through failure(), unlike a passed-on system
            // error, which is checked through systemError().
            ASSERT_NE(r.error().failure(), nullptr);
            EXPECT_EQ(r.error().localizedDescription(), c.failure);
        }
    }
}

// No state is seeded, so the empty call log shows that the 80–100 range is checked before the
// client is even looked up.
TEST_F(NativeLimit, WritesOutsideTheRangeFailBeforeAnyPowerUICall) {
    for (int limit : {79, 101, 0}) {
        auto r = write(limit);
        EXPECT_EQ(text(r), "系统充电上限只支持80–100%");
    }
    EXPECT_TRUE(powerUI.calls().empty());
}

// Second case: with the feature off, 100 is already the limit in force, so the stored 90 is
// reported unchanged and nothing is written.
TEST_F(NativeLimit, WritesThatChangeNothingSendNoWrite) {
    given(85, 1);
    auto r = write(85);
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r.value(), (Snapshot{85, true}));

    given(90, 0);
    r = write(100);
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r.value(), (Snapshot{90, false}));
    EXPECT_TRUE(writesCalled().empty());
}

// Going from off to 85 takes three writes: set the target, enable, then set the target again. No
// lag is simulated, so there are no pauses.
TEST_F(NativeLimit, WritingBelow100SwitchesTheLimitOnAndSetsTheTargetAgain) {
    given(100, 0);
    auto r = write(85);
    ASSERT_TRUE(r.ok()) << text(r);
    EXPECT_EQ(r.value(), (Snapshot{85, true}));
    EXPECT_EQ(writesCalled(), (std::vector<std::string>{"setMCLLimit:error:", "enableMCL:", "setMCLLimit:error:"}));
    EXPECT_EQ(powerUI.state().mclState, 1u);
    EXPECT_EQ(powerUI.state().limit, 85);
    EXPECT_TRUE(pauses.empty());
}

// Raising the limit to 100 while enabled only sets the target and leaves mclState at 1.
TEST_F(NativeLimit, Writing100WhileEnabledLeavesTheFeatureOn) {
    given(80, 1);
    auto r = write(100);
    ASSERT_TRUE(r.ok()) << text(r);
    EXPECT_EQ(r.value(), (Snapshot{100, true}));
    EXPECT_EQ(writesCalled(), (std::vector<std::string>{"setMCLLimit:error:"}));
    EXPECT_EQ(powerUI.state().mclState, 1u);
}

// A lag of 3 makes the enabled check and two read-backs stale, so two 0.2 pauses come before the
// fourth read confirms 90. A lag of 100 shows the cap: after three pauses the request fails as
// unconfirmed.
TEST_F(NativeLimit, ReadBackWaitsForTheSystemAtMostFourReads) {
    // The enabled-check after the write is the first of the three lagging reads.
    given(80, 1);
    change([](auto& s) { s.confirmationLag = 3; });
    auto r = write(90);
    ASSERT_TRUE(r.ok()) << text(r);
    EXPECT_EQ(r.value(), (Snapshot{90, true}));
    EXPECT_EQ(pauses, (std::vector<double>{0.2, 0.2}));

    pauses.clear();
    change([](auto& s) { s.confirmationLag = 100; });
    r = write(95);
    EXPECT_EQ(text(r), "系统已接收目标，回读尚未确认，请稍后重试");
    EXPECT_EQ(pauses, (std::vector<double>{0.2, 0.2, 0.2}));
}

// Starting from off at 100 makes both steps necessary, so each refusal can be reached and gives
// its own text.
TEST_F(NativeLimit, RefusedWritesGiveTheirTexts) {
    given(100, 0);
    change([](auto& s) { s.acceptSetLimit = false; });
    EXPECT_EQ(text(write(85)), "系统未接受充电上限请求");

    change([](auto& s) {
        s.acceptSetLimit = true;
        s.acceptEnable = false;
    });
    EXPECT_EQ(text(write(85)), "系统未能开启原生充电上限");
}

// The system error keeps its domain code and description. The read error is cleared afterwards so
// that the write reaches setMCLLimit:error: and fails there.
TEST_F(NativeLimit, PowerUIErrorsArePassedOnUnwrapped) {
    powerUI.setError("isMCLCurrentlyEnabled:", PowerUIError{"com.apple.powerui", 7, "电源服务忙"});
    auto r = read();
    ASSERT_FALSE(r.ok());
    ASSERT_NE(r.error().systemError(), nullptr);
    EXPECT_EQ(r.error().systemError()->code, 7);
    EXPECT_EQ(r.error().localizedDescription(), "电源服务忙");

    powerUI.setError("isMCLCurrentlyEnabled:", std::nullopt);
    powerUI.setError("setMCLLimit:error:", PowerUIError{"com.apple.powerui", 3, "拒绝"});
    EXPECT_EQ(text(write(85)), "拒绝");
}

// Each case breaks one method's signature: it removes the method, shortens its arguments, or
// changes its return type or an argument type, or makes an argument type unknown. The controller
// must check signatures before calling, so the broken selector is never invoked, even when the
// failure is found on the write path.
TEST_F(NativeLimit, AChangedMethodSignatureFailsWithItsTextAndIsNeverCalled) {
    auto standard = InProcessPowerUI::standardMethods();
    struct Case {
        std::string selector;
        std::function<void(std::optional<PowerUIMethod>&)> edit;
        std::string failure;
    };
    const std::vector<Case> cases = {
        {"getMCLLimitWithError:", [](auto& m) { m.reset(); }, "系统充电接口缺失：getMCLLimitWithError:"},
        {"setMCLLimit:error:",
         [](auto& m) {
             m->argumentTypes.pop_back();
             m->argumentCount = 3;
         },
         "系统充电接口缺失：setMCLLimit:error:"},
        {"isMCLCurrentlyEnabled:", [](auto& m) { m->returnType = "q"; },
         "系统充电接口返回类型已变化：isMCLCurrentlyEnabled:"},
        {"setMCLLimit:error:", [](auto& m) { m->argumentTypes[2] = "Q"; },
         "系统充电接口参数类型已变化：setMCLLimit:error:"},
        {"enableMCL:", [](auto& m) { m->argumentTypes[2].reset(); }, "无法核对系统充电参数：enableMCL:"},
        {"isMCLSupported", [](auto& m) { m->returnType = "c"; }, "系统充电接口返回类型已变化：isMCLSupported"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.failure);
        // A previous case's edit stays in the simulated PowerUI, so every standard method is
        // restored before the next edit.
        for (auto& [selector, method] : standard) powerUI.setMethod(selector, method);
        given(100, 0);
        std::optional<PowerUIMethod> method = standard.at(c.selector);
        c.edit(method);
        powerUI.setMethod(c.selector, method);
        EXPECT_EQ(text(write(85)), c.failure);
        EXPECT_FALSE(called(c.selector));
    }
}

// One client with one framework load serves limit reads, writes and optimised-charging reads
// alike.
TEST_F(NativeLimit, TheClientIsMadeOnceWithTheApplicationsName) {
    read();
    write(85);
    readSmart();
    EXPECT_EQ(powerUI.clientNames(), std::vector<std::string>{"Kelvara"});
    EXPECT_EQ(powerUI.frameworkLoads(), 1);
}

// No failed step is cached. The framework load, the nil init and the missing alloc each fail in
// turn, and a later read succeeds once all three are restored.
TEST_F(NativeLimit, AFailedLoadOrConstructionIsTriedAgainNextTime) {
    change([](auto& s) { s.frameworkLoadable = false; });
    EXPECT_EQ(text(read()), "系统PowerUI充电客户端不可用");
    change([](auto& s) {
        s.frameworkLoadable = true;
        s.initGivesNil = true;
    });
    EXPECT_EQ(text(read()), "系统充电客户端构造失败");
    powerUI.setMethod("alloc", std::nullopt);
    EXPECT_EQ(text(read()), "系统充电接口缺失：alloc");
    powerUI.setMethod("alloc", InProcessPowerUI::standardMethods().at("alloc"));
    change([](auto& s) { s.initGivesNil = false; });
    EXPECT_TRUE(read().ok());
}

// Without hardware support, both reads and writes fail with the same text.
TEST_F(NativeLimit, UnsupportedHardwareRefusesTheNativeLimit) {
    change([](auto& s) { s.mclSupported = false; });
    EXPECT_EQ(text(read()), "当前硬件不支持系统原生充电上限");
    EXPECT_EQ(text(write(85)), "当前硬件不支持系统原生充电上限");
}

// Covers several cases in order. The default state is supported and on, and switching to on sends
// no write. A lag of 1 gives one pause before the off state is confirmed. A refused switch and a
// lag of 100 give distinct texts, and state 5 is unrecognised. Unsupported hardware still reads as
// {false, false} but refuses writes.
TEST_F(NativeLimit, OptimisedChargingReadsAndSwitches) {
    auto r = readSmart();
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r.value(), (SmartSnapshot{true, true}));

    r = writeSmart(true);
    ASSERT_TRUE(r.ok());
    EXPECT_TRUE(writesCalled().empty());

    change([](auto& s) { s.confirmationLag = 1; });
    r = writeSmart(false);
    ASSERT_TRUE(r.ok()) << text(r);
    EXPECT_EQ(r.value(), (SmartSnapshot{true, false}));
    EXPECT_EQ(writesCalled(), std::vector<std::string>{"disableSmartCharging:"});
    EXPECT_EQ(pauses, std::vector<double>{0.2});

    change([](auto& s) { s.acceptSmartChargingSwitch = false; });
    EXPECT_EQ(text(writeSmart(true)), "系统未接受优化电池充电开关请求");
    change([](auto& s) {
        s.acceptSmartChargingSwitch = true;
        s.confirmationLag = 100;
    });
    EXPECT_EQ(text(writeSmart(true)), "系统已接收开关请求，回读尚未确认，请稍后重试");

    change([](auto& s) { s.smartChargingState = 5; });
    EXPECT_EQ(text(readSmart()), "系统优化电池充电状态暂不可确认（5）");

    change([](auto& s) {
        s.obcSupported = false;
        s.smartChargingState = 1;
    });
    r = readSmart();
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r.value(), (SmartSnapshot{false, false}));
    EXPECT_EQ(text(writeSmart(true)), "当前硬件不支持优化电池充电");
}

// macOS 15 with a client that offers everything: the native limit still
// needs 26.4, optimised charging does not.
struct NativeLimitOnOlderSystem : NativeLimit {
    // The machine reports the older system, while the PowerUI is built from the newer profile, so
    // every method is present.
    NativeLimitOnOlderSystem() : NativeLimit(MachineProfile::appleSiliconSequoia(), MachineProfile::appleSiliconTahoe()) {}
};

// The version gate also applies to the synchronous forms: currentLimit gives nothing and setLimit
// refuses.
TEST_F(NativeLimitOnOlderSystem, NativeLimitNeeds26_4WhileOptimisedChargingWorks) {
    EXPECT_EQ(text(read()), "系统原生充电上限需要macOS 26.4或更新版本");
    EXPECT_EQ(text(write(85)), "系统原生充电上限需要macOS 26.4或更新版本");
    EXPECT_TRUE(readSmart().ok());
    EXPECT_EQ(controller.currentLimit(), std::nullopt);
    EXPECT_FALSE(controller.setLimit(90));
}

// Every simulated preset offers the client for optimised charging; only 26.4
// Apple silicon supports the native limit in it.
TEST(NativeLimitProfiles, EveryPresetOffersTheClientAndOnly26_4TheNativeLimit) {
    // The PowerUI is built straight from each profile, with no controller, so this checks only
    // what the simulation offers.
    for (const auto& profile :
         {MachineProfile::appleSiliconSequoia(), MachineProfile::intel(), MachineProfile::appleSiliconTahoe()}) {
        InProcessPowerUI powerUI(profile);
        ASSERT_TRUE(powerUI.loadFramework(platform::PowerUI::kFrameworkPath));
        EXPECT_NE(powerUI.classNamed("PowerUISmartChargeClient"), nullptr) << profile.name;
        EXPECT_TRUE(powerUI.state().obcSupported) << profile.name;
        EXPECT_EQ(powerUI.state().mclSupported, profile.name == MachineProfile::appleSiliconTahoe().name)
            << profile.name;
    }
}

// currentLimit reports the limit in force, which is 100 when the feature is off even though 85 is
// stored. setLimit keeps the 80–100 range of setAsync.
TEST_F(NativeLimit, SynchronousFormsAnswerTheLimitInForce) {
    given(85, 1);
    EXPECT_EQ(controller.currentLimit(), 85);
    given(85, 0);
    EXPECT_EQ(controller.currentLimit(), 100);
    EXPECT_TRUE(controller.setLimit(90));
    EXPECT_EQ(controller.currentLimit(), 90);
    EXPECT_FALSE(controller.setLimit(79));
}

// On its own thread: a completion (running on the queue) that uses a
// synchronous form must not wait for itself.
TEST(NativeLimitQueue, SynchronousFormInsideACompletionDoesNotWaitForItself) {
    // With a null executor the controller runs its own queue on another thread. The completion
    // runs on that queue and calls currentLimit, which must not wait for the queue it is running
    // on. The 30-second wait turns a hang into a test failure.
    Machine machine(MachineProfile::appleSiliconTahoe());
    InProcessSystemInfo systemInfo(machine);
    InProcessPowerUI powerUI(machine.profile());
    NativeChargeLimitController controller(powerUI, systemInfo, {nullptr, [](Duration) {}});

    std::promise<std::optional<int>> inner;
    controller.setAsync(85, [&](const Result<Snapshot>& r) {
        EXPECT_TRUE(r.ok());
        EXPECT_TRUE(controller.queue().isCurrent());
        inner.set_value(controller.currentLimit());
    });
    auto future = inner.get_future();
    ASSERT_EQ(future.wait_for(std::chrono::seconds(30)), std::future_status::ready);
    EXPECT_EQ(future.get(), 85);
}

// The system layer's answers cannot be understood: every look-up throws, as
// a malformed reply from the machine does, with a standard exception or not.
class GarbledPowerUI final : public platform::PowerUI {
public:
    // Chooses between throwing a std::runtime_error and throwing an int, so that both the standard
    // and the unknown exception paths are reached.
    bool standardException = true;
    bool loadFramework(const std::string&) override { return true; }
    std::shared_ptr<platform::PowerUIClass> classNamed(const std::string&) override {
        if (standardException) throw std::runtime_error("type must be object, but is null");
        throw 7;
    }
};

// Runs all six entry points against a client look-up that throws, once with each exception kind.
// Async requests must complete once with the generic failure text. currentLimit and setLimit
// answer none and false. Each case must log the exception's message, or the unknown-exception
// text.
TEST(NativeLimitQueue, AFaultInARequestFailsThatRequestOnly) {
    using Call = std::function<std::string(NativeChargeLimitController&, ManualExecutor&)>;
    // Turns a request starter into a Call that drains the queue and reports the single
    // completion's text. Any other number of completions is reported as "<n completions>", so it
    // cannot match the expected text.
    auto async = [](auto start) {
        return [start](NativeChargeLimitController& c, ManualExecutor& queue) {
            std::vector<std::string> seen;
            start(c, [&](const auto& r) { seen.push_back(text(r)); });
            queue.runUntilIdle();
            return seen.size() == 1 ? seen.front() : "<" + std::to_string(seen.size()) + " completions>";
        };
    };
    const std::pair<const char*, Call> calls[] = {
        {"readAsync", async([](auto& c, auto done) { c.readAsync(done); })},
        {"setAsync", async([](auto& c, auto done) { c.setAsync(85, done); })},
        {"readSmartChargingAsync", async([](auto& c, auto done) { c.readSmartChargingAsync(done); })},
        {"setSmartChargingAsync", async([](auto& c, auto done) { c.setSmartChargingAsync(true, done); })},
        {"currentLimit",
         [](NativeChargeLimitController& c, ManualExecutor&) {
             return c.currentLimit() ? std::string("a limit") : std::string("none");
         }},
        {"setLimit",
         [](NativeChargeLimitController& c, ManualExecutor&) {
             return std::string(c.setLimit(85) ? "true" : "false");
         }},
    };
    Machine machine(MachineProfile::appleSiliconTahoe());
    InProcessSystemInfo systemInfo(machine);
    for (bool standard : {true, false}) {
        for (const auto& [name, call] : calls) {
            SCOPED_TRACE(std::string(name) + (standard ? ", standard exception" : ", other exception"));
            // A fresh PowerUI, queue and controller for each case keeps one fault from leaking
            // into the next.
            GarbledPowerUI powerUI;
            powerUI.standardException = standard;
            ManualExecutor queue;
            NativeChargeLimitController controller(powerUI, systemInfo, {&queue, [](Duration) {}});
            LogCapture log;
            std::string answer = call(controller, queue);
            std::string expected = "系统充电接口返回了无法识别的结果";
            if (std::string(name) == "currentLimit") expected = "none";
            if (std::string(name) == "setLimit") expected = "false";
            EXPECT_EQ(answer, expected);
            EXPECT_TRUE(log.contains(standard ? "[NativeChargeLimitController] 系统充电接口调用出错：type must be object"
                                              : "[NativeChargeLimitController] 系统充电接口调用出错：未知异常"));
        }
    }
}

// On its own thread, as in both programs: neither a fault in the system
// layer nor one in a completion ends the queue (or the process).
TEST(NativeLimitQueue, TheQueueOutlivesFaultsInRequestsAndCompletions) {
    // First part: a faulting request on a controller's own queue still completes with the generic
    // text.
    Machine machine(MachineProfile::appleSiliconTahoe());
    InProcessSystemInfo systemInfo(machine);
    GarbledPowerUI garbled;
    NativeChargeLimitController faulty(garbled, systemInfo, {nullptr, [](Duration) {}});
    std::promise<std::string> failed;
    faulty.readAsync([&](const Result<Snapshot>& r) { failed.set_value(text(r)); });
    auto failure = failed.get_future();
    ASSERT_EQ(failure.wait_for(std::chrono::seconds(30)), std::future_status::ready);
    EXPECT_EQ(failure.get(), "系统充电接口返回了无法识别的结果");

    InProcessPowerUI powerUI(machine.profile());
    NativeChargeLimitController controller(powerUI, systemInfo, {nullptr, [](Duration) {}});
    LogCapture log;
    // Second part: this completion throws, and the next request on the same queue must still be
    // answered. The log must record the callback's exception.
    controller.readAsync([](const Result<Snapshot>&) { throw std::logic_error("caller bug"); });
    std::promise<bool> next;
    controller.readAsync([&](const Result<Snapshot>& r) { next.set_value(r.ok()); });
    auto answered = next.get_future();
    ASSERT_EQ(answered.wait_for(std::chrono::seconds(30)), std::future_status::ready);
    EXPECT_TRUE(answered.get());
    EXPECT_TRUE(log.contains("[NativeChargeLimitController] 充电请求的回调出错：caller bug"));
}

}  // namespace
