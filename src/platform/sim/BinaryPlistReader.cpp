#include "platform/sim/BinaryPlistReader.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "base/BinaryPlistLayout.h"
#include "base/PlistText.h"
#include "base/Utf8.h"
#include "platform/sim/PlistDate.h"

namespace kelvara::platform::sim {

namespace {

// A string object's text: whole when it is plist text, else its part
// before the first NUL or bad character, to name the entry it drops.
struct DecodedText {
    std::string utf8;
    bool whole = true;
};

// "ASCII" text holds neither a NUL nor a byte above 0x7F.
DecodedText asciiText(std::string_view raw) {
    const bool whole = std::all_of(raw.begin(), raw.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte != 0 && byte < 0x80;
    });
    return {std::string(whole ? raw : validTextPrefix(raw)), whole};
}

// Big-endian UTF-16: a NUL, or a surrogate outside its pair, ends the text.
DecodedText utf16Text(const unsigned char* p, std::uint64_t units) {
    DecodedText text;
    text.utf8.reserve(units);
    for (std::uint64_t i = 0; i < units; ++i) {
        auto code = static_cast<std::uint32_t>(readBigEndian(p + 2 * i, 2));
        if (code >= 0xD800 && code < 0xDC00 && i + 1 < units) {
            const auto low = static_cast<std::uint32_t>(readBigEndian(p + 2 * i + 2, 2));
            if (low >= 0xDC00 && low < 0xE000) {
                code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
                ++i;
            }
        }
        if (code == 0 || (code >= 0xD800 && code < 0xE000)) {
            text.whole = false;
            break;
        }
        appendUtf8(text.utf8, code);
    }
    return text;
}

// An object as read, or why the entry holding it is dropped.
struct Decoded {
    std::optional<PropertyValue> value;  // set exactly when damage is none
    EntryDamage damage = EntryDamage::none;
    int height = 0;  // containers on its deepest path, itself included
};

Decoded damaged(EntryDamage damage, int height = 0) { return {std::nullopt, damage, height}; }

// A dictionary's key: its text, or the valid prefix of it when damage is
// text; empty when the key is no string.
struct DecodedKey {
    std::string text;
    EntryDamage damage = EntryDamage::none;
};

using Read = std::variant<Decoded, PlistRefusal>;

// The objects reached from the root, each read once: later references copy
// the value (containers share their items, which no one changes), so a
// list of shared arrays costs its size, not the tree it unfolds into. A
// value is read up to its first fault, which names the damage. Recursion
// stops at the depth limit, and a container met again on its own path
// refuses the file.
class ObjectReader {
public:
    ObjectReader(std::string_view bytes, const PlistLimits& limits)
        : layout_(bytes), data_(layout_.data), end_(layout_.end), refWidth_(layout_.refWidth), limits_(limits) {}

    PreferencesRead run() {
        if (!layout_.valid) return PlistRefusal::malformed;
        const auto at = layout_.offsetOf(layout_.root);
        if (!at || data_[*at] >> 4 != 0xD) return PlistRefusal::malformed;
        if (limits_.maxDepth < 1) return PlistRefusal::tooDeep;
        const auto sized = sizedBody(*at, 2 * refWidth_);
        if (!sized) return PlistRefusal::malformed;
        const auto [count, body] = *sized;
        state_.assign(layout_.count, State::unseen);
        results_.resize(layout_.count);
        state_[layout_.root] = State::onPath;

        std::vector<PreferencesEntry> entries;
        entries.reserve(count);
        for (std::uint64_t i = 0; i < count; ++i) {
            auto key = readKey(refAt(body, i));
            if (!key) return PlistRefusal::malformed;
            if (key->damage != EntryDamage::none) {
                entries.push_back({std::move(key->text), std::nullopt, key->damage});
                continue;
            }
            const std::uint64_t child = refAt(body, count + i);
            if (auto refusal = decode(child, 2)) return *refusal;
            const Decoded& value = results_[child];
            entries.push_back({std::move(key->text), value.value, value.damage});
        }
        return entries;
    }

private:
    enum class State : std::uint8_t { unseen, onPath, done };

    std::uint64_t refAt(std::uint64_t body, std::uint64_t index) const {
        return layout_.referenceAt(body + index * refWidth_);
    }

