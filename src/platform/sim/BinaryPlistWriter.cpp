/*
 * Serialises a PropertyDict into a bplist00 file by first flattening it into an object table.
 * ObjectTable walks the tree depth first. Each container reserves its slot before its children, so
 * the root is object 0 and a parent's index comes before its items. Leaves with identical encoded
 * bytes share one slot through leaves_. write() then lays out the objects, the offset table and
 * the 32-byte trailer. addRoot() builds the same table for costs() but only sizes each object,
 * charging it to the root entry that alone uses it.
 */
#include "platform/sim/BinaryPlistWriter.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/sim/PlistDate.h"

namespace kelvara::platform::sim {

namespace {

// Writes the low `width` bytes of value, most significant first; higher bytes are dropped, e.g.
// 0x1234 at width 1 gives 0x34.
void appendBigEndian(std::string& out, std::uint64_t value, unsigned width) {
    for (unsigned i = width; i-- > 0;) out += static_cast<char>(value >> (8 * i) & 0xFF);
}

// References and offsets as narrow as libplist writes them.
unsigned widthFor(std::uint64_t largest) {
    // The smallest width that holds largest: 255 takes 1 byte, 256 takes 2, 0x1000000 takes 4; 3
    // is a valid width for references and offsets.
    if (largest <= 0xFF) return 1;
    if (largest <= 0xFFFF) return 2;
    if (largest <= 0xFFFFFF) return 3;
    if (largest <= 0xFFFFFFFFull) return 4;
    return 8;
}

void appendInteger(std::string& out, std::int64_t value) {
    // An integer takes 1, 2, 4 or 8 bytes; a negative one all eight.
    const auto bits = static_cast<std::uint64_t>(value);
    // Integers have no 3-byte form, so widthFor's 3 is rounded up to 4: 300 takes 2 bytes, 70000
    // takes 3 and so 4. A negative value goes out as its 64-bit two's complement.
    const unsigned width = value < 0 ? 8 : std::bit_ceil(widthFor(bits));
    // The low nibble is log2 of the width, so 1, 2, 4 and 8 bytes give markers 0x10 to 0x13.
    out += static_cast<char>(0x10 | std::countr_zero(width));
    appendBigEndian(out, bits, width);
}

// A marker with a count: in its low four bits, or in an integer after it.
void appendMarker(std::string& out, unsigned kind, std::uint64_t count) {
    // A count of 15 or more moves into a following integer, e.g. 20 ASCII bytes give 0x5F, then
    // 0x10 0x14.
    if (count < 15) {
        out += static_cast<char>(kind << 4 | count);
        return;
    }
    out += static_cast<char>(kind << 4 | 0x0F);
    appendInteger(out, static_cast<std::int64_t>(count));
}

void appendDouble(std::string& out, char marker, double value) {
    out += marker;
    appendBigEndian(out, std::bit_cast<std::uint64_t>(value), 8);
}

void appendString(std::string& out, std::string_view text) {
    // Pure 7-bit text is copied byte for byte, with its byte length as the count.
    if (std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
        appendMarker(out, 0x5, text.size());
        out += text;
        return;
    }
    // Anything else as UTF-16, big-endian; the text is well-formed UTF-8.
    std::vector<std::uint16_t> units;
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        // The sequence length comes from the lead byte alone; the mask 0x7F >> length keeps 5, 4
        // or 3 payload bits for 2-, 3- and 4-byte sequences.
        const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        std::uint32_t code = length == 1 ? lead : lead & (0x7F >> length);
        for (std::size_t k = 1; k < length; ++k) code = code << 6 | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        i += length;
        // Code points above 0xFFFF become a surrogate pair, e.g. U+1F600 gives 0xD83D 0xDE00.
        if (code < 0x10000) {
            units.push_back(static_cast<std::uint16_t>(code));
        } else {
            code -= 0x10000;
            units.push_back(static_cast<std::uint16_t>(0xD800 | code >> 10));
            units.push_back(static_cast<std::uint16_t>(0xDC00 | (code & 0x3FF)));
        }
    }
    // The count is in UTF-16 units, not bytes or code points.
    appendMarker(out, 0x6, units.size());
    for (auto unit : units) appendBigEndian(out, unit, 2);
}

// Encodes one non-container value; add() routes arrays and dictionaries elsewhere, and for them
// this returns an empty string.
std::string leaf(const PropertyValue& value) {
    std::string out;
    switch (value.kind()) {
        // Booleans are the single bytes 0x09 and 0x08; reals and dates are 8-byte big-endian
        // doubles under 0x23 and 0x33.
        case PropertyValue::Kind::Boolean: out += *value.asBoolean() ? '\x09' : '\x08'; break;
        case PropertyValue::Kind::Integer: appendInteger(out, *value.asInteger()); break;
        case PropertyValue::Kind::Real: appendDouble(out, '\x23', *value.asReal()); break;
        case PropertyValue::Kind::Date:
            appendDouble(out, '\x33', plistSecondsFromDate(*value.asDate()));
            break;
        case PropertyValue::Kind::String: appendString(out, *value.asString()); break;
        case PropertyValue::Kind::Data: {
            const auto& bytes = *value.asData();
            appendMarker(out, 0x4, bytes.size());
            out.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
            break;
        }
        case PropertyValue::Kind::Array:
        case PropertyValue::Kind::Dict: break;
    }
    return out;
}

// Flattened objects, indexed by reference number in the order they are written; entry_ and weight_
// matter only while addRoot runs.
class ObjectTable {
public:
    std::uint64_t add(const PropertyValue& value) {
        if (const auto* items = value.asArray()) {
            // The slot is reserved before the items are added, so the array's index precedes
            // theirs; its refs are filled in once the items are numbered.
            const std::uint64_t at = reserve(0xA);
            std::vector<std::uint64_t> refs;
            refs.reserve(items->size());
            for (const auto& item : *items) refs.push_back(add(item));
            objects_[at].refs = std::move(refs);
            return at;
        }
        if (const auto* entries = value.asDict()) return addDict(*entries);
        return addLeaf(leaf(value));
    }

