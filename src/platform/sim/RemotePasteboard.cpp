/*
 * Maps the pasteboard's clear, set and get onto one kelvara-simd request each. Failed writes are
 * logged and reported, while a failed read just returns no text.
 */
#include "platform/sim/RemotePasteboard.h"

#include "base/Log.h"

namespace kelvara::platform::sim {

using nlohmann::json;

void RemotePasteboard::clearContents() {
    std::string error;
    if (!link_->request("pasteboard.clear", json::object(), &error)) Log::write("Pasteboard", "not cleared: " + error);
}

bool RemotePasteboard::setString(const std::string& text) {
    std::string error;
    if (link_->request("pasteboard.set", {{"text", text}}, &error)) return true;
    Log::write("Pasteboard", "nothing copied: " + error);
    return false;
}

// No error string is asked for, so a lost link reads silently. A reply lacking a string "text"
// also gives nullopt.
std::optional<std::string> RemotePasteboard::string() {
    auto reply = link_->request("pasteboard.get", json::object());
    if (!reply) return std::nullopt;
    auto it = reply->find("text");
    if (it == reply->end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
}

}  // namespace kelvara::platform::sim
