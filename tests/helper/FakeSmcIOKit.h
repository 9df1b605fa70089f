/*
 * Stands in for IOKit. serviceOpen hands out one fixed connection. callStructMethod checks the
 * shape of each call, records the request, and then returns a scripted failure, a scripted result
 * code, or an answer from the keys map. Writes change the stored bytes, so later reads see them.
 * FakeSystemInfo answers string lookups from a map and has no integer values.
 */
#pragma once
// A scripted AppleSMC user client that records every block it receives, for
// tests of the block layout and the plain-function layer.
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/IOKit.h"
#include "platform/SystemInfo.h"
#include "shared/SMCDriverStruct.h"

namespace kelvara::helper::test {

struct FakeKey {
    std::string type;
    std::vector<std::uint8_t> bytes;
    // When set, key info reports this size instead of bytes.size().
    std::optional<std::uint32_t> announcedSize = std::nullopt;
};

class FakeSmcIOKit : public platform::IOKit {
public:
    std::map<std::string, FakeKey> keys;
    std::vector<shared::SMCDriverStruct> requests;
    bool serviceAvailable = true;
    // Applied to the next call only.
    std::optional<platform::kern_return_t> failNextCall;
    std::optional<std::uint8_t> resultNextCall;
    int closes = 0;

    platform::kern_return_t serviceOpen(const std::string& serviceClass, std::uint32_t type,
                                        platform::io_connect_t* connect) override {
        // Only the "AppleSMC" class with type 0 opens, and only while serviceAvailable is set;
        // anything else gets kIOReturnNotFound.
        if (!serviceAvailable || serviceClass != "AppleSMC" || type != 0) return platform::kIOReturnNotFound;
        *connect = 0x77;
        return platform::kIOReturnSuccess;
    }

    platform::kern_return_t serviceClose(platform::io_connect_t) override {
        ++closes;
        return platform::kIOReturnSuccess;
    }

    platform::kern_return_t callStructMethod(platform::io_connect_t connect, std::uint32_t selector, const void* input,
                                             std::size_t inputSize, void* output, std::size_t* outputSize) override {
        // The connection, the selector and both sizes (80 bytes each way) must match exactly, or
        // the call is refused before it is recorded.
        if (connect != 0x77 || selector != 2 || inputSize != 80 || !outputSize || *outputSize != 80) {
            return platform::kIOReturnBadArgument;
        }
        shared::SMCDriverStruct in;
        std::memcpy(&in, input, sizeof(in));
        // The request is recorded before the scripted failure is checked, so a failed call still
        // shows up in requests.
        requests.push_back(in);
        shared::SMCDriverStruct out;
        std::memset(&out, 0, sizeof(out));
        out.key = in.key;
        // A scripted failure wins and returns without writing any output. A pending resultNextCall
        // is then left for a later call.
        if (failNextCall) {
            auto kr = *failNextCall;
            failNextCall.reset();
            return kr;
        }
        if (resultNextCall) {
            out.result = *resultNextCall;
            resultNextCall.reset();
        } else {
            answer(in, out);
        }
        std::memcpy(output, &out, sizeof(out));
        return platform::kIOReturnSuccess;
    }

    std::vector<platform::PropertyDict> matchingEntryProperties(const std::string&) override { return {}; }

    std::string keyText(std::uint32_t code) const {
        std::string s(4, '\0');
        // Unpacks the code big-endian, top byte first: 0x41424344 gives "ABCD".
        for (int i = 0; i < 4; ++i) s[static_cast<std::size_t>(i)] = static_cast<char>(code >> (24 - 8 * i));
        return s;
    }

private:
    void answer(const shared::SMCDriverStruct& in, shared::SMCDriverStruct& out) {
        auto it = keys.find(keyText(in.key));
        // Key code 0, or a key absent from the map, gets the key-not-found result.
        if (in.key == 0 || it == keys.end()) {
            out.result = shared::kSMCResultKeyNotFound;
            return;
        }
        FakeKey& k = it->second;
        switch (in.command) {
            case shared::kSMCCommandReadKeyInfo:
                // announcedSize lets a test make the reported size disagree with the bytes
                // actually stored.
                out.keyInfo.dataSize = k.announcedSize.value_or(static_cast<std::uint32_t>(k.bytes.size()));
                out.keyInfo.dataType = shared::packSMCCode(k.type);
                break;
            case shared::kSMCCommandReadBytes:
                // At most 32 bytes are copied out. A write stores dataSize bytes, capped at 32, so
                // it can change the key's stored length.
                std::memcpy(out.bytes, k.bytes.data(), std::min<std::size_t>(k.bytes.size(), 32));
                break;
            case shared::kSMCCommandWriteBytes:
                k.bytes.assign(in.bytes, in.bytes + std::min<std::size_t>(in.keyInfo.dataSize, 32));
                break;
            default: out.result = 0x89;
        }
    }
};

class FakeSystemInfo : public platform::SystemInfo {
public:
    std::map<std::string, std::string> strings;
    std::optional<std::string> stringValue(const std::string& name) override {
        auto it = strings.find(name);
        if (it == strings.end()) return std::nullopt;
        return it->second;
    }
    // Every integer lookup is absent.
    std::optional<std::int64_t> intValue(const std::string&) override { return std::nullopt; }
};

}  // namespace kelvara::helper::test
