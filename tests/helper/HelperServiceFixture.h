/*
 * Builds a HelperService over a simulated Mac for tests. GatePlatform passes the overlay
 * platform's services through unchanged except IOKit, which it replaces with GateIOKit. GateIOKit
 * forwards every call to the inner IOKit, but answers serviceOpen with kIOReturnNotPermitted while
 * openFails is set. HelperServiceRig owns the SMCController, FakePmset, Darwin notification center
 * and config folder, and restartHelper wires them into a new PowerBehaviorController and
 * HelperService. flagText runs one callback-style method and returns its single reply.
 */
#pragma once
// A helper service over an in-process simulated Mac with the privileged
// channel: the SMC controller sits on the key overlay of SimSmcFixture and
// behind a gate that can make the SMC impossible to open; pmset is a fake
// that records its arguments; termination is recorded, not performed.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "SimSmcFixture.h"
#include "helper/HelperService.h"
#include "helper/PowerBehaviorController.h"
#include "platform/sim/InProcessDarwinNotifications.h"

namespace kelvara::helper::test {

class GateIOKit : public platform::IOKit {
public:
    explicit GateIOKit(platform::IOKit& inner) : inner_(inner) {}
    // Only serviceOpen reads this; while it is true the SMC cannot be opened, yet a connection
    // already open keeps working because every other call still reaches the inner IOKit.
    std::atomic<bool> openFails{false};

