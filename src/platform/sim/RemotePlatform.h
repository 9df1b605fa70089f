#pragma once
// The platform of a process beside the simulated Mac: everything goes to
// kelvara-simd over its socket in the simulation root, or over the
// privileged channel when the daemon started this process with one.
#include <filesystem>
#include <memory>

#include "platform/Platform.h"
#include "platform/SimulationRoot.h"
#include "platform/sim/RemoteDisplays.h"
#include "platform/sim/RemoteIOKit.h"
#include "platform/sim/RemoteLink.h"
#include "platform/sim/RemoteSystemEvents.h"
#include "platform/sim/RemoteSystemInfo.h"

namespace kelvara::platform::sim {

class RemotePlatform final : public Platform {
public:
    explicit RemotePlatform(const std::filesystem::path& root = SimulationRoot::current())
        : RemotePlatform(RemoteLink::create(root)) {}
    explicit RemotePlatform(std::shared_ptr<RemoteLink> link)
        : link_(std::move(link)), iokit_(link_), systemInfo_(link_), systemEvents_(link_), displays_(link_) {}

    IOKit& iokit() override { return iokit_; }
    SystemInfo& systemInfo() override { return systemInfo_; }
    SystemEvents& systemEvents() override { return systemEvents_; }
    Displays& displays() override { return displays_; }

    bool isPrivileged() const { return link_->isPrivileged(); }
    RemoteLink& link() { return *link_; }

private:
    std::shared_ptr<RemoteLink> link_;
    RemoteIOKit iokit_;
    RemoteSystemInfo systemInfo_;
    RemoteSystemEvents systemEvents_;
    RemoteDisplays displays_;
};

}  // namespace kelvara::platform::sim