    std::uint64_t addDict(const PropertyDict& entries) {
        const std::uint64_t at = reserve(0xD);
        // A dictionary's refs hold all keys first, then all values in the same order, as the
        // format lays them out.
        std::vector<std::uint64_t> refs(entries.size() * 2);
        std::size_t i = 0;
        for (const auto& [key, entry] : entries) {
            std::string bytes;
            appendString(bytes, key);
            // Keys go through addLeaf, so a key equal to another key or to a string value shares
            // its object.
            refs[i] = addLeaf(std::move(bytes));
            refs[entries.size() + i] = add(entry);
            ++i;
        }
        objects_[at].refs = std::move(refs);
        return at;
    }

    // The root, remembering which of its entries each object serves.
    BinaryPlistWriter::Costs addRoot(const PropertyDict& root) {
        BinaryPlistWriter::Costs costs;
        // The root takes slot 0 while entry_ is still kRoot, so it is charged to no entry; its one
        // unit of weight is counted here.
        reserve(0xD);
        costs.weight = 1;
        std::vector<std::uint64_t> refs(root.size() * 2);
        std::size_t i = 0;
        for (const auto& [key, entry] : root) {
            // Everything added until the next entry is charged to entry i, and its weight is
            // collected in weight_.
            entry_ = i;
            weight_ = 0;
            std::string bytes;
            appendString(bytes, key);
            refs[i] = addLeaf(std::move(bytes));
            refs[root.size() + i] = add(entry);
            costs.entries.push_back({key, weight_, 0});
            costs.weight += weight_;
            ++i;
        }
        objects_[0].refs = std::move(refs);

        // References are object indices, so the widest one is the last index; this matches
        // write().
        const unsigned refWidth = widthFor(objects_.size() - 1);
        // Offsets start after the 8-byte header.
        std::size_t offset = 8;
        for (const auto& object : objects_) {
            const std::size_t size = objectSize(object, refWidth);
            // Only objects used by a single entry count toward that entry's bytes; shared leaves
            // and the root count only in the total.
            if (object.entry != kShared && object.entry != kRoot) costs.entries[object.entry].bytes += size;
            offset += size;
        }
        // write() sizes offsets by the last object's offset, which is the end of the objects minus
        // that object's size.
        const unsigned offsetWidth = widthFor(offset - objectSize(objects_.back(), refWidth));
        for (const auto& object : objects_) {
            if (object.entry != kShared && object.entry != kRoot) costs.entries[object.entry].bytes += offsetWidth;
        }
        // The root's two references to each entry.
        for (auto& cost : costs.entries) cost.bytes += 2 * refWidth;
        // Total: header and objects, one offset per object, and the 32-byte trailer (6 pad bytes,
        // two width bytes, three 8-byte fields).
        costs.bytes = offset + objects_.size() * offsetWidth + 32;
        return costs;
    }

