/*
 * Compares the port registry seen through the daemon with that of a local Machine set up the same
 * way, and checks the port commands. walk looks up IOPortTransportStateCC entries, goes to each
 * one's IOService parent, and prints an indented tree of matching classes and encoded properties,
 * so two IOKit views can be compared as strings. The tests also check that walking an
 * already-fetched look-up sends no request to the daemon, that entries from an older snapshot
 * become unreadable after a change, and that bad port commands change nothing.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <csignal>
#include <functional>

#include "platform/sim/InProcessIOKit.h"
#include "platform/sim/RemoteCodec.h"
#include "platform/sim/RemotePlatform.h"
#include "sim/Machine.h"
#include "sim/SimdTestDaemon.h"

using namespace kelvara;
using kelvara::platform::sim::RemotePlatform;
using kelvara::sim::testing::SimdTestDaemon;
using nlohmann::json;

namespace {

// The port registry as seen through one IOKit: every entry under each port
// entry's parent, with its classes and properties.
std::string walkFrom(platform::IOKit& iokit, const std::vector<platform::io_registry_entry_t>& ports) {
    std::string out;
    const char* classes[] = {"IOPortTransportStateCC", "IOPortTransportComponentCCUSBPDSOP", "IOPortTransportStateUSB2",
                             "IOPortFeaturePowerIn", "IOPortFeaturePowerOut", "IOPortFeaturePowerSource"};
    // std::function lets the lambda call itself; each level adds two spaces of indent.
    std::function<void(platform::io_registry_entry_t, int)> visit = [&](platform::io_registry_entry_t e, int depth) {
        out += std::string(depth * 2, ' ');
        for (const char* c : classes) {
            if (iokit.conformsTo(e, c)) out += std::string(c) + " ";
        }
        auto props = iokit.entryProperties(e);
        // Properties are encoded through RemoteCodec into JSON text, so the local and remote views
        // print identically; an entry that cannot be read prints "unreadable".
        out += props ? platform::sim::RemoteCodec::encode(*props).dump() : "unreadable";
        out += "\n";
        for (auto child : iokit.childEntries(e, platform::kIOServicePlane)) visit(child, depth + 1);
    };
    for (auto port : ports) {
        auto parent = iokit.parentEntry(port, platform::kIOServicePlane);
        // A port without a parent replaces the whole result with "no parent", so the comparison
        // fails.
        if (!parent) return "no parent";
        EXPECT_FALSE(iokit.parentEntry(port, "IODeviceTree"));
        visit(*parent, 0);
    }
    return out;
}

std::string walk(platform::IOKit& iokit) {
    auto ports = iokit.matchingEntries("IOPortTransportStateCC");
    return ports ? walkFrom(iokit, *ports) : "look-up failed";
}

TEST(SimdPorts, CommandsChangeTheRegistrySeenThroughTheDaemon) {
    SimdTestDaemon daemon({"--speed", "0"});
    ASSERT_TRUE(daemon.ready()) << daemon.startupLog();

    auto attached = daemon.tool({"port", "3", "device", "usb3", "--vendor", "0x05AC", "--supply", "1500"});
    ASSERT_EQ(attached.exitCode, 0) << attached.err;
    auto charger = daemon.tool({"port", "4", "charger", "30"});
    ASSERT_EQ(charger.exitCode, 0) << charger.err;
    auto list = daemon.tool({"port", "list", "--json"});
    ASSERT_EQ(list.exitCode, 0) << list.err;
    json ports = json::parse(list.out);
    // Entries are listed by index from 0, while commands number ports from 1: index 0 is the
    // adapter inlet, which is port 1, and port 3 is index 2.
    ASSERT_EQ(ports.size(), 4u);
    EXPECT_EQ(ports[0]["attached"], "charger");  // the adapter on the MagSafe inlet
    EXPECT_EQ(ports[2]["attached"], "usb3");
    EXPECT_EQ(ports[2]["vendor"], 0x05AC);
    EXPECT_EQ(ports[2]["supplyMW"], 1500);
    EXPECT_EQ(ports[3]["watts"], 30);

    // The same machine built here gives the same registry, entry by entry.
    sim::Machine local;
    // Mirrors the daemon command for port 3: a usb3 device with vendor 0x05AC and a supply of 1500
    // mW.
    local.ports().attach(3, {sim::PortAttachment::Kind::device, 0, sim::PortDevice::usb3, 0x05AC, std::nullopt, 1500});
    sim::PortAttachment thirtyWatts;
    thirtyWatts.kind = sim::PortAttachment::Kind::charger;
    thirtyWatts.chargerWatts = 30;
    local.ports().attach(4, thirtyWatts);
    platform::sim::InProcessIOKit localKit(local, false);
    RemotePlatform remote(daemon.root());
    const std::string seen = walk(remote.iokit());
    EXPECT_EQ(seen, walk(localKit));
    EXPECT_NE(seen.find("USB-PD"), std::string::npos);

    // The look-up brings the tree around the ports: walking it asks the
    // daemon nothing, so a daemon that does not answer changes nothing.
    auto portEntries = remote.iokit().matchingEntries("IOPortTransportStateCC");
    ASSERT_TRUE(portEntries);
    ::kill(daemon.pid(), SIGSTOP);
    const std::string fromOneRequest = walkFrom(remote.iokit(), *portEntries);
    ::kill(daemon.pid(), SIGCONT);
    EXPECT_EQ(fromOneRequest, seen);

    // An entry of an older snapshot names nothing once the ports change.
    auto before = remote.iokit().matchingEntries("IOPortTransportStateCC");
    ASSERT_TRUE(before && !before->empty());
    ASSERT_EQ(daemon.tool({"port", "3", "empty"}).exitCode, 0);
    ASSERT_TRUE(remote.iokit().matchingEntries("IOPortTransportStateCC"));
    // After port 3 is emptied, an entry from the earlier look-up yields no properties.
    EXPECT_FALSE(remote.iokit().entryProperties(before->front()));
    EXPECT_NE(walk(remote.iokit()), seen);
}

TEST(SimdPorts, RefusedAndBadPortCommandsChangeNothing) {
    SimdTestDaemon daemon({"--speed", "0"});
    ASSERT_TRUE(daemon.ready()) << daemon.startupLog();
    auto before = daemon.tool({"port", "list", "--json"});
    ASSERT_EQ(before.exitCode, 0) << before.err;
    // Each case is refused: a missing or incomplete command, port 0 and port 9 out of range, an
    // unknown device, a vendor above 0xFFFF, a negative supply, zero watts, a bad format, and the
    // adapter's inlet.
    const std::vector<std::vector<std::string>> cases = {
        {"port"},
        {"port", "0", "empty"},
        {"port", "2"},
        {"port", "2", "device", "hdmi"},
        {"port", "2", "device", "usb2", "--vendor", "0x10000"},
        {"port", "2", "device", "usb2", "--vendor"},
        {"port", "2", "device", "usb2", "--supply", "-1"},
        {"port", "2", "charger", "0"},
        {"port", "list", "--yaml"},
        {"port", "1", "charger", "60"},  // the adapter's inlet
        {"port", "9", "empty"},          // no such port
    };
    for (const auto& args : cases) {
        std::string joined;
        for (const auto& a : args) joined += a + " ";
        SCOPED_TRACE(joined);
        auto r = daemon.tool(args);
        EXPECT_NE(r.exitCode, 0);
        EXPECT_FALSE(r.err.empty());
    }
    // The list must be unchanged after all refused commands.
    EXPECT_EQ(json::parse(daemon.tool({"port", "list", "--json"}).out), json::parse(before.out));
}

}  // namespace
