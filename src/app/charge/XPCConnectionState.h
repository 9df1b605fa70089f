#pragma once
// The published summary of the helper link. No equality on purpose:
// observers test the case.
#include <string>

namespace kelvara::app {

class XPCConnectionState {
public:
    enum class Case { Failed, Disconnected, Connecting, Connected };

    static XPCConnectionState failed(std::string message) { return {Case::Failed, std::move(message)}; }
    static XPCConnectionState disconnected() { return {Case::Disconnected, {}}; }
    static XPCConnectionState connecting() { return {Case::Connecting, {}}; }
    static XPCConnectionState connected() { return {Case::Connected, {}}; }

    Case kind() const { return kind_; }
    // The text shown to the user; set for Failed only.
    const std::string& message() const { return message_; }
    bool isFailed() const { return kind_ == Case::Failed; }
    bool isConnected() const { return kind_ == Case::Connected; }

private:
    XPCConnectionState(Case kind, std::string message) : kind_(kind), message_(std::move(message)) {}

    Case kind_;
    std::string message_;
};

}  // namespace kelvara::app
