/*
 * Drives the native charge limit and optimised battery charging through PowerUI's smart-charge
 * client, with every public entry point handing a block to the serial queue. On first use the Core
 * loads the framework and builds the client. It checks each selector's signature before calling it
 * and turns every refusal or system error into a thrown Error. attempt converts that throw into a
 * Result, and complete passes the Result to the caller without letting the completion's own
 * exceptions escape. Each write is read back, with pauses, until the system shows the requested
 * state.
 */
#include "shared/NativeChargeLimitController.h"

#include <cstdio>
#include <exception>
#include <initializer_list>
#include <mutex>
#include <thread>

#include "base/Format.h"
#include "base/Log.h"

namespace kelvara::shared {

using platform::PowerUIClass;
using platform::PowerUIError;
using platform::PowerUIMethod;
using platform::PowerUISmartChargeClient;

namespace {

using Controller = NativeChargeLimitController;

constexpr const char* kComponent = "NativeChargeLimitController";
constexpr const char* kFaultText = "系统充电接口返回了无法识别的结果";
// Four reads with a pause before each but the first: at most three pauses, about 0.6 s of waiting
// on the queue's thread, before a write gives up.
constexpr int kReadBackAttempts = 4;
constexpr double kReadBackPause = 0.2;

// Throws the controller's own refusal; attempt catches it and returns it as a failed Result, so
// the text reaches the user unchanged.
[[noreturn]] void fail(std::string text) { throw Controller::Error(Controller::Failure::unavailable(std::move(text))); }

// An error set through the out-parameter wins over whatever was returned.
void rethrow(const std::optional<PowerUIError>& error) {
    // Passing the PowerUIError on as it is keeps the system's own description for the user.
    if (error) throw Controller::Error(*error);
}

std::mutex g_sharedControllerMutex;
std::shared_ptr<Controller> g_sharedController;

}  // namespace

// Held by shared pointer by the controller and by each queued block, so a pending block keeps the
// references, the pause and the cached client alive.
struct NativeChargeLimitController::Core {
    platform::PowerUI& powerUI;
    platform::SystemInfo& systemInfo;
    std::function<void(Duration)> pause;
    // Touched only on the queue.
    bool frameworkLoaded = false;
    // Built on the first successful baseClient call and reused by every later one.
    std::shared_ptr<PowerUISmartChargeClient> client;

    struct Bound {
        std::shared_ptr<PowerUISmartChargeClient> client;
        std::shared_ptr<PowerUIClass> cls;
    };

    // Resolves and checks one method; the caller then calls it with exactly
    // the signature checked here.
    static void method(const PowerUIClass& cls, const std::string& selector, const char* result,
                       std::initializer_list<const char*> arguments, bool classSide = false) {
        // Only alloc is checked on the class side; every other selector is an instance method.
        std::optional<PowerUIMethod> m = classSide ? cls.classMethod(selector) : cls.instanceMethod(selector);
        // The count and the type slots run two ahead of the selector's own arguments:
        // initWithClientName: must report 3, and its one type is read at slot 2.
        if (!m || m->argumentCount != arguments.size() + 2) fail("系统充电接口缺失：" + selector);
        if (m->returnType != result) fail("系统充电接口返回类型已变化：" + selector);
        unsigned i = 0;
        for (const char* expected : arguments) {
            auto actual = m->argumentType(i + 2);
            if (!actual) fail("无法核对系统充电参数：" + selector);
            if (*actual != expected) fail("系统充电接口参数类型已变化：" + selector);
            ++i;
        }
    }

    Bound baseClient() {
        // frameworkLoaded is set only after a successful load, so a failed load is tried again on
        // the next request.
        if (!frameworkLoaded) {
            if (!powerUI.loadFramework(platform::PowerUI::kFrameworkPath)) fail("系统PowerUI充电客户端不可用");
            frameworkLoaded = true;
        }
        // The class is looked up on every call, even with a cached client, so each caller checks
        // signatures against the current class.
        auto cls = powerUI.classNamed(platform::PowerUI::kSmartChargeClientClass);
        if (!cls) fail("系统充电类不可用");
        if (client) return {client, cls};
        method(*cls, "alloc", "@", {}, true);
        method(*cls, "initWithClientName:", "@", {"@"});
        auto fresh = cls->alloc();
        auto made = fresh ? fresh->initWithClientName(kClientName) : nullptr;
        if (!made) fail("系统充电客户端构造失败");
        client = made;
        return {client, cls};
    }

    // Parses the leading major.minor: "26.4" and "27" pass (a missing minor stays 0), "26.3" and
    // "26" fail, and an unreadable or absent version counts as too old.
    bool systemIsAtLeast26_4() {
        auto version = systemInfo.stringValue("kern.osproductversion");
        if (!version) return false;
        int major = 0;
        int minor = 0;
        if (std::sscanf(version->c_str(), "%d.%d", &major, &minor) < 1) return false;
        return major > 26 || (major == 26 && minor >= 4);
    }