    // The count a marker announces and where the body starts; nullopt when
    // that many units of unitBytes run past the objects.
    std::optional<std::pair<std::uint64_t, std::uint64_t>> sizedBody(std::uint64_t at,
                                                                     std::uint64_t unitBytes) const {
        const auto sized = layout_.countAndBody(at);
        if (!sized || sized->first > (end_ - sized->second) / unitBytes) return std::nullopt;
        return sized;
    }

    // The body of a fixed-size object; nullopt past the objects.
    std::optional<const unsigned char*> fixedBody(std::uint64_t at, std::uint64_t width) const {
        if (width > end_ - at - 1) return std::nullopt;
        return data_ + at + 1;
    }

    // Nullopt when the text runs past the objects.
    std::optional<DecodedText> readText(std::uint64_t at) const {
        const bool utf16 = data_[at] >> 4 == 0x6;
        const auto sized = sizedBody(at, utf16 ? 2 : 1);
        if (!sized) return std::nullopt;
        const auto [count, body] = *sized;
        if (utf16) return utf16Text(data_ + body, count);
        return asciiText({reinterpret_cast<const char*>(data_ + body), count});
    }

    // Nullopt for a key outside the objects.
    std::optional<DecodedKey> readKey(std::uint64_t object) const {
        const auto at = layout_.offsetOf(object);
        if (!at) return std::nullopt;
        const unsigned kind = data_[*at] >> 4;
        if (kind != 0x5 && kind != 0x6) return DecodedKey{{}, EntryDamage::invalidValue};
        auto text = readText(*at);
        if (!text) return std::nullopt;
        return DecodedKey{std::move(text->utf8), text->whole ? EntryDamage::none : EntryDamage::text};
    }

    // Reads an object into results_ unless it was read before. It sits
    // `depth` containers deep, the root dictionary being 1.
    std::optional<PlistRefusal> decode(std::uint64_t object, int depth) {
        if (object >= layout_.count || state_[object] == State::onPath) return PlistRefusal::malformed;
        if (state_[object] == State::done) {
            // A shared container may be met deeper than where it was read.
            if (results_[object].height > limits_.maxDepth - depth + 1) return PlistRefusal::tooDeep;
            return std::nullopt;
        }
        const auto at = layout_.offsetOf(object);
        if (!at) return PlistRefusal::malformed;
        const unsigned kind = data_[*at] >> 4;
        const bool container = kind == 0xA || kind == 0xC || kind == 0xD;
        if (container) {
            if (depth > limits_.maxDepth) return PlistRefusal::tooDeep;
            state_[object] = State::onPath;
        }
        // A set is read as an array, as libplist reads it.
        Read read = !container ? readLeaf(*at) : kind == 0xD ? readDict(*at, depth) : readArray(*at, depth);
        if (const auto* refusal = std::get_if<PlistRefusal>(&read)) return *refusal;
        results_[object] = std::get<Decoded>(std::move(read));
        state_[object] = State::done;
        return std::nullopt;
    }

    Read readLeaf(std::uint64_t at) const {
        const unsigned char marker = data_[at];
        const unsigned size = marker & 0x0F;
        switch (marker >> 4) {
            case 0x0:
                if (marker == 0x08 || marker == 0x09) return Decoded{PropertyValue::boolean(marker == 0x09)};
                if (marker == 0x00 || marker == 0x0F) return damaged(EntryDamage::unsupportedKind);
                return damaged(EntryDamage::invalidValue);
            case 0x1: return readInteger(at);
            case 0x2: {
                if (size != 2 && size != 3) return damaged(EntryDamage::invalidValue);
                const std::uint64_t width = std::uint64_t{1} << size;
                const auto body = fixedBody(at, width);
                if (!body) return PlistRefusal::malformed;
                const std::uint64_t bits = readBigEndian(*body, width);
                return Decoded{PropertyValue::real(
                    size == 2 ? std::bit_cast<float>(static_cast<std::uint32_t>(bits)) : std::bit_cast<double>(bits))};
            }
            case 0x3: {
                if (size != 3) return damaged(EntryDamage::invalidValue);
                const auto body = fixedBody(at, 8);
                if (!body) return PlistRefusal::malformed;
                const auto seconds = std::bit_cast<double>(readBigEndian(*body, 8));
                if (!std::isfinite(seconds)) return damaged(EntryDamage::invalidValue);
                const auto date = dateFromPlistSeconds(seconds);
                if (!date) return damaged(EntryDamage::notKeptExactly);
                return Decoded{PropertyValue::date(*date)};
            }
            case 0x4: {
                const auto sized = sizedBody(at, 1);
                if (!sized) return PlistRefusal::malformed;
                const unsigned char* body = data_ + sized->second;
                return Decoded{PropertyValue::data(PropertyData(body, body + sized->first))};
            }
            case 0x5:
            case 0x6: {
                auto text = readText(at);
                if (!text) return PlistRefusal::malformed;
                if (!text->whole) return damaged(EntryDamage::text);
                return Decoded{PropertyValue::string(std::move(text->utf8))};
            }
            case 0x8: return damaged(EntryDamage::unsupportedKind);
            default: return damaged(EntryDamage::invalidValue);
        }
    }

