// What the I/O registry says about the battery and the USB-C ports, in the
// typed form it crosses the wire in: {"battery": {properties}, "ports":
// [entry...]}, an entry being {"classes": [...], "properties": {...},
// "children": [entry...]}. The battery entry is read into a status, the
// ports are walked as the ports list walks them and every text of theirs
// is made.
#include <cstddef>
#include <cstdint>
#include <optional>

#include "app/model/BatteryRegistryReader.h"
#include "app/model/TypeCPortService.h"
#include "platform/sim/RemoteCodec.h"
#include "support/RegistryFixture.h"

namespace {

using namespace kelvara;
using nlohmann::json;
using platform::sim::RemoteCodec;

void addEntry(test::RegistryFixture& registry, std::optional<test::RegistryFixture::Id> parent, const json& entry,
              int depth) {
    if (!entry.is_object() || depth > RemoteCodec::kMaxDepth) return;
    std::vector<std::string> classes;
    if (auto list = entry.find("classes"); list != entry.end() && list->is_array()) {
        for (const auto& name : *list) {
            if (name.is_string()) classes.push_back(name.get<std::string>());
        }
    }
    platform::PropertyDict properties;
    if (auto found = entry.find("properties"); found != entry.end()) {
        properties = RemoteCodec::decodeDict(*found).value_or(platform::PropertyDict{});
    }
    auto id = registry.add(parent, std::move(classes), std::move(properties));
    if (auto children = entry.find("children"); children != entry.end() && children->is_array()) {
        for (const auto& child : *children) addEntry(registry, id, child, depth + 1);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto input = json::parse(data, data + size, nullptr, false);
    if (!input.is_object()) return 0;

    app::BatteryStatus status;
    if (auto battery = input.find("battery"); battery != input.end()) {
        if (auto properties = RemoteCodec::decodeDict(*battery)) {
            (void)app::BatteryRegistryReader::snapshot(*properties, false, WallTime{});
            status = app::BatteryRegistryReader::snapshot(*properties, true, WallTime{});
        }
    }

    test::RegistryFixture registry;
    if (auto ports = input.find("ports"); ports != input.end() && ports->is_array()) {
        for (const auto& entry : *ports) addEntry(registry, std::nullopt, entry, 0);
    }
    const auto ports = app::TypeCPortService(registry).readPorts();
    for (const auto& port : ports) {
        (void)port.displayName();
        (void)port.hasDataConnection();
        (void)port.conciseDataText();
        (void)port.conciseProtocolText();
        (void)port.detailHeadline();
        (void)port.detailSubtitle();
        (void)port.negotiatedContractText();
        (void)port.chargerDeclaredMaxPowerMW();
        (void)port.connectionIndicatorRole(ports, status);
        (void)app::TypeCPortInfo::liveInletWatts(port, ports, status);
        for (const auto& option : port.powerOptions) (void)option.displayText();
    }
    return 0;
}