    // Gate for every charge-limit call: system version first, then the client, then hardware
    // support; optimised charging uses baseClient and skips both checks.
    Bound connection() {
        if (!systemIsAtLeast26_4()) fail("系统原生充电上限需要macOS 26.4或更新版本");
        auto bound = baseClient();
        method(*bound.cls, "isMCLSupported", "B", {});
        if (!bound.client->isMCLSupported()) fail("当前硬件不支持系统原生充电上限");
        return bound;
    }

    Snapshot read() {
        auto bound = connection();
        std::optional<PowerUIError> error;
        method(*bound.cls, "getMCLLimitWithError:", "C", {"^@"});
        const int limit = bound.client->getMCLLimitWithError(error);
        rethrow(error);
        method(*bound.cls, "isMCLCurrentlyEnabled:", "Q", {"^@"});
        // Reusing error is sound because rethrow above threw if it had been set.
        const std::uint64_t state = bound.client->isMCLCurrentlyEnabled(error);
        rethrow(error);
        // Only 0 and 1 are taken as a state; anything else fails rather than being guessed.
        if (state > 1) fail(format("系统原生充电状态暂不可确认（%llu）", static_cast<unsigned long long>(state)));
        if (state == 1) {
            if (limit < 20 || limit > 100) fail(format("系统充电上限返回异常值（%d）", limit));
            return Snapshot{limit, true};
        }
        // A disabled limit is reported only within 80...99, otherwise as 100: disabled at 85 gives
        // {85, false}, disabled at 50 gives {100, false}.
        return Snapshot{limit >= 80 && limit <= 99 ? limit : 100, false};
    }

    bool setMCLLimit(const Bound& bound, int limit) {
        std::optional<PowerUIError> error;
        method(*bound.cls, "setMCLLimit:error:", "B", {"C", "^@"});
        // The narrowing is lossless because write() admits only 80...100.
        bool accepted = bound.client->setMCLLimit(static_cast<std::uint8_t>(limit), error);
        rethrow(error);
        return accepted;
    }

    Snapshot write(int limit) {
        if (limit < 80 || limit > 100) fail("系统充电上限只支持80–100%");
        Snapshot current = read();
        // Nothing to write when the limit is already in force; when disabled, a request for 100 is
        // already met, since 100 means no limit.
        if (current.enabled && current.limit == limit) return Snapshot{limit, true};
        if (!current.enabled && limit == 100) return current;

        auto bound = connection();
        if (!setMCLLimit(bound, limit)) fail("系统未接受充电上限请求");
        // A limit below 100 also needs the feature on: when the fresh read shows it off, it is
        // enabled and the limit set again after enabling.
        if (limit <= 99 && !read().enabled) {
            std::optional<PowerUIError> error;
            method(*bound.cls, "enableMCL:", "B", {"^@"});
            bool enabled = bound.client->enableMCL(error);
            rethrow(error);
            if (!enabled) fail("系统未能开启原生充电上限");
            if (!setMCLLimit(bound, limit)) fail("系统未接受启用后的充电目标");
        }

        // Confirms the write: for 85 the read-back must show {85, true}; for 100 a disabled
        // read-back also counts.
        for (int attempt = 0; attempt < kReadBackAttempts; ++attempt) {
            if (attempt > 0) pause(seconds(kReadBackPause));
            Snapshot shown = read();
            if (shown.enabled && shown.limit == limit) return Snapshot{limit, true};
            if (!shown.enabled && limit == 100) return shown;
        }
        fail("系统已接收目标，回读尚未确认，请稍后重试");
    }

    // Uses baseClient, not connection, so there is no version or limit-support gate; unsupported
    // hardware is a normal {false, false} answer, not an error.
    SmartChargingSnapshot readSmartChargingUnsafe() {
        auto bound = baseClient();
        method(*bound.cls, "isOBCSupported", "B", {});
        if (!bound.client->isOBCSupported()) return SmartChargingSnapshot{false, false};
        std::optional<PowerUIError> error;
        method(*bound.cls, "isSmartChargingCurrentlyEnabled:", "Q", {"^@"});
        const std::uint64_t state = bound.client->isSmartChargingCurrentlyEnabled(error);
        rethrow(error);
        if (state > 1) {
            fail(format("系统优化电池充电状态暂不可确认（%llu）", static_cast<unsigned long long>(state)));
        }
        return SmartChargingSnapshot{true, state == 1};
    }

    SmartChargingSnapshot writeSmartCharging(bool enabled) {
        SmartChargingSnapshot current = readSmartChargingUnsafe();
        if (!current.supported) fail("当前硬件不支持优化电池充电");
        if (current.enabled == enabled) return current;

        auto bound = baseClient();
        // The selector checked here must match the method called below, chosen by the same flag.
        const char* selector = enabled ? "enableSmartCharging:" : "disableSmartCharging:";
        method(*bound.cls, selector, "B", {"^@"});
        std::optional<PowerUIError> error;
        bool accepted = enabled ? bound.client->enableSmartCharging(error) : bound.client->disableSmartCharging(error);
        rethrow(error);
        if (!accepted) fail("系统未接受优化电池充电开关请求");

        for (int attempt = 0; attempt < kReadBackAttempts; ++attempt) {
            if (attempt > 0) pause(seconds(kReadBackPause));
            SmartChargingSnapshot shown = readSmartChargingUnsafe();
            if (shown.enabled == enabled) return shown;
        }
        fail("系统已接收开关请求，回读尚未确认，请稍后重试");
    }

