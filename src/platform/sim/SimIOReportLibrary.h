#pragma once
// The IOReport library over the simulated Mac's channel data: channel
// dictionaries and subscriptions name a group, a samples object holds one
// copy of every channel, taken by one call to `sampleGroup` (one round trip
// over the daemon). Shared by the in-process and the remote platform.
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/IOReport.h"

namespace kelvara::platform::sim {

struct SimIOReportChannels final : IOReportChannels {
    explicit SimIOReportChannels(std::string g) : group(std::move(g)) {}
    std::string group;
};

struct SimIOReportSubscription final : IOReportSubscription {
    explicit SimIOReportSubscription(std::string g) : group(std::move(g)) {}
    std::string group;
};

struct SimIOReportSamples final : IOReportSamples {
    std::vector<IOReportChannelSample> channels;
};

class SimIOReportLibrary final : public IOReportLibrary {
public:
    struct Backend {
        std::function<bool(const std::string& symbol)> hasSymbol;
        std::function<bool(const std::string& group)> hasGroup;
        // Every channel of the group now; none on failure.
        std::function<std::optional<std::vector<IOReportChannelSample>>(const std::string& group)> sampleGroup;
    };

    explicit SimIOReportLibrary(Backend backend) : backend_(std::move(backend)) {}

    bool hasSymbol(const std::string& name) override { return backend_.hasSymbol(name); }

    std::shared_ptr<IOReportChannels> copyChannelsInGroup(const std::string& group) override {
        if (!backend_.hasGroup(group)) return nullptr;
        return std::make_shared<SimIOReportChannels>(group);
    }

    std::shared_ptr<IOReportSubscription> createSubscription(IOReportChannels& desired,
                                                             std::shared_ptr<IOReportChannels>& subscribed) override {
        auto* channels = dynamic_cast<SimIOReportChannels*>(&desired);
        if (!channels) return nullptr;
        subscribed = std::make_shared<SimIOReportChannels>(channels->group);
        return std::make_shared<SimIOReportSubscription>(channels->group);
    }

    std::shared_ptr<IOReportSamples> createSamples(IOReportSubscription& subscription, IOReportChannels&) override {
        auto* sub = dynamic_cast<SimIOReportSubscription*>(&subscription);
        if (!sub) return nullptr;
        auto channels = backend_.sampleGroup(sub->group);
        if (!channels) return nullptr;
        auto samples = std::make_shared<SimIOReportSamples>();
        samples->channels = std::move(*channels);
        return samples;
    }

    void iterate(IOReportSamples& samples, const std::function<int(const IOReportChannelSample&)>& body) override {
        auto* sim = dynamic_cast<SimIOReportSamples*>(&samples);
        if (!sim) return;
        for (const auto& channel : sim->channels) {
            if (body(channel) != 0) return;
        }
    }

private:
    Backend backend_;
};

}  // namespace kelvara::platform::sim