    platform::kern_return_t serviceOpen(const std::string& c, std::uint32_t t, platform::io_connect_t* out) override {
        if (openFails) return platform::kIOReturnNotPermitted;
        return inner_.serviceOpen(c, t, out);
    }
    platform::kern_return_t serviceClose(platform::io_connect_t c) override { return inner_.serviceClose(c); }
    platform::kern_return_t callStructMethod(platform::io_connect_t connect, std::uint32_t selector, const void* input,
                                             std::size_t inputSize, void* output, std::size_t* outputSize) override {
        return inner_.callStructMethod(connect, selector, input, inputSize, output, outputSize);
    }
    platform::kern_return_t callScalarMethod(platform::io_connect_t connect, std::uint32_t selector,
                                             std::span<const std::uint64_t> input) override {
        return inner_.callScalarMethod(connect, selector, input);
    }
    std::vector<platform::PropertyDict> matchingEntryProperties(const std::string& c) override {
        return inner_.matchingEntryProperties(c);
    }

private:
    platform::IOKit& inner_;
};

class GatePlatform : public platform::Platform {
public:
    // gate_ wraps the base platform's IOKit by reference, so base must outlive this platform.
    explicit GatePlatform(OverlayPlatform& base) : base_(base), gate_(base.iokit()) {}
    platform::IOKit& iokit() override { return gate_; }
    platform::SystemInfo& systemInfo() override { return base_.systemInfo(); }
    platform::SystemEvents& systemEvents() override { return base_.systemEvents(); }
    platform::Displays& displays() override { return base_.displays(); }
    GateIOKit& gate() { return gate_; }

private:
    OverlayPlatform& base_;
    GateIOKit gate_;
};

class FakePmset : public PmsetRunner {
public:
    // Records the arguments and returns the current canned result; the mutex lets answer and calls
    // share that state with run.
    PmsetResult run(const std::vector<std::string>& arguments) override {
        std::lock_guard lock(mutex_);
        calls_.push_back(arguments);
        return result_;
    }
    void answer(bool success, std::string output) {
        std::lock_guard lock(mutex_);
        result_ = {success, std::move(output)};
    }
    std::vector<std::vector<std::string>> calls() const {
        std::lock_guard lock(mutex_);
        return calls_;
    }

private:
    mutable std::mutex mutex_;
    // Until answer is called, every run succeeds with empty output.
    PmsetResult result_{true, ""};
    std::vector<std::vector<std::string>> calls_;
};

// What one flag+text style reply said.
struct FlagText {
    bool flag = false;
    std::string text;
    bool operator==(const FlagText&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const FlagText& r) {
    // Prints as YES or NO followed by the quoted text, so gtest failure messages show the reply.
    return os << (r.flag ? "YES " : "NO ") << '"' << r.text << '"';
}

// A fresh folder, removed with everything in it.
class TempDir {
public:
    TempDir() {
        char pattern[] = "/tmp/kelvara-helper-XXXXXX";
        // mkdtemp fills in the X's in place; on failure path_ stays empty and the destructor
        // deletes nothing.
        if (const char* made = ::mkdtemp(pattern)) path_ = made;
    }
    ~TempDir() {
        std::error_code ec;
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        if (!path_.empty()) std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

struct HelperServiceRig {
    // platform is built from mac.platform in the initializer list, so mac must stay declared
    // before platform.
    explicit HelperServiceRig(sim::MachineProfile profile = sim::MachineProfile::appleSiliconSequoia(),
                              bool smcOpens = true, std::filesystem::path savedValuesFile = {})
        : mac(std::move(profile)), platform(mac.platform) {
        // The gate is set before the SMCController exists, so the controller's first open attempt
        // already meets it.
        platform.gate().openFails = !smcOpens;
        smc = std::make_unique<SMCController>(platform, std::move(savedValuesFile));
        pmset = std::make_shared<FakePmset>();
        darwin = std::make_shared<platform::sim::InProcessDarwinNotifications>();
        restartHelper();
    }

    // A new helper process: its controller reads the files the last one left.
    void restartHelper() {
        // The old service goes first because it holds a raw pointer to power, which the next line
        // replaces.
        service = nullptr;
        power = std::make_unique<PowerBehaviorController>(*smc, configDir.path());
        HelperService::Dependencies d;
        d.smc = smc.get();
        d.power = power.get();
        d.pmset = pmset;
        d.darwinNotifications = darwin;
        d.version = [] { return std::string("0.1.137"); };
        // Exits are recorded, so the rig and the test keep running after a method asks to
        // terminate.
        d.terminate = [this](int status) { exitStatuses.push_back(status); };
        service = std::make_unique<HelperService>(std::move(d));
    }

    // Every SMC method here replies before it returns.
    template <class Call>
    FlagText flagText(Call call) {
        std::optional<FlagText> r;
        // Replies are counted as well as kept, so a method that replies twice or never fails the
        // expectation below.
        int replies = 0;
        call(*service, [&](bool f, std::string t) {
            ++replies;
            r = FlagText{f, std::move(t)};
        });
        EXPECT_EQ(replies, 1);
        // A missing reply comes back as a failure whose text matches no real reply.
        return r.value_or(FlagText{false, "<no reply>"});
    }

    FlagText enableCharging() { return flagText([](HelperService& s, auto r) { s.enableChargingWithReply(r); }); }
    FlagText disableCharging() { return flagText([](HelperService& s, auto r) { s.disableChargingWithReply(r); }); }
    FlagText enableDischarge() { return flagText([](HelperService& s, auto r) { s.enableDischargeWithReply(r); }); }
    FlagText disableDischarge() { return flagText([](HelperService& s, auto r) { s.disableDischargeWithReply(r); }); }

    std::optional<std::uint8_t> byte(const std::string& key) const { return mac.machineByte(key); }
    PowerBehaviorController::DesiredChargingState desired() const { return power->desiredState(); }

    // Members are destroyed in reverse order, so service goes before the power and smc objects it
    // holds raw pointers to, and configDir is removed last.
    TempDir configDir;
    SimSmc mac;
    GatePlatform platform;
    std::unique_ptr<SMCController> smc;
    std::unique_ptr<PowerBehaviorController> power;
    std::shared_ptr<FakePmset> pmset;
    std::shared_ptr<platform::sim::InProcessDarwinNotifications> darwin;
    std::vector<int> exitStatuses;
    std::unique_ptr<HelperService> service;
};

}  // namespace kelvara::helper::test
