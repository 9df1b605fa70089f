/*
 * Builds a test rig in three layers. OverlayPlatform wraps a simulated Machine's in-process
 * platform, its OverlayIOKit stands in front of the base IOKit, and an SMCController talks to that
 * overlay. Only struct-method calls are intercepted: each is counted under its four-character key,
 * may be failed or answered from an override, and otherwise goes on to the machine. Service open
 * and close, property lookup and scalar calls pass straight through. All overlay state sits behind
 * one mutex, so tests can change and read it from several threads.
 */
#pragma once
// A simulated Mac with an SMC controller over it. Between the two sits a thin
// overlay on the user client that can stand in for single keys (to pin exact
// telemetry values the machine's physics would overwrite), hide keys, fail
// chosen reads or writes, and count driver calls per key.
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "FakeSmcIOKit.h"
#include "base/ManualExecutor.h"
#include "helper/SMCController.h"
#include "platform/sim/InProcessPlatform.h"
#include "sim/Machine.h"
#include "sim/SmcKey.h"

namespace kelvara::helper::test {

class OverlayIOKit : public platform::IOKit {
public:
    explicit OverlayIOKit(platform::IOKit& inner) : inner_(inner) {}

    // nullopt hides the key (key not found).
    void setKey(const std::string& key, std::optional<FakeKey> value) {
        std::lock_guard lock(mutex_);
        overrides_[key] = std::move(value);
    }
    // Stores the float as little-endian bytes under type "flt ", the layout the flt reader
    // decodes.
    void setFloat(const std::string& key, float v) { setKey(key, FakeKey{"flt ", sim::encodeFltLittleEndian(v)}); }
    void hide(const std::string& key) { setKey(key, std::nullopt); }
    // The count replaces any earlier one. Each read-bytes request for the key then fails until the
    // count reaches zero; key-info requests are never failed.
    void failReads(const std::string& key, int times) {
        std::lock_guard lock(mutex_);
        failReads_[key] = times;
    }
    void failWrites(const std::string& key, int times) {
        std::lock_guard lock(mutex_);
        failWrites_[key] = times;
    }
    // Every struct call is counted, key-info requests included, so one SMC read adds two.
    int calls(const std::string& key) const {
        std::lock_guard lock(mutex_);
        auto it = calls_.find(key);
        return it == calls_.end() ? 0 : it->second;
    }
    int totalCalls() const {
        std::lock_guard lock(mutex_);
        int n = 0;
        for (const auto& [k, c] : calls_) n += c;
        return n;
    }

    platform::kern_return_t serviceOpen(const std::string& c, std::uint32_t t, platform::io_connect_t* out) override {
        return inner_.serviceOpen(c, t, out);
    }
    platform::kern_return_t serviceClose(platform::io_connect_t c) override { return inner_.serviceClose(c); }
    std::vector<platform::PropertyDict> matchingEntryProperties(const std::string& c) override {
        return inner_.matchingEntryProperties(c);
    }

