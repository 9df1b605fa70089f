/*
 * Models the framework's smart-charge client class over a machine's smart-charge store, or over a
 * store it owns. One Shared block behind one mutex is held by the PowerUI object and by every
 * Class and Client it hands out, so setters and records see what clients do. loadFramework must
 * succeed before classNamed gives a Class. Class::alloc then gives a Client. Each client call goes
 * through Shared::enter, which records it and applies injected errors. Writes go through change,
 * which can keep reads showing the old values for a set number of state reads.
 */
#include "platform/sim/InProcessPowerUI.h"

#include <functional>

#include "platform/sim/SmartChargeClientClass.h"

namespace kelvara::platform::sim {

namespace {

// The first two argument types are always the receiver and the selector. So describe("B", {"C",
// "^@"}) gives four argument types and an argumentCount of 4.
PowerUIMethod describe(const char* result, std::vector<std::string> arguments) {
    PowerUIMethod m;
    m.returnType = result;
    m.argumentTypes = {std::string("@"), std::string(":")};
    for (auto& a : arguments) m.argumentTypes.emplace_back(std::move(a));
    m.argumentCount = static_cast<unsigned>(m.argumentTypes.size());
    return m;
}

}  // namespace

using kelvara::sim::MachineSmartCharge;
using kelvara::sim::SmartChargeState;

struct InProcessPowerUI::Shared {
    explicit Shared(MachineSmartCharge& store) : system(store) {}
    explicit Shared(std::unique_ptr<MachineSmartCharge> own) : owned(std::move(own)), system(*owned) {}

    // Set only by the profile constructor. It is declared before system, so it is built first and
    // system can bind to *owned.
    std::unique_ptr<MachineSmartCharge> owned;
    MachineSmartCharge& system;
    mutable std::mutex mutex;
    // The stand-in's own settings; the system's fields are read from `system`.
    State knobs;
    // What the reads show while a change is still being confirmed.
    State shown;
    // Reads of the enabled states that still return `shown`. Only isMCLCurrentlyEnabled and
    // isSmartChargingCurrentlyEnabled count it down, through stateRead.
    int lagRemaining = 0;
    // A missing key and a key mapped to nullopt both make method() report the selector as absent.
    std::map<std::string, std::optional<PowerUIMethod>> methods;
    std::map<std::string, PowerUIError> errors;
    std::vector<std::string> calls;
    std::vector<std::string> clientNames;
    // Counts only the first successful load, because loaded stays true from then on.
    int frameworkLoads = 0;
    bool loaded = false;

