#pragma once
// The system's private IOReport library, opened at run time by path. Its
// functions are looked up by name on the open library; the objects it hands
// out (channel dictionaries, subscriptions, samples) are released when their
// last reference goes. Over the simulated Mac's daemon one sample is one
// round trip, whatever the number of channels.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kelvara::platform {

// A dictionary of channels, as the library copies or subscribes them.
class IOReportChannels {
public:
    virtual ~IOReportChannels() = default;
};

class IOReportSubscription {
public:
    virtual ~IOReportSubscription() = default;
};

// One channel of one sample, read through the channel getters.
struct IOReportChannelSample {
    std::optional<std::string> channelName;
    std::optional<std::string> subGroup;
    std::optional<std::string> unitLabel;
    std::int32_t format = 0;
    // IOReportSimpleGetIntegerValue at index 0; meaningful for format 1.
    std::int64_t integerValue = 0;
};

class IOReportSamples {
public:
    virtual ~IOReportSamples() = default;
};

class IOReportLibrary {
public:
    static constexpr std::int32_t kSimpleFormat = 1;

    virtual ~IOReportLibrary() = default;
    // Whether the library exports a function of this name.
    virtual bool hasSymbol(const std::string& name) = 0;

    // Each call below stands for the function of the same name; the caller
    // has checked that it is exported.
    virtual std::shared_ptr<IOReportChannels> copyChannelsInGroup(const std::string& group) = 0;
    // Null on failure; `subscribed` receives the subscribed channels.
    virtual std::shared_ptr<IOReportSubscription> createSubscription(
        IOReportChannels& desired, std::shared_ptr<IOReportChannels>& subscribed) = 0;
    virtual std::shared_ptr<IOReportSamples> createSamples(IOReportSubscription& subscription,
                                                           IOReportChannels& channels) = 0;
    // Calls body once per channel sample while it answers 0.
    virtual void iterate(IOReportSamples& samples,
                         const std::function<int(const IOReportChannelSample&)>& body) = 0;
};

class IOReport {
public:
    static constexpr const char* kLibraryPath = "/usr/lib/libIOReport.dylib";

    virtual ~IOReport() = default;
    // Opens the library with lazy binding; null when it cannot be opened.
    virtual std::shared_ptr<IOReportLibrary> open(const std::string& path) = 0;

    // The process-wide loader; null until main() (or a test) installs it.
    static IOReport* current();
    static void setCurrent(IOReport* ioreport);
};

}  // namespace kelvara::platform
