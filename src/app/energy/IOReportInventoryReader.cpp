/*
 * Lazily opens the IOReport library and checks the nine symbols on every snapshot. It subscribes
 * to one group's channels once and reads one sample into rows, recording a raw integer only for
 * the simple format. Rows come back ordered by group, subgroup and name so that consecutive
 * snapshots line up.
 */
#include "app/energy/IOReportInventoryReader.h"

#include <algorithm>

#include "app/energy/EnergyDeltaCalculator.h"

namespace kelvara::app {

const std::vector<std::string>& IOReportInventoryReader::requiredSymbols() {
    static const std::vector<std::string> names{
        "IOReportCopyChannelsInGroup",   "IOReportCreateSubscription",    "IOReportCreateSamples",
        "IOReportIterate",               "IOReportChannelGetChannelName", "IOReportChannelGetSubGroup",
        "IOReportChannelGetUnitLabel",   "IOReportChannelGetFormat",      "IOReportSimpleGetIntegerValue",
    };
    return names;
}

IOReportInventoryReader::IOReportInventoryReader(platform::IOReport* ioreport)
    : ioreport_(ioreport ? ioreport : platform::IOReport::current()) {}

IOReportInventoryReader::Snapshot IOReportInventoryReader::snapshot(const std::string& group) {
    auto failure = [](const char* text) { return Snapshot{{}, std::string(text)}; };
    // A failed open leaves handle_ null, so the next snapshot tries again.
    if (!handle_) {
        if (ioreport_) handle_ = ioreport_->open(platform::IOReport::kLibraryPath);
        if (!handle_) return failure("IOReport库不可用");
    }
    for (const auto& name : requiredSymbols()) {
        if (!handle_->hasSymbol(name)) return failure("IOReport诊断所需符号缺失");
    }
    if (!subscription_) {
        auto desired = handle_->copyChannelsInGroup(group);
        if (!desired) return failure("组目录读取失败");
        // subscribedGroup_ is set even when the subscription fails; the check below then reports
        // the failure, and because subscription_ is still null the next snapshot subscribes
        // afresh.
        subscription_ = handle_->createSubscription(*desired, channels_);
        subscribedGroup_ = group;
    }
    // Once subscribed, a different group is refused rather than resubscribed.
    if (!subscribedGroup_ || *subscribedGroup_ != group) return failure("不能在同一诊断会话切换组");
    if (!subscription_ || !channels_) return failure("订阅失败");
    auto samples = handle_->createSamples(*subscription_, *channels_);
    if (!samples) return failure("采样失败");

    Snapshot result;
    handle_->iterate(*samples, [&](const platform::IOReportChannelSample& sample) {
        IOReportChannelRow row;
        row.group = group;
        row.name = sample.channelName.value_or("");
        row.subgroup = sample.subGroup.value_or("");
        row.unit = sample.unitLabel.value_or("");
        row.format = sample.format;
        if (row.format == platform::IOReportLibrary::kSimpleFormat) {
            row.raw = sample.integerValue;
            // The row counts as an energy counter only when the delta calculator has a divisor for
            // its unit label.
            row.formatNote = EnergyDeltaCalculator::divisor(row.unit) ? "energy_counter" : "unknown_unit";
        } else {
            row.formatNote = "unsupported_format";
        }
        result.rows.push_back(std::move(row));
        return 0;
    });
    // Frees the sample before the rows are sorted.
    samples.reset();
    // Each identity is built once, not at every comparison.
    std::vector<std::pair<std::string, std::size_t>> order;
    order.reserve(result.rows.size());
    for (std::size_t i = 0; i < result.rows.size(); ++i) order.emplace_back(result.rows[i].identity(), i);
    // Stable, so rows with the same identity keep their sample order; the classifier later marks
    // such duplicates invalid.
    std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<IOReportChannelRow> sorted;
    sorted.reserve(order.size());
    for (const auto& [identity, i] : order) sorted.push_back(std::move(result.rows[i]));
    result.rows = std::move(sorted);
    return result;
}

}  // namespace kelvara::app