    std::string write() const {
        std::string out = "bplist00";
        const unsigned refWidth = widthFor(objects_.size() - 1);
        std::vector<std::uint64_t> offsets;
        offsets.reserve(objects_.size());
        for (const auto& object : objects_) {
            offsets.push_back(out.size());
            // A leaf's stored bytes are copied as they are; a container gets its marker and
            // reference list.
            if (object.kind == 0) {
                out += *object.bytes;
                continue;
            }
            appendContainerHead(out, object, refWidth);
        }
        const std::uint64_t table = out.size();
        const unsigned offsetWidth = widthFor(offsets.back());
        for (auto offset : offsets) appendBigEndian(out, offset, offsetWidth);
        out.append(6, '\0');
        out += static_cast<char>(offsetWidth);
        out += static_cast<char>(refWidth);
        // Trailer fields: the object count, top object 0 (the root's slot), and where the offset
        // table starts.
        appendBigEndian(out, objects_.size(), 8);
        appendBigEndian(out, 0, 8);
        appendBigEndian(out, table, 8);
        return out;
    }

private:
    // Values of Object::entry: kRoot marks the root itself, and kShared marks a leaf referenced
    // from two or more entries.
    static constexpr std::size_t kRoot = SIZE_MAX;
    static constexpr std::size_t kShared = SIZE_MAX - 1;

    struct Object {
        unsigned kind = 0;                   // 0xA or 0xD for a container, 0 for a leaf
        const std::string* bytes = nullptr;  // a leaf's, held by leaves_
        std::vector<std::uint64_t> refs;
        std::size_t entry = kRoot;  // the root's entry it serves, when only one
    };

    static void appendContainerHead(std::string& out, const Object& object, unsigned refWidth) {
        // A dictionary's count is its number of pairs, half its refs.
        appendMarker(out, object.kind, object.kind == 0xD ? object.refs.size() / 2 : object.refs.size());
        for (auto ref : object.refs) appendBigEndian(out, ref, refWidth);
    }

    static std::size_t objectSize(const Object& object, unsigned refWidth) {
        if (object.kind == 0) return object.bytes->size();
        std::string head;
        appendMarker(head, object.kind, object.kind == 0xD ? object.refs.size() / 2 : object.refs.size());
        return head.size() + object.refs.size() * refWidth;
    }

    // As the reader weighs a reference: one, and a text's or data's bytes.
    static std::size_t weightOf(const std::string& leaf) {
        // leaf[0] always exists, since every encoding starts with a marker.
        const unsigned kind = static_cast<unsigned char>(leaf[0]) >> 4;
        if (kind != 0x4 && kind != 0x5 && kind != 0x6) return 1;
        std::size_t head = 1;
        // A count of 15 or more adds the integer marker and 2^n bytes, n from that marker's low
        // nibble; e.g. 20 ASCII bytes make a 23-byte leaf, a 3-byte head and weight 21.
        if ((leaf[0] & 0x0F) == 0x0F) head += 1 + (std::size_t{1} << (leaf[1] & 0x0F));
        return 1 + leaf.size() - head;
    }

    std::uint64_t reserve(unsigned kind) {
        // Each container adds one to the current entry's weight and belongs to that entry.
        objects_.push_back({kind, nullptr, {}, entry_});
        weight_ += 1;
        return objects_.size() - 1;
    }

    std::uint64_t addLeaf(std::string bytes) {
        // Weight grows on every reference, even one to an existing leaf, so a shared leaf counts
        // at each use.
        weight_ += weightOf(bytes);
        // A map's keys stay where they are as it grows.
        auto [it, added] = leaves_.try_emplace(std::move(bytes), objects_.size());
        if (added) {
            objects_.push_back({0, &it->first, {}, entry_});
        } else if (objects_[it->second].entry != entry_) {
            objects_[it->second].entry = kShared;
        }
        return it->second;
    }

    std::vector<Object> objects_;
    std::unordered_map<std::string, std::uint64_t> leaves_;
    std::size_t entry_ = kRoot;  // the root's entry being added
    std::size_t weight_ = 0;     // of the entry being added
};

}  // namespace

std::string BinaryPlistWriter::write(const PropertyDict& root) {
    ObjectTable table;
    // On a fresh table the root lands in slot 0, which the trailer names as the top object.
    table.addDict(root);
    return table.write();
}

BinaryPlistWriter::Costs BinaryPlistWriter::costs(const PropertyDict& root) {
    // A separate table that is sized but never written out.
    ObjectTable table;
    return table.addRoot(root);
}

}  // namespace kelvara::platform::sim
