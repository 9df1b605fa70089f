#pragma once
// PowerUI's smart-charge client on the simulated Mac, in this process. The
// system's values (whether the class is offered, the native limit, optimised
// charging) are the machine's; the stand-in adds what tests need: refusals,
// late confirmation, changed method descriptions and errors, and a record of
// the methods called. Thread-safe.
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/PowerUI.h"
#include "sim/Machine.h"
#include "sim/MachineProfile.h"
#include "sim/MachineSmartCharge.h"

namespace kelvara::platform::sim {

class InProcessPowerUI final : public PowerUI {
public:
    // The system's values and the stand-in's own.
    struct State : kelvara::sim::SmartChargeState {
        bool frameworkLoadable = true;
        bool initGivesNil = false;
        bool acceptSetLimit = true;
        bool acceptEnable = true;
        bool acceptSmartChargingSwitch = true;
        // Reads of an enabled state that still show the old values after a
        // change; a large number stands for a system that never confirms.
        int confirmationLag = 0;
        // What status answers in place of the system's state; none: the
        // system's state.
        std::optional<PropertyDict> statusAnswer;
    };

    // Over the machine's values; the machine must outlive the stand-in and
    // every client it made.
    explicit InProcessPowerUI(kelvara::sim::Machine& machine);
    // Over values of its own, as a machine of the profile leaves the factory.
    explicit InProcessPowerUI(const kelvara::sim::MachineProfile& profile);
    ~InProcessPowerUI() override;

    bool loadFramework(const std::string& path) override;
    std::shared_ptr<PowerUIClass> classNamed(const std::string& name) override;

    // The values the system holds now (what it has accepted, shown or not);
    // setState also writes the system's values to the machine.
    State state() const;
    // Changes the state; the change is visible at once.
    void setState(const State& state);
    // Replaces a method's description (none: the method is missing).
    void setMethod(const std::string& selector, std::optional<PowerUIMethod> method);
    // The method answers with this error from now on (none: no more).
    void setError(const std::string& selector, std::optional<PowerUIError> error);

    // Selectors called, in order ("alloc" included); the description
    // look-ups are not calls.
    std::vector<std::string> calls() const;
    void clearCalls();
    int frameworkLoads() const;
    std::vector<std::string> clientNames() const;

    // The descriptions the real framework gives.
    static std::map<std::string, PowerUIMethod> standardMethods();
    // The status dictionary of a system state: "Enabled" is optimised
    // charging's state as a number.
    static PropertyDict statusOf(const kelvara::sim::SmartChargeState& state);

private:
    struct Shared;
    class Client;
    class Class;
    std::shared_ptr<Shared> shared_;
};

}  // namespace kelvara::platform::sim
