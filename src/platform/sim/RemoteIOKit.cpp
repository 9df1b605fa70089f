/*
 * Carries IOKit calls to the daemon as JSON requests and turns replies into kern_return_t codes,
 * handles and decoded dictionaries. Registry walks are cached: a look-up by class clears the
 * records, asks for the tree around its matches and stores each entry's classes, properties and
 * place. Later parent, child, conformance and property queries answer from those records when they
 * can and fall back to a request otherwise. Replies to those fallback requests are also passed
 * through remember, so any records they carry join the cache. The cache is guarded by its own
 * mutex, and records are handed out as copies.
 */
#include "platform/sim/RemoteIOKit.h"

#include <algorithm>
#include <cstring>

#include "platform/sim/RemoteCodec.h"
#include "platform/sim/RemoteProtocol.h"
#include "platform/sim/RemoteWire.h"

namespace kelvara::platform::sim {

using nlohmann::json;

namespace {

// All or nothing: a missing or non-array member gives an empty list, and a single non-unsigned
// item empties the whole result.
std::vector<io_registry_entry_t> entryList(const json& reply, const char* member) {
    std::vector<io_registry_entry_t> out;
    auto list = reply.find(member);
    if (list == reply.end() || !list->is_array()) return out;
    for (const auto& item : *list) {
        if (!item.is_number_unsigned()) return {};
        out.push_back(item.get<io_registry_entry_t>());
    }
    return out;
}

}  // namespace

kern_return_t RemoteIOKit::serviceOpen(const std::string& serviceClass, std::uint32_t type, io_connect_t* connect) {
    if (!connect) return kIOReturnBadArgument;
    auto reply = link_->request("iokit.open", {{"service", serviceClass}, {"type", type}});
    kern_return_t kr = RemoteLink::returnCode(reply);
    if (kr == kIOReturnSuccess) {
        // A success code without a usable handle is reported as an error, and *connect is left
        // untouched.
        auto handle = reply->find("connect");
        if (handle == reply->end() || !handle->is_number_unsigned()) return kIOReturnError;
        *connect = handle->get<io_connect_t>();
    }
    return kr;
}

kern_return_t RemoteIOKit::serviceClose(io_connect_t connect) {
    auto reply = link_->request("iokit.close", {{"connect", connect}});
    return RemoteLink::returnCode(reply);
}

kern_return_t RemoteIOKit::callStructMethod(io_connect_t connect, std::uint32_t selector, const void* input,
                                            std::size_t inputSize, void* output, std::size_t* outputSize) {
    // Output may be null only when the caller's capacity is zero, and input may be null only when
    // it is empty.
    if ((inputSize > 0 && !input) || !outputSize || (*outputSize > 0 && !output)) return kIOReturnBadArgument;
    // The wire's limit: refuse here rather than lose the connection.
    if (inputSize > remote::kMaxMessageBytes / 4 || *outputSize > remote::kMaxMessageBytes / 4) {
        return kIOReturnBadArgument;
    }
    auto reply = link_->request("iokit.call", {{"connect", connect},
                                               {"selector", selector},
                                               {"input", RemoteWire::toHex(static_cast<const std::uint8_t*>(input), inputSize)},
                                               {"outputSize", *outputSize}});
    // No reply has no output either, so this returns before the reply is dereferenced.
    if (!reply) return kIOReturnNoDevice;
    kern_return_t kr = RemoteLink::returnCode(reply);
    auto out = reply->find("output");
    std::optional<std::vector<std::uint8_t>> bytes;
    if (out != reply->end() && out->is_string()) bytes = RemoteWire::fromHex(out->get_ref<const std::string&>());
    // Missing or undecodable output, or more bytes than the caller's buffer holds, leaves output
    // and *outputSize untouched. A daemon success then becomes kIOReturnError, while a daemon
    // failure code is passed on.
    if (!bytes || bytes->size() > *outputSize) return kr == kIOReturnSuccess ? kIOReturnError : kr;
    if (!bytes->empty()) std::memcpy(output, bytes->data(), bytes->size());
    *outputSize = bytes->size();
    return kr;
}

kern_return_t RemoteIOKit::callScalarMethod(io_connect_t connect, std::uint32_t selector,
                                            std::span<const std::uint64_t> input) {
    auto reply = link_->request("iokit.scalar", {{"connect", connect},
                                                 {"selector", selector},
                                                 {"input", json(std::vector<std::uint64_t>(input.begin(), input.end()))}});
    return RemoteLink::returnCode(reply);
}

std::vector<PropertyDict> RemoteIOKit::matchingEntryProperties(const std::string& serviceClass) {
    auto reply = link_->request("iokit.registry", {{"service", serviceClass}});
    std::vector<PropertyDict> entries;
    if (!reply) return entries;
    auto list = reply->find("entries");
    if (list == reply->end() || !list->is_array()) return entries;
    for (const auto& item : *list) {
        auto dict = RemoteCodec::decodeDict(item);
        // One undecodable entry discards every entry, so callers never see a partial list.
        if (!dict) return {};
        entries.push_back(std::move(*dict));
    }
    return entries;
}

// Stores each record the reply carries, keyed by entry ID, and replaces any earlier record for
// that ID wholesale. An item needs an unsigned entry and a classes array. A bad class name,
// properties that fail to decode, a parent that is neither unsigned nor null, or a non-unsigned
// child drops that item entirely.
void RemoteIOKit::remember(const json& reply) {
    auto list = reply.find("records");
    if (list == reply.end() || !list->is_array()) return;
    std::lock_guard lock(recordsMutex_);
    for (const auto& item : *list) {
        if (!item.is_object()) continue;
        auto entry = item.find("entry");
        auto classes = item.find("classes");
        if (entry == item.end() || !entry->is_number_unsigned() || classes == item.end() || !classes->is_array()) continue;
        Record record;
        bool wellFormed = true;
        for (const auto& c : *classes) {
            if (!c.is_string()) wellFormed = false;
            else record.classes.push_back(c.get<std::string>());
        }
        if (auto props = item.find("properties"); props != item.end()) {
            record.properties = RemoteCodec::decodeDict(*props);
            if (!record.properties) wellFormed = false;
        }
        auto parent = item.find("parent");
        auto children = item.find("children");
        // A place is recorded only when both parent and children came, and a null parent is kept
        // as no parent.
        if (parent != item.end() && children != item.end() && children->is_array()) {
            record.placed = true;
            if (parent->is_number_unsigned()) record.parent = parent->get<io_registry_entry_t>();
            else if (!parent->is_null()) wellFormed = false;
            for (const auto& c : *children) {
                if (!c.is_number_unsigned()) wellFormed = false;
                else record.children.push_back(c.get<io_registry_entry_t>());
            }
        }
        if (wellFormed) records_[entry->get<io_registry_entry_t>()] = std::move(record);
    }
}

// A copy is returned, so callers read it without holding the lock.
std::optional<RemoteIOKit::Record> RemoteIOKit::recorded(io_registry_entry_t entry) {
    std::lock_guard lock(recordsMutex_);
    auto it = records_.find(entry);
    if (it == records_.end()) return std::nullopt;
    return it->second;
}

// Records from the previous walk are dropped before asking, even if this request then fails.
std::optional<std::vector<io_registry_entry_t>> RemoteIOKit::matchingEntries(const std::string& serviceClass) {
    {
        std::lock_guard lock(recordsMutex_);
        records_.clear();
    }
    // The tree around the matches comes along: walking it asks nothing more.
    auto reply = link_->request("iokit.matching", {{"class", serviceClass}, {"tree", true}});
    // A reply lacking "entries" is a failure, whereas an "entries" that is not a valid array
    // yields an empty list.
    if (!reply || !reply->contains("entries")) return std::nullopt;
    remember(*reply);
    return entryList(*reply, "entries");
}

std::optional<io_registry_entry_t> RemoteIOKit::parentEntry(io_registry_entry_t entry, const std::string& plane) {
    // Only the service plane is supported, and other planes get no answer without a request.
    if (plane != kIOServicePlane) return std::nullopt;
    // A placed record answers even when it has no parent, so a root returns nullopt without asking
    // the daemon.
    if (auto record = recorded(entry); record && record->placed) return record->parent;
    auto reply = link_->request("iokit.parent", {{"entry", entry}, {"plane", plane}});
    if (!reply) return std::nullopt;
    auto parent = reply->find("parent");
    if (parent == reply->end() || !parent->is_number_unsigned()) return std::nullopt;
    remember(*reply);
    return parent->get<io_registry_entry_t>();
}

std::vector<io_registry_entry_t> RemoteIOKit::childEntries(io_registry_entry_t entry, const std::string& plane) {
    if (plane != kIOServicePlane) return {};
    // A placed record answers from its stored list, and any other entry costs a request.
    if (auto record = recorded(entry); record && record->placed) return record->children;
    auto reply = link_->request("iokit.children", {{"entry", entry}, {"plane", plane}});
    if (!reply) return {};
    remember(*reply);
    return entryList(*reply, "children");
}

bool RemoteIOKit::conformsTo(io_registry_entry_t entry, const std::string& className) {
    // Any record answers, placed or not, so an entry recorded with no classes conforms to nothing.
    if (auto record = recorded(entry)) {
        return std::find(record->classes.begin(), record->classes.end(), className) != record->classes.end();
    }
    auto reply = link_->request("iokit.conforms", {{"entry", entry}, {"class", className}});
    if (!reply) return false;
    auto answer = reply->find("conforms");
    return answer != reply->end() && answer->is_boolean() && answer->get<bool>();
}

std::optional<PropertyDict> RemoteIOKit::entryProperties(io_registry_entry_t entry) {
    // A record without properties answers nullopt and is not asked about again.
    if (auto record = recorded(entry)) return record->properties;
    auto reply = link_->request("iokit.properties", {{"entry", entry}});
    if (!reply) return std::nullopt;
    auto props = reply->find("properties");
    if (props == reply->end()) return std::nullopt;
    return RemoteCodec::decodeDict(*props);
}

}  // namespace kelvara::platform::sim