    // 1, 2 and 4 bytes are unsigned, 8 signed, 16 a 128-bit integer kept
    // when it is a 64-bit one's sign extension.
    Read readInteger(std::uint64_t at) const {
        const unsigned size = data_[at] & 0x0F;
        if (size > 4) return damaged(EntryDamage::invalidValue);
        const std::uint64_t width = std::uint64_t{1} << size;
        const auto body = fixedBody(at, width);
        if (!body) return PlistRefusal::malformed;
        if (width < 8) return Decoded{PropertyValue::integer(static_cast<std::int64_t>(readBigEndian(*body, width)))};
        const std::uint64_t low = readBigEndian(*body + width - 8, 8);
        if (width == 16 && readBigEndian(*body, 8) != (low >> 63 ? UINT64_MAX : 0)) {
            return damaged(EntryDamage::notKeptExactly);
        }
        return Decoded{PropertyValue::integer(std::bit_cast<std::int64_t>(low))};
    }

    Read readArray(std::uint64_t at, int depth) {
        const auto sized = sizedBody(at, refWidth_);
        if (!sized) return PlistRefusal::malformed;
        const auto [count, body] = *sized;
        PropertyArray items;
        items.reserve(count);
        int height = 0;
        for (std::uint64_t i = 0; i < count; ++i) {
            const std::uint64_t child = refAt(body, i);
            if (auto refusal = decode(child, depth + 1)) return *refusal;
            const Decoded& item = results_[child];
            height = std::max(height, item.height);
            if (item.damage == EntryDamage::unsupportedKind) continue;
            if (item.damage != EntryDamage::none) return damaged(item.damage, height + 1);
            items.push_back(*item.value);
        }
        return Decoded{PropertyValue::array(std::move(items)), EntryDamage::none, height + 1};
    }

    Read readDict(std::uint64_t at, int depth) {
        const auto sized = sizedBody(at, 2 * refWidth_);
        if (!sized) return PlistRefusal::malformed;
        const auto [count, body] = *sized;
        PropertyDict entries;
        // Keys whose values were left out still count as taken.
        std::set<std::string> leftOut;
        int height = 0;
        for (std::uint64_t i = 0; i < count; ++i) {
            auto key = readKey(refAt(body, i));
            if (!key) return PlistRefusal::malformed;
            if (key->damage != EntryDamage::none) return damaged(key->damage, height + 1);
            // Two entries must not silently become one.
            if (entries.contains(key->text) || leftOut.contains(key->text)) {
                return damaged(EntryDamage::invalidValue, height + 1);
            }
            const std::uint64_t child = refAt(body, count + i);
            if (auto refusal = decode(child, depth + 1)) return *refusal;
            const Decoded& entry = results_[child];
            height = std::max(height, entry.height);
            if (entry.damage == EntryDamage::unsupportedKind) {
                leftOut.insert(std::move(key->text));
                continue;
            }
            if (entry.damage != EntryDamage::none) return damaged(entry.damage, height + 1);
            entries.emplace(std::move(key->text), *entry.value);
        }
        return Decoded{PropertyValue::dict(std::move(entries)), EntryDamage::none, height + 1};
    }

    const BinaryPlistLayout layout_;
    const unsigned char* data_;
    const std::uint64_t end_;  // where the trailer starts
    const unsigned refWidth_;
    const PlistLimits& limits_;
    std::vector<State> state_;
    std::vector<Decoded> results_;
};

}  // namespace

PreferencesRead BinaryPlistReader::read(std::string_view bytes, const PlistLimits& limits) {
    return ObjectReader(bytes, limits).run();
}

}  // namespace kelvara::platform::sim