    platform::kern_return_t callScalarMethod(platform::io_connect_t connect, std::uint32_t selector,
                                             std::span<const std::uint64_t> input) override {
        return inner_.callScalarMethod(connect, selector, input);
    }
    platform::kern_return_t callStructMethod(platform::io_connect_t connect, std::uint32_t selector, const void* input,
                                             std::size_t inputSize, void* output, std::size_t* outputSize) override {
        // Copies the input into a local struct to read its key and command. The input must span a
        // whole SMCDriverStruct.
        shared::SMCDriverStruct in;
        std::memcpy(&in, input, sizeof(in));
        std::string key = sim::fourCharText(in.key);
        {
            std::lock_guard lock(mutex_);
            ++calls_[key];
            // Uses up one pending failure and reports whether this call fails; a count of zero or
            // less fails nothing.
            auto failing = [&](std::map<std::string, int>& counts) {
                auto it = counts.find(key);
                if (it == counts.end() || it->second <= 0) return false;
                --it->second;
                return true;
            };
            shared::SMCDriverStruct out;
            std::memset(&out, 0, sizeof(out));
            out.key = in.key;
            bool answered = false;
            if ((in.command == shared::kSMCCommandReadBytes && failing(failReads_)) ||
                (in.command == shared::kSMCCommandWriteBytes && failing(failWrites_))) {
                // The failure is a nonzero result byte inside a successful IOKit return, which the
                // SMC layer reports as a general error.
                out.result = 0x85;
                answered = true;
            } else if (auto it = overrides_.find(key); it != overrides_.end()) {
                answerFrom(it->second, in, out);
                answered = true;
            }
            if (answered) {
                std::memcpy(output, &out, sizeof(out));
                return platform::kIOReturnSuccess;
            }
        }
        // The lock is released before forwarding, so the inner IOKit is never called while mutex_
        // is held.
        return inner_.callStructMethod(connect, selector, input, inputSize, output, outputSize);
    }

private:
    // A hidden key answers key-not-found. Otherwise the reply reports the override's byte count as
    // its size, and a key-info request gets no payload. A read copies at most 32 bytes. A write
    // overwrites at most min(stored size, requested size, 32) bytes in place, so an override never
    // grows: writing 2 bytes to a 1-byte override keeps only the first.
    static void answerFrom(std::optional<FakeKey>& k, const shared::SMCDriverStruct& in, shared::SMCDriverStruct& out) {
        if (!k) {
            out.result = shared::kSMCResultKeyNotFound;
            return;
        }
        out.keyInfo.dataSize = static_cast<std::uint32_t>(k->bytes.size());
        out.keyInfo.dataType = shared::packSMCCode(k->type);
        if (in.command == shared::kSMCCommandReadBytes) {
            std::memcpy(out.bytes, k->bytes.data(), std::min<std::size_t>(k->bytes.size(), 32));
        } else if (in.command == shared::kSMCCommandWriteBytes) {
            std::size_t n = std::min<std::size_t>({k->bytes.size(), in.keyInfo.dataSize, 32});
            std::memcpy(k->bytes.data(), in.bytes, n);
        }
    }

    platform::IOKit& inner_;
    mutable std::mutex mutex_;
    std::map<std::string, std::optional<FakeKey>> overrides_;
    std::map<std::string, int> failReads_;
    std::map<std::string, int> failWrites_;
    std::map<std::string, int> calls_;
};

class OverlayPlatform : public platform::Platform {
public:
    OverlayPlatform(platform::sim::InProcessPlatform& base) : base_(base), overlay_(base.iokit()) {}
    platform::IOKit& iokit() override { return overlay_; }
    platform::SystemInfo& systemInfo() override { return base_.systemInfo(); }
    platform::SystemEvents& systemEvents() override { return base_.systemEvents(); }
    platform::Displays& displays() override { return base_.displays(); }
    OverlayIOKit& overlay() { return overlay_; }

private:
    platform::sim::InProcessPlatform& base_;
    OverlayIOKit overlay_;
};

// The machine, the privileged helper's platform over it and a controller.
struct SimSmc {
    // Members are built in declaration order, which matches their dependencies. The executor and
    // machine come before inProcess, inProcess before platform, and platform before controller.
    explicit SimSmc(sim::MachineProfile profile = sim::MachineProfile::appleSiliconSequoia())
        : machine(std::move(profile)), inProcess(machine, true, executor), platform(inProcess),
          controller(std::make_unique<SMCController>(platform)) {}

    OverlayIOKit& overlay() { return platform.overlay(); }
    // Reads the machine's own key store and bypasses the overlay, so it shows only what reached
    // the machine. Returns nullopt for a missing or empty key.
    std::optional<std::uint8_t> machineByte(const std::string& key) const {
        auto k = machine.smcKey(key);
        if (!k || k->bytes.empty()) return std::nullopt;
        return k->bytes[0];
    }

    ManualExecutor executor;
    sim::Machine machine;
    platform::sim::InProcessPlatform inProcess;
    OverlayPlatform platform;
    std::unique_ptr<SMCController> controller;
};

}  // namespace kelvara::helper::test
