/*
 * Creates and releases power assertions on a Machine's power model under a fixed pid and owner,
 * and groups the machine's assertions by process. Creation accepts only the "on" level and needs a
 * non-null id pointer, and a zero id from the machine counts as a bad argument.
 */
#include "platform/sim/InProcessPowerAssertions.h"

namespace kelvara::platform::sim {

kern_return_t InProcessPowerAssertions::createWithName(const std::string& type, int level, const std::string& name,
                                                       IOPMAssertionID* id) {
    if (!id || level != kIOPMAssertionLevelOn) return kIOReturnBadArgument;
    *id = machine_.power().createAssertion(pid_, owner_, type, name);
    return *id ? kIOReturnSuccess : kIOReturnBadArgument;
}

kern_return_t InProcessPowerAssertions::release(IOPMAssertionID id) {
    return machine_.power().releaseAssertion(id) ? kIOReturnSuccess : kIOReturnNotFound;
}

std::optional<std::map<std::int64_t, PropertyValue>> InProcessPowerAssertions::assertionsByProcess() {
    return byProcess(machine_);
}

// Arrays are built per pid first and then moved into array values. Two assertions under pid 42
// give one entry: an array of two {AssertType, AssertName} dictionaries. Pids without assertions
// are absent.
std::map<std::int64_t, PropertyValue> InProcessPowerAssertions::byProcess(const kelvara::sim::Machine& machine) {
    std::map<std::int64_t, PropertyArray> lists;
    for (const auto& a : machine.power().assertions()) {
        lists[a.pid].push_back(PropertyValue::dict(
            PropertyDict{{"AssertType", PropertyValue::string(a.type)}, {"AssertName", PropertyValue::string(a.name)}}));
    }
    std::map<std::int64_t, PropertyValue> result;
    for (auto& [pid, list] : lists) result.emplace(pid, PropertyValue::array(std::move(list)));
    return result;
}

}  // namespace kelvara::platform::sim
