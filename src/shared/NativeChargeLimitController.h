#pragma once
// The system's own charge features through PowerUI's smart-charge client:
// the native charge limit (held by the firmware, no SMC writes) and
// optimised battery charging. Every private method is checked against the
// signature expected of it before it is called, every write is read back
// until the system confirms it, and every refusal becomes an error whose
// text the user sees.
//
// All PowerUI work runs on one serial queue ("native-charge"); the client
// and the framework are created there lazily and kept. The asynchronous
// entry points complete on that queue; the synchronous ones block their
// caller until the queue has run them.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>

#include "base/Clock.h"
#include "base/Executor.h"
#include "base/SerialQueue.h"
#include "platform/PowerUI.h"
#include "platform/SystemInfo.h"

namespace kelvara::shared {

class NativeChargeLimitController {
public:
    static constexpr const char* kQueueLabel = "com.kelvara.native-charge";
    static constexpr const char* kClientName = "Kelvara";

    struct Snapshot {
        // Enabled: 20...100; not enabled: the kept value in 80...99, or 100.
        int limit = 100;
        bool enabled = false;
        bool operator==(const Snapshot&) const = default;
    };

    struct SmartChargingSnapshot {
        bool supported = false;
        // Always false when not supported.
        bool enabled = false;
        bool operator==(const SmartChargingSnapshot&) const = default;
    };

    // The controller's own refusal, with the text the user sees.
    struct Failure {
        std::string text;
        static Failure unavailable(std::string text) { return Failure{std::move(text)}; }
        const std::string& localizedDescription() const { return text; }
    };

    // A Failure, or an error PowerUI handed back (passed on unchanged).
    class Error {
    public:
        Error(Failure failure) : v_(std::move(failure)) {}
        Error(platform::PowerUIError error) : v_(std::move(error)) {}
        const Failure* failure() const { return std::get_if<Failure>(&v_); }
        const platform::PowerUIError* systemError() const { return std::get_if<platform::PowerUIError>(&v_); }
        const std::string& localizedDescription() const {
            if (auto f = failure()) return f->text;
            return std::get<platform::PowerUIError>(v_).localizedDescription;
        }

    private:
        std::variant<Failure, platform::PowerUIError> v_;
    };

    template <class T>
    class Result {
    public:
        Result(T value) : v_(std::move(value)) {}
        Result(Error error) : v_(std::move(error)) {}
        Result(Failure failure) : v_(Error(std::move(failure))) {}
        bool ok() const { return v_.index() == 0; }
        const T& value() const { return std::get<0>(v_); }
        const Error& error() const { return std::get<1>(v_); }

    private:
        std::variant<T, Error> v_;
    };

    using SnapshotCompletion = std::function<void(const Result<Snapshot>&)>;
    using SmartChargingCompletion = std::function<void(const Result<SmartChargingSnapshot>&)>;

    struct Options {
        // Runs the queue on this executor instead of a thread of its own.
        Executor* queueExecutor = nullptr;
        // The pause between two read-backs, on the queue's thread; sleeps
        // by default.
        std::function<void(Duration)> pause;
    };

    // powerUI and systemInfo must outlive the controller and its queued work.
    NativeChargeLimitController(platform::PowerUI& powerUI, platform::SystemInfo& systemInfo);
    NativeChargeLimitController(platform::PowerUI& powerUI, platform::SystemInfo& systemInfo, Options options);
    ~NativeChargeLimitController();
    NativeChargeLimitController(const NativeChargeLimitController&) = delete;
    NativeChargeLimitController& operator=(const NativeChargeLimitController&) = delete;

    // The process-wide controller, installed at start-up; null until then.
    static std::shared_ptr<NativeChargeLimitController> shared();
    static void setShared(std::shared_ptr<NativeChargeLimitController> controller);

    // Asynchronous: completion on the queue.
    void readSmartChargingAsync(SmartChargingCompletion completion);
    void setSmartChargingAsync(bool enabled, SmartChargingCompletion completion);
    void readAsync(SnapshotCompletion completion);
    // No clamping: a limit outside 80...100 fails in the write.
    void setAsync(int limit, SnapshotCompletion completion);

    // Synchronous, blocking the caller. The limit in force: the limit when
    // enabled, 100 when not, none when the read failed.
    std::optional<int> currentLimit();
    // True when the write did not fail; the caller clamps.
    bool setLimit(int limit);

    SerialQueue& queue() { return *queue_; }

private:
    struct Core;
    std::shared_ptr<Core> core_;
    std::unique_ptr<SerialQueue> queue_;
};

}  // namespace kelvara::shared
