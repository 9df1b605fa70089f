#pragma once
// Reads a keyed archive (the object graph format of the system's property
// lists: "$objects" by UID, the root under "$top"/"root", classes named by
// "$classname", arrays as "NS.objects"). The archive comes from a file the
// program does not own, so the whole graph reached from the root is checked
// before anything is decoded: every UID in range, no reference cycles, no
// nesting deeper than kMaxDepth, only the one requested class, arrays and
// plain values, and every key and string plist text. A damaged archive
// decodes to nothing.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/PlistLimits.h"
#include "platform/PropertyValue.h"

namespace kelvara::app {

class KeyedUnarchiver;

// One archived object's fields, as a decoding class reads them.
class KeyedArchiveCoder {
public:
    // A referenced plain value (text, number, boolean, data); nothing
    // when missing, null or of another kind.
    std::optional<platform::PropertyValue> decodeObject(const std::string& key) const;
    // 0 when missing or not an integer.
    std::int64_t decodeInteger(const std::string& key) const;
    // false when missing or not a boolean.
    bool decodeBool(const std::string& key) const;

private:
    friend class KeyedUnarchiver;
    KeyedArchiveCoder(const KeyedUnarchiver& archive, void* object) : archive_(archive), object_(object) {}

    const KeyedUnarchiver& archive_;
    void* object_;
};

class KeyedUnarchiver {
public:
    static constexpr std::size_t kMaxBytes = 64 * 1024;
    static constexpr int kMaxDepth = 8;
    // An archive's list is flat: its root dictionary, "$objects", an object,
    // its "NS.objects", and in XML a UID's dictionary: five levels.
    static constexpr PlistLimits kLimits{kMaxBytes, 8};

    // Nothing when the data is too large, not a property list, or lacks
    // "$objects" or "$top".
    static std::unique_ptr<KeyedUnarchiver> open(const std::vector<std::uint8_t>& data);
    ~KeyedUnarchiver();
    KeyedUnarchiver(const KeyedUnarchiver&) = delete;
    KeyedUnarchiver& operator=(const KeyedUnarchiver&) = delete;

    // The root object as an array whose every element is of the archived
    // class, each made by T(const KeyedArchiveCoder&); nothing otherwise.
    template <class T>
    std::optional<std::vector<T>> decodeRootArray(const std::string& archivedClassName) const {
        auto coders = rootArrayObjects(archivedClassName);
        if (!coders) return std::nullopt;
        std::vector<T> out;
        out.reserve(coders->size());
        for (const auto& coder : *coders) out.emplace_back(coder);
        return out;
    }

private:
    friend class KeyedArchiveCoder;
    explicit KeyedUnarchiver(void* plist);

    std::optional<std::vector<KeyedArchiveCoder>> rootArrayObjects(const std::string& className) const;
    // The object a reference names; null when it is not a reference in range.
    void* resolve(void* reference) const;

    void* plist_;
    // "$objects" indexed once: libplist reaches an item by index by walking
    // the array from its start.
    std::vector<void*> objects_;
    void* top_ = nullptr;
};

}  // namespace kelvara::app