    // A fault of any other kind (an answer the system layer could not make
    // sense of, say) fails this one request; the queue and the process go on.
    template <class T, class Op>
    Result<T> attempt(Op op) {
        try {
            return Result<T>(op());
        } catch (const Error& error) {
            return Result<T>(error);
        } catch (const std::exception& e) {
            Log::writef(kComponent, "系统充电接口调用出错：%s", e.what());
        } catch (...) {
            Log::write(kComponent, "系统充电接口调用出错：未知异常");
        }
        return Result<T>(Failure::unavailable(kFaultText));
    }

    // The caller's completion runs on the queue too, so nothing it throws
    // may leave the block.
    template <class T>
    static void complete(const std::function<void(const Result<T>&)>& completion, const Result<T>& result) {
        if (!completion) return;
        try {
            completion(result);
        } catch (const std::exception& e) {
            Log::writef(kComponent, "充电请求的回调出错：%s", e.what());
        } catch (...) {
            Log::write(kComponent, "充电请求的回调出错：未知异常");
        }
    }
};

NativeChargeLimitController::NativeChargeLimitController(platform::PowerUI& powerUI, platform::SystemInfo& systemInfo)
    : NativeChargeLimitController(powerUI, systemInfo, Options{}) {}

NativeChargeLimitController::NativeChargeLimitController(platform::PowerUI& powerUI, platform::SystemInfo& systemInfo,
                                                         Options options)
    : core_(std::make_shared<Core>(Core{powerUI, systemInfo, std::move(options.pause), false, nullptr})),
      queue_(options.queueExecutor ? std::make_unique<SerialQueue>(kQueueLabel, *options.queueExecutor)
                                   : std::make_unique<SerialQueue>(kQueueLabel)) {
    // The default pause sleeps the queue's thread, so other queued requests wait behind a write's
    // read-backs.
    if (!core_->pause) core_->pause = [](Duration d) { std::this_thread::sleep_for(d); };
}

// The queue drains before it goes; its blocks hold the core.
NativeChargeLimitController::~NativeChargeLimitController() = default;

std::shared_ptr<NativeChargeLimitController> NativeChargeLimitController::shared() {
    std::lock_guard lock(g_sharedControllerMutex);
    return g_sharedController;
}

void NativeChargeLimitController::setShared(std::shared_ptr<NativeChargeLimitController> controller) {
    std::lock_guard lock(g_sharedControllerMutex);
    g_sharedController = std::move(controller);
}

void NativeChargeLimitController::readSmartChargingAsync(SmartChargingCompletion completion) {
    // The block copies core_, not this, so it does not depend on the controller object while
    // pending.
    queue_->async([core = core_, completion = std::move(completion)] {
        auto result = core->attempt<SmartChargingSnapshot>([&] { return core->readSmartChargingUnsafe(); });
        Core::complete(completion, result);
    });
}

void NativeChargeLimitController::setSmartChargingAsync(bool enabled, SmartChargingCompletion completion) {
    queue_->async([core = core_, enabled, completion = std::move(completion)] {
        auto result = core->attempt<SmartChargingSnapshot>([&] { return core->writeSmartCharging(enabled); });
        Core::complete(completion, result);
    });
}

void NativeChargeLimitController::readAsync(SnapshotCompletion completion) {
    queue_->async([core = core_, completion = std::move(completion)] {
        auto result = core->attempt<Snapshot>([&] { return core->read(); });
        Core::complete(completion, result);
    });
}

void NativeChargeLimitController::setAsync(int limit, SnapshotCompletion completion) {
    queue_->async([core = core_, limit, completion = std::move(completion)] {
        auto result = core->attempt<Snapshot>([&] { return core->write(limit); });
        Core::complete(completion, result);
    });
}

// Called on the queue itself (from a completion), sync() runs the work in
// place instead of waiting for itself.
std::optional<int> NativeChargeLimitController::currentLimit() {
    std::optional<int> limit;
    queue_->sync([&] {
        auto result = core_->attempt<Snapshot>([&] { return core_->read(); });
        // A failed read leaves limit empty; a disabled limit maps to 100, whatever kept value
        // read() reported.
        if (result.ok()) limit = result.value().enabled ? result.value().limit : 100;
    });
    return limit;
}

bool NativeChargeLimitController::setLimit(int limit) {
    bool ok = false;
    // Only whether write() threw is kept; the confirmed snapshot is dropped.
    queue_->sync([&] { ok = core_->attempt<Snapshot>([&] { return core_->write(limit); }).ok(); });
    return ok;
}

}  // namespace kelvara::shared