    // Called with the lock held by every method call.
    bool enter(const std::string& selector, std::optional<PowerUIError>* error) {
        // The call is recorded before the error check, so failing calls also appear in calls().
        // When error is null, an injected error is ignored and the call goes ahead.
        calls.push_back(selector);
        auto it = errors.find(selector);
        if (it == errors.end() || !error) return true;
        *error = it->second;
        return false;
    }
    State target() const {
        // Starts from knobs and overwrites the SmartChargeState base slice with the system's
        // current values. The result pairs the machine's values with the extra settings.
        State s = knobs;
        static_cast<SmartChargeState&>(s) = system.state();
        return s;
    }
    void store(const State& s) {
        knobs = s;
        system.setState(s);
    }
    void change(const std::function<void(SmartChargeState&)>& fn) {
        system.update([&](SmartChargeState& m) {
            fn(m);
            return true;
        });
        // Example with confirmationLag 2: after enableMCL, the first two isMCLCurrentlyEnabled
        // reads return the old state, counting 2 to 1 and then 1 to 0. The third read refreshes
        // shown and returns 1. With lag 0, the change is shown at once.
        lagRemaining = knobs.confirmationLag;
        if (lagRemaining == 0) shown = target();
    }
    const State& visible() {
        // Refreshes whenever no lag is pending, so changes made directly on the machine also
        // appear at once.
        if (lagRemaining == 0) shown = target();
        return shown;
    }
    void stateRead() {
        if (lagRemaining > 0) --lagRemaining;
    }
};

class InProcessPowerUI::Client final : public PowerUISmartChargeClient,
                                       public std::enable_shared_from_this<InProcessPowerUI::Client> {
public:
    explicit Client(std::shared_ptr<Shared> shared) : s_(std::move(shared)) {}

    std::shared_ptr<PowerUISmartChargeClient> initWithClientName(const std::string& name) override {
        std::lock_guard lock(s_->mutex);
        s_->enter("initWithClientName:", nullptr);
        // The null error pointer passed to enter means setError cannot make this call fail.
        // shared_from_this needs the Client to be owned by a shared_ptr, which alloc provides.
        if (s_->knobs.initGivesNil) return nullptr;
        s_->clientNames.push_back(name);
        return shared_from_this();
    }
    bool isMCLSupported() override {
        std::lock_guard lock(s_->mutex);
        s_->enter("isMCLSupported", nullptr);
        // Support flags read the system directly and ignore any pending lag.
        return s_->system.state().mclSupported;
    }
    std::uint8_t getMCLLimitWithError(std::optional<PowerUIError>& error) override {
        std::lock_guard lock(s_->mutex);
        if (!s_->enter("getMCLLimitWithError:", &error)) return 0;
        // Limit reads show the lagged view but do not count the lag down.
        return s_->visible().limit;
    }
    std::uint64_t isMCLCurrentlyEnabled(std::optional<PowerUIError>& error) override {
        std::lock_guard lock(s_->mutex);
        if (!s_->enter("isMCLCurrentlyEnabled:", &error)) return 0;
        auto state = s_->visible().mclState;
        s_->stateRead();
        return state;
    }
    bool setMCLLimit(std::uint8_t limit, std::optional<PowerUIError>& error) override {
        std::lock_guard lock(s_->mutex);
        // A refused set returns false and leaves the error unset and the state unchanged. An
        // injected error also returns false, with the error filled in.
        if (!s_->enter("setMCLLimit:error:", &error) || !s_->knobs.acceptSetLimit) return false;
        s_->change([limit](SmartChargeState& m) { m.limit = limit; });
        return true;
    }
    bool enableMCL(std::optional<PowerUIError>& error) override {
        std::lock_guard lock(s_->mutex);
        if (!s_->enter("enableMCL:", &error) || !s_->knobs.acceptEnable) return false;
        s_->change([](SmartChargeState& m) { m.mclState = 1; });
        return true;
    }
    bool isOBCSupported() override {
        std::lock_guard lock(s_->mutex);
        s_->enter("isOBCSupported", nullptr);
        return s_->system.state().obcSupported;
    }
    std::uint64_t isSmartChargingCurrentlyEnabled(std::optional<PowerUIError>& error) override {
        std::lock_guard lock(s_->mutex);
        if (!s_->enter("isSmartChargingCurrentlyEnabled:", &error)) return 0;
        auto state = s_->visible().smartChargingState;
        s_->stateRead();
        return state;
    }
    bool enableSmartCharging(std::optional<PowerUIError>& error) override { return switchSmart("enableSmartCharging:", 1, error); }
    bool disableSmartCharging(std::optional<PowerUIError>& error) override {
        return switchSmart("disableSmartCharging:", 0, error);
    }
    std::optional<PropertyDict> status() override {
        std::lock_guard lock(s_->mutex);
        s_->enter("status", nullptr);
        // A set statusAnswer replaces the computed dictionary entirely, whatever the system state.
        if (s_->knobs.statusAnswer) return s_->knobs.statusAnswer;
        return statusOf(s_->system.state());
    }

private:
    // Shared by enable and disable. acceptSmartChargingSwitch refuses both directions at once.
    bool switchSmart(const char* selector, std::uint64_t to, std::optional<PowerUIError>& error) {
        std::lock_guard lock(s_->mutex);
        if (!s_->enter(selector, &error) || !s_->knobs.acceptSmartChargingSwitch) return false;
        s_->change([to](SmartChargeState& m) { m.smartChargingState = to; });
        return true;
    }

    std::shared_ptr<Shared> s_;
};

class InProcessPowerUI::Class final : public SmartChargeClientClass {
public:
    explicit Class(std::shared_ptr<Shared> shared) : s_(std::move(shared)) {}

    std::shared_ptr<PowerUISmartChargeClient> alloc() override {
        {
            // The lock is released before the Client is made. alloc is recorded but never fails.
            std::lock_guard lock(s_->mutex);
            s_->enter("alloc", nullptr);
        }
        return std::make_shared<Client>(s_);
    }

private:
    // Description look-ups skip enter, so they are not recorded as calls.
    std::optional<PowerUIMethod> method(const std::string& selector) const override {
        std::lock_guard lock(s_->mutex);
        auto it = s_->methods.find(selector);
        if (it == s_->methods.end()) return std::nullopt;
        return it->second;
    }

    std::shared_ptr<Shared> s_;
};

InProcessPowerUI::InProcessPowerUI(kelvara::sim::Machine& machine)
    : shared_(std::make_shared<Shared>(machine.smartCharge())) {
    // Seeds the shown values from the current state, so reads before any change return them.
    shared_->shown = shared_->target();
    // Starts from the standard descriptions. setMethod can later replace or remove each one.
    for (auto& [selector, method] : standardMethods()) shared_->methods[selector] = method;
}

InProcessPowerUI::InProcessPowerUI(const kelvara::sim::MachineProfile& profile)
    : shared_(std::make_shared<Shared>(std::make_unique<MachineSmartCharge>(profile))) {
    shared_->shown = shared_->target();
    for (auto& [selector, method] : standardMethods()) shared_->methods[selector] = method;
}

InProcessPowerUI::~InProcessPowerUI() = default;

std::map<std::string, PowerUIMethod> InProcessPowerUI::standardMethods() {
    return {
        {"alloc", describe("@", {})},
        {"initWithClientName:", describe("@", {"@"})},
        {"isMCLSupported", describe("B", {})},
        {"getMCLLimitWithError:", describe("C", {"^@"})},
        {"isMCLCurrentlyEnabled:", describe("Q", {"^@"})},
        {"setMCLLimit:error:", describe("B", {"C", "^@"})},
        {"enableMCL:", describe("B", {"^@"})},
        {"isOBCSupported", describe("B", {})},
        {"isSmartChargingCurrentlyEnabled:", describe("Q", {"^@"})},
        {"enableSmartCharging:", describe("B", {"^@"})},
        {"disableSmartCharging:", describe("B", {"^@"})},
        {"status", describe("@", {})},
    };
}

PropertyDict InProcessPowerUI::statusOf(const SmartChargeState& state) {
    // Optimised charging counts as off when unsupported. With obcSupported false and
    // smartChargingState 1, "Enabled" is 0.
    const std::uint64_t enabled = state.obcSupported ? state.smartChargingState : 0;
    return {{"Enabled", PropertyValue::integer(static_cast<std::int64_t>(enabled))}};
}

bool InProcessPowerUI::loadFramework(const std::string& path) {
    std::lock_guard lock(shared_->mutex);
    // The path must match kFrameworkPath exactly. A refused load leaves loaded as it was, so an
    // earlier success still stands.
    if (path != kFrameworkPath || !shared_->knobs.frameworkLoadable) return false;
    if (!shared_->loaded) ++shared_->frameworkLoads;
    shared_->loaded = true;
    return true;
}

std::shared_ptr<PowerUIClass> InProcessPowerUI::classNamed(const std::string& name) {
    std::lock_guard lock(shared_->mutex);
    // Returns nullptr before a load, for any other name, or when the system does not offer the
    // class. Each call makes a new Class over the same Shared block.
    if (!shared_->loaded || name != kSmartChargeClientClass || !shared_->system.state().classOffered) return nullptr;
    return std::make_shared<Class>(shared_);
}

InProcessPowerUI::State InProcessPowerUI::state() const {
    std::lock_guard lock(shared_->mutex);
    // Returns the accepted values even while client reads still show older ones.
    return shared_->target();
}

void InProcessPowerUI::setState(const State& state) {
    std::lock_guard lock(shared_->mutex);
    shared_->store(state);
    shared_->shown = state;
    // Clearing the lag, together with setting shown, makes the new state visible to the next read.
    shared_->lagRemaining = 0;
}

void InProcessPowerUI::setMethod(const std::string& selector, std::optional<PowerUIMethod> method) {
    std::lock_guard lock(shared_->mutex);
    shared_->methods[selector] = std::move(method);
}

void InProcessPowerUI::setError(const std::string& selector, std::optional<PowerUIError> error) {
    std::lock_guard lock(shared_->mutex);
    // An error of nullopt removes any injection for the selector.
    if (error) {
        shared_->errors[selector] = *error;
    } else {
        shared_->errors.erase(selector);
    }
}

std::vector<std::string> InProcessPowerUI::calls() const {
    std::lock_guard lock(shared_->mutex);
    return shared_->calls;
}

void InProcessPowerUI::clearCalls() {
    std::lock_guard lock(shared_->mutex);
    shared_->calls.clear();
}

int InProcessPowerUI::frameworkLoads() const {
    std::lock_guard lock(shared_->mutex);
    return shared_->frameworkLoads;
}

std::vector<std::string> InProcessPowerUI::clientNames() const {
    std::lock_guard lock(shared_->mutex);
    return shared_->clientNames;
}

}  // namespace kelvara::platform::sim
