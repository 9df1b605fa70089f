/*
 * Checks the binary property-list reader against files made two ways: by the writer, and byte by
 * byte through the small object builders here, which lay out markers, big-endian counts and
 * references so that one fault can be placed exactly. Helpers wrap a root dictionary around the
 * objects under test, read it under the preferences limits, and unpack either the entries or the
 * refusal. The tests cover exact reading of each kind, damage kept to one entry while its
 * neighbours survive, structural faults that refuse the whole file, the depth limit, and random
 * round trips through the writer.
 */
#include <gtest/gtest.h>

#include <bit>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "base/PlistLimits.h"
#include "platform/sim/BinaryPlistReader.h"
#include "platform/sim/BinaryPlistWriter.h"
#include "support/PlistBytes.h"

using namespace kelvara;
using namespace kelvara::platform;
using kelvara::platform::sim::BinaryPlistReader;
using kelvara::platform::sim::BinaryPlistWriter;
using kelvara::platform::sim::EntryDamage;
using kelvara::platform::sim::PreferencesEntry;
using kelvara::platform::sim::PreferencesRead;
using kelvara::test_support::binaryPlistOf;
using kelvara::test_support::nestedBinaryPlist;
using kelvara::test_support::plistRef;
using namespace std::string_literals;

namespace {

// The second field is the depth limit that the depth test varies. The first is the bound the check
// compares a file's weight against, here 262144.
constexpr PlistLimits kPreferencesLimits{256 * 1024, 16};
constexpr auto kInt64Max = std::numeric_limits<std::int64_t>::max();
constexpr auto kInt64Min = std::numeric_limits<std::int64_t>::min();

// Emits the low width bytes of value, most significant first, so bigEndianOf(0x0102, 2) gives the
// bytes 0x01 0x02. Bits above width are dropped.
std::string bigEndianOf(std::uint64_t value, int width) {
    std::string out;
    for (int i = width - 1; i >= 0; --i) out += static_cast<char>(value >> (8 * i) & 0xFF);
    return out;
}

// Objects whose count fits the marker (under 15).
std::string asciiObject(const std::string& text) { return static_cast<char>(0x50 | text.size()) + text; }

// The marker's low nibble counts UTF-16 units, not bytes, so u"ab" gives 0x62 followed by four
// bytes.
std::string utf16Object(const std::u16string& text) {
    std::string out(1, static_cast<char>(0x60 | text.size()));
    for (char16_t unit : text) out += bigEndianOf(unit, 2);
    return out;
}

// Marker 0x14 announces a 16-byte integer with the high word first, so int128Object(0x40, 0)
// encodes 2^70 and int128Object(0, 1) encodes 1.
std::string int128Object(std::uint64_t high, std::uint64_t low) {
    return "\x14" + bigEndianOf(high, 8) + bigEndianOf(low, 8);
}

// Marker 0x33 is an eight-byte date, and the double's bit pattern is stored big-endian.
std::string dateObject(double seconds) { return "\x33" + bigEndianOf(std::bit_cast<std::uint64_t>(seconds), 8); }

// Marker 0x10 is a one-byte integer, so only 0 to 255 can be built here.
std::string integerObject(std::uint8_t value) { return "\x10"s + static_cast<char>(value); }

// A file whose root holds "v" → objects[0], which refers to the others
// from index 2 on.
std::string fileHoldingV(std::vector<std::string> objects) {
    // The root is a one-entry dictionary (0xD1) whose key is reference 1 and whose value is
    // reference 2. Inserting these two objects first moves each caller's object up by two.
    objects.insert(objects.begin(), {"\xD1" + plistRef(1) + plistRef(2), asciiObject("v")});
    return binaryPlistOf(objects);
}

std::string writtenAsV(const PropertyValue& value) { return BinaryPlistWriter::write({{"v", value}}); }

// The entries read; none, with a failure, when the file is refused.
std::vector<PreferencesEntry> entriesRead(const std::string& bytes) {
    auto read = BinaryPlistReader::read(bytes, kPreferencesLimits);
    auto* entries = std::get_if<std::vector<PreferencesEntry>>(&read);
    // gtest evaluates the streamed message only when the expectation fails, so std::get runs only
    // when the variant holds a refusal.
    EXPECT_TRUE(entries) << "refused as " << static_cast<int>(std::get<PlistRefusal>(read));
    // On refusal the empty vector makes the caller's size assertion fail as well, instead of
    // letting it index into nothing.
    return entries ? std::move(*entries) : std::vector<PreferencesEntry>{};
}

// nullopt means the file was accepted, so a table of cases can compare directly against an
// expected refusal or none.
std::optional<PlistRefusal> refusalOf(const std::string& bytes, const PlistLimits& limits = kPreferencesLimits) {
    auto read = BinaryPlistReader::read(bytes, limits);
    if (auto* refusal = std::get_if<PlistRefusal>(&read)) return *refusal;
    return std::nullopt;
}

PropertyValue integers(std::initializer_list<std::int64_t> values) {
    PropertyArray items;
    for (auto value : values) items.push_back(PropertyValue::integer(value));
    return PropertyValue::array(std::move(items));
}

TEST(BinaryPlistReader, EveryKindReadsBackAsWritten) {
    // Turns a signed microsecond count into a time relative to whatever
    // fromSecondsSinceReferenceDate(0) yields, so negative counts fall before it.
    const auto micros = [](std::int64_t us) {
        return fromSecondsSinceReferenceDate(0) + std::chrono::microseconds(us);
    };
    struct Case {
        const char* name;
        std::string file;
        PropertyValue expected;
    };
    // A writer-built case expects back exactly the value it wrote. The hand-built cases below pair
    // raw bytes with the value they must decode to.
    const auto written = [](const char* name, const PropertyValue& value) {
        return Case{name, writtenAsV(value), value};
    };
    // In the hand-built cases objects[0] sits at index 2 and refers to index 3 onward. In the
    // 16-byte case each high word is the sign extension of its low word, so the pairs decode to
    // -1, the 64-bit minimum and the maximum. Marker 0x22 is a four-byte float, expected widened
    // to double. Marker 0xC2 is a two-member set.
    const Case cases[] = {
        written("booleans", PropertyValue::array({PropertyValue::boolean(true), PropertyValue::boolean(false)})),
        written("integers of every width", integers({0, 255, 256, 65535, 65536, 4294967296, kInt64Max, -1, kInt64Min})),
        // Four bytes are unsigned: no sign to extend.
        {"a four-byte integer with its top bit set", fileHoldingV({"\x12\xFF\xFF\xFF\xFF"}),
         PropertyValue::integer(4294967295)},
        {"16-byte integers within 64 signed bits",
         fileHoldingV({"\xA3" + plistRef(3) + plistRef(4) + plistRef(5), int128Object(UINT64_MAX, UINT64_MAX),
                       int128Object(UINT64_MAX, 1ull << 63), int128Object(0, kInt64Max)}),
         integers({-1, kInt64Min, kInt64Max})},
        written("reals", PropertyValue::array({PropertyValue::real(38.5), PropertyValue::real(-1e300),
                                               PropertyValue::real(0.1), PropertyValue::real(5e-324)})),
        {"a float", fileHoldingV({"\x22" + bigEndianOf(std::bit_cast<std::uint32_t>(0.1f), 4)}),
         PropertyValue::real(static_cast<double>(0.1f))},
        written("dates to the microsecond, before and after 2001",
                PropertyValue::array({PropertyValue::date(micros(789012345'123456)),
                                      PropertyValue::date(micros(-978307200'000001))})),
        written("text in ASCII, past the short count, in Chinese and beyond the first plane",
                PropertyValue::array({PropertyValue::string(""), PropertyValue::string("fifteen chars!!"),
                                      PropertyValue::string("充电上限 80%"),
                                      PropertyValue::string("🔋 \xF4\x8F\xBF\xBF")})),
        written("data", PropertyValue::array({PropertyValue::data({}), PropertyValue::data(PropertyData(300, 0xFE))})),
        written("empty and nested containers",
                PropertyValue::dict({{"a", PropertyValue::array({})},
                                     {"b", PropertyValue::dict({{"c", PropertyValue::dict({})}})}})),
        {"a set, as an array", fileHoldingV({"\xC2" + plistRef(3) + plistRef(4), integerObject(1), integerObject(2)}),
         integers({1, 2})},
    };
    // Each file must yield exactly one entry, keyed v and undamaged, whose value equals the
    // expected one.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto entries = entriesRead(c.file);
        ASSERT_EQ(entries.size(), 1u);
        EXPECT_EQ(entries[0].key, "v");
        EXPECT_EQ(entries[0].damage, EntryDamage::none);
        EXPECT_EQ(entries[0].value, c.expected);
    }
}

TEST(BinaryPlistReader, ADamagedEntryIsNamedWithItsDamageAndTheOthersAreKept) {
    struct Expected {
        std::string key;
        EntryDamage damage;
        // Defaults to nullopt, so an entry listed without a value is expected to carry no value at
        // all.
        std::optional<PropertyValue> value = std::nullopt;
    };
    // Each pair in entries names a key object and a value object by index. The loop below adds the
    // root and the two kept entries around them.
    struct Case {
        const char* name;
        std::vector<std::string> objects;          // from index 1; the root is 0
        std::vector<std::pair<int, int>> entries;  // the root's, between a kept first and a kept last entry
        std::vector<Expected> expected;
    };
    // The literal is split so the hex escape stops at 0x55. That marker announces five ASCII
    // bytes, and the last of them is 0xE9, above 0x7F.
    const std::string badText = "\x55" "ab..\xE9";
    const auto text = EntryDamage::text;
    const auto invalid = EntryDamage::invalidValue;
    const auto inexact = EntryDamage::notKeptExactly;
    const auto unsupported = EntryDamage::unsupportedKind;
    // For integers, (0, UINT64_MAX) is 2^64-1, above the maximum, and (UINT64_MAX, kInt64Max) is
    // one below the minimum. In the nested-key case objects 9 to 12 are "k", 1, "k\0" and null, so
    // "null first" shows that a null left out still counts toward the repeated key. In the kinds
    // case the array refs 7,2,4,8,7 keep only the two ones, and the dictionary drops its uid
    // entry.
    const Case cases[] = {
        {"ASCII text above 0x7F", {asciiObject("s"), badText}, {{1, 2}}, {{"s", text}}},
        {"an ASCII key holding a NUL, named by what comes before it", {asciiObject("ab\0cd"s), integerObject(1)},
         {{1, 2}}, {{"ab", text}}},
        {"keys that differ only after a NUL are both dropped, never merged",
         {asciiObject("qa\0x"s), asciiObject("qa\0y"s), integerObject(1), integerObject(2)},
         {{1, 3}, {2, 4}},
         {{"qa", text}, {"qa", text}}},
        {"a UTF-16 key holding a NUL", {utf16Object(u"éa\0b"s), integerObject(1)}, {{1, 2}}, {{"éa", text}}},
        {"a key that is no string", {integerObject(5), integerObject(1)}, {{1, 2}}, {{"", invalid}}},
        {"UTF-16 text that does not decode",
         {asciiObject("h"), utf16Object({u'a', 0xD800}), asciiObject("l"), utf16Object({0xDC00, u'a'}),
          asciiObject("m"), utf16Object({0xDC00, 0xD800}), asciiObject("n"), utf16Object({0xD800, u'a'}),
          asciiObject("z"), utf16Object({u'a', 0})},
         {{1, 2}, {3, 4}, {5, 6}, {7, 8}, {9, 10}},
         {{"h", text}, {"l", text}, {"m", text}, {"n", text}, {"z", text}}},
        {"integers beyond 64 signed bits",
         {asciiObject("max"), int128Object(0, UINT64_MAX), asciiObject("2^70"), int128Object(0x40, 0),
          asciiObject("min"), int128Object(UINT64_MAX, kInt64Max), asciiObject("32 bytes"),
          "\x15" + std::string(32, '\0')},
         {{1, 2}, {3, 4}, {5, 6}, {7, 8}},
         {{"max", inexact}, {"2^70", inexact}, {"min", inexact}, {"32 bytes", invalid}}},
        {"dates that are no number or beyond the clock",
         {asciiObject("nan"), dateObject(std::nan("")), asciiObject("inf"), dateObject(-INFINITY),
          asciiObject("far"), dateObject(1e300), asciiObject("4 bytes"), "\x32\x00\x00\x00\x00"s},
         {{1, 2}, {3, 4}, {5, 6}, {7, 8}},
         {{"nan", invalid}, {"inf", invalid}, {"far", inexact}, {"4 bytes", invalid}}},
        {"markers of no known kind",
         {asciiObject("a"), "\x07"s, asciiObject("b"), "\x21\x00\x00"s, asciiObject("c"), "\x70"s,
          asciiObject("d"), "\x90"s, asciiObject("e"), "\xB0"s, asciiObject("f"), "\xF0"s},
         {{1, 2}, {3, 4}, {5, 6}, {7, 8}, {9, 10}, {11, 12}},
         {{"a", invalid}, {"b", invalid}, {"c", invalid}, {"d", invalid}, {"e", invalid}, {"f", invalid}}},
        {"nested keys: repeated, no string, no text, repeated after a value left out",
         {asciiObject("twice"), "\xD2" + plistRef(9) + plistRef(9) + plistRef(10) + plistRef(10),
          asciiObject("number"), "\xD1" + plistRef(10) + plistRef(10),
          asciiObject("nul"), "\xD1" + plistRef(11) + plistRef(10),
          asciiObject("null first"), "\xD2" + plistRef(9) + plistRef(9) + plistRef(12) + plistRef(10),
          asciiObject("k"), integerObject(1), asciiObject("k\0"s), "\x00"s},
         {{1, 2}, {3, 4}, {5, 6}, {7, 8}},
         {{"twice", invalid}, {"number", invalid}, {"nul", text}, {"null first", invalid}}},
        // Inside a container such a value is left out, as the documentation says.
        {"kinds user defaults do not hold",
         {asciiObject("uid"), "\x80\x01"s, asciiObject("null"), "\x00"s, asciiObject("array"),
          "\xA5" + plistRef(7) + plistRef(2) + plistRef(4) + plistRef(8) + plistRef(7), integerObject(1),
          "\x0F"s, asciiObject("dict"), "\xD2" + plistRef(1) + plistRef(5) + plistRef(2) + plistRef(7)},
         {{1, 2}, {3, 4}, {5, 6}, {9, 10}},
         {{"uid", unsupported},
          {"null", unsupported},
          {"array", EntryDamage::none, integers({1, 1})},
          {"dict", EntryDamage::none, PropertyValue::dict({{"array", PropertyValue::integer(1)}})}}},
        {"the first fault at any depth names the damage",
         {asciiObject("text first"), "\xA2" + plistRef(7) + plistRef(8), asciiObject("integer first"),
          "\xA2" + plistRef(8) + plistRef(7), asciiObject("deep"), "\xA1" + plistRef(9), badText,
          int128Object(1, 0), "\xD1" + plistRef(1) + plistRef(7)},
         {{1, 2}, {3, 4}, {5, 6}},
         {{"text first", text}, {"integer first", inexact}, {"deep", text}}},
        {"a damaged object shared by two entries damages both",
         {asciiObject("a"), badText, asciiObject("b"), "\xA1" + plistRef(2)}, {{1, 2}, {3, 4}},
         {{"a", text}, {"b", text}}},
        {"a repeated root key is handed over twice, in order",
         {asciiObject("k"), integerObject(1), integerObject(2)}, {{1, 2}, {1, 3}},
         {{"k", EntryDamage::none, PropertyValue::integer(1)}, {"k", EntryDamage::none, PropertyValue::integer(2)}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> objects = c.objects;
        // The appended objects start one past the caller's because the root is inserted at index 0
        // afterwards. With four caller objects, "first" lands at 5, 7 at 6, "last" at 7 and true
        // (0x09) at 8.
        const int first = static_cast<int>(objects.size()) + 1;
        for (const auto& kept : {asciiObject("first"), integerObject(7), asciiObject("last"), "\x09"s}) {
            objects.push_back(kept);
        }
        std::vector<std::pair<int, int>> entries = {{first, first + 1}};
        entries.insert(entries.end(), c.entries.begin(), c.entries.end());
        entries.emplace_back(first + 2, first + 3);
        // The low nibble holds the entry count, which is at most eight here. All key references
        // come before all value references.
        std::string root(1, static_cast<char>(0xD0 | entries.size()));
        for (const auto& entry : entries) root += plistRef(entry.first);
        for (const auto& entry : entries) root += plistRef(entry.second);
        objects.insert(objects.begin(), root);

        // Every case is bracketed by the kept first and last entries, which shows that a damaged
        // entry neither stops the read nor spills into its neighbours.
        std::vector<Expected> expected = {{"first", EntryDamage::none, PropertyValue::integer(7)}};
        expected.insert(expected.end(), c.expected.begin(), c.expected.end());
        expected.push_back({"last", EntryDamage::none, PropertyValue::boolean(true)});

        const auto read = entriesRead(binaryPlistOf(objects));
        ASSERT_EQ(read.size(), expected.size());
        for (std::size_t i = 0; i < read.size(); ++i) {
            SCOPED_TRACE(expected[i].key);
            EXPECT_EQ(read[i].key, expected[i].key);
            EXPECT_EQ(read[i].damage, expected[i].damage);
            // The optional is compared too, so a damaged entry must carry no value.
            EXPECT_EQ(read[i].value, expected[i].value);
        }
    }
}

// A file laid out by hand, references and offsets one byte wide.
std::string fileOfBytes(const std::string& body, std::uint64_t objects, std::uint64_t table) {
    // The trailer holds six unused bytes, the offset width, the reference width, then the object
    // count, root index 0 and the offset table's position, each as eight big-endian bytes.
    return "bplist00" + body + std::string(6, '\0') + "\x01\x01" + bigEndianOf(objects, 8) + bigEndianOf(0, 8) +
           bigEndianOf(table, 8);
}

// Every case must be refused whole as malformed, not read with damaged entries.
TEST(BinaryPlistReader, AStructuralFaultRefusesTheFile) {
    // The root at 8, "v" at 13, "x" at 15, the table at 17, the trailer at 29.
    const std::string good = fileHoldingV({asciiObject("x")});
    // The total is 8 header + 5 for the root (a marker and two two-byte references) + 2 for "v" +
    // 2 for "x" + 12 for three four-byte offsets + 32 for the trailer = 61. The patches below
    // depend on these offsets.
    ASSERT_EQ(good.size(), 61u);
    // Overwrites bytes in place; the file's length stays the same.
    const auto patched = [&good](std::size_t at, const std::string& bytes) {
        std::string out = good;
        out.replace(at, bytes.size(), bytes);
        return out;
    };
    // The trailer fields sit at fixed distances from here: the widths at +6 and +7, the object
    // count at +8, the root index at +16 and the table position at +24.
    const std::size_t trailer = good.size() - 32;
    // Offset table first, then the root (3 bytes), "v", and a last object
    // whose body would run into the trailer.
    const auto lastObjectCut = [](const std::string& object) {
        // The table at 8 lists offsets 11, 14 and 16: the root D1 01 02 at 11, "v" at 14 and the
        // object under test at 16. The trailer follows straight after, so any missing bytes would
        // have to come from the trailer.
        return fileOfBytes("\x0B\x0E\x10"s + "\xD1\x01\x02" + "\x51v" + object, 3, 8);
    };
    struct Case {
        const char* name;
        std::string file;
    };
    // Markers 0x5F, 0x6F, 0x4F and 0xAF take their count from the integer that follows: 256, 2^62,
    // UINT64_MAX and 64, each more than the rest of the file holds. 0x22 is a real, and a 16-byte
    // integer is refused as a count even when it holds 1. At 17 + 8 the third offset, the one for
    // "x", is moved into the header or the trailer.
    const Case cases[] = {
        {"XML", kelvara::test_support::xmlPlist("<key>v</key><true/>")},
        {"another header", patched(0, "bplist01")},
        {"shorter than a header and a trailer", good.substr(0, 39)},
        {"offsets no bytes wide", patched(trailer + 6, "\x00"s)},
        {"offsets nine bytes wide", patched(trailer + 6, "\x09")},
        {"references no bytes wide", patched(trailer + 7, "\x00"s)},
        {"no objects", patched(trailer + 8, bigEndianOf(0, 8))},
        {"a root beyond the objects", patched(trailer + 16, bigEndianOf(3, 8))},
        {"an offset table in the trailer", patched(trailer + 24, bigEndianOf(trailer, 8))},
        {"an offset table in the header", patched(trailer + 24, bigEndianOf(4, 8))},
        {"more objects than the table holds", patched(trailer + 8, bigEndianOf(4, 8))},
        {"an object in the header", patched(17 + 8, bigEndianOf(3, 4))},
        {"an object in the trailer", patched(17 + 8, bigEndianOf(trailer, 4))},
        {"a reference beyond the objects", patched(11, plistRef(3))},
        {"a key reference beyond the objects", patched(9, plistRef(300))},
        {"a string longer than the file", fileHoldingV({"\x5F\x11\x01\x00x"s})},
        {"UTF-16 longer than the file", fileHoldingV({"\x6F\x13" + bigEndianOf(1ull << 62, 8)})},
        {"data longer than the file", fileHoldingV({"\x4F\x13" + bigEndianOf(UINT64_MAX, 8)})},
        {"an array longer than the file", fileHoldingV({"\xAF\x10\x40"})},
        {"a count in no integer", fileHoldingV({"\x5F\x22\x00\x00\x00\x01x"s})},
        {"a count in a 16-byte integer", fileHoldingV({"\x4F" + int128Object(0, 1) + "x"})},
        {"a count cut short", lastObjectCut("\x4F")},
        {"an integer cut short", lastObjectCut("\x13\x00\x00"s)},
        {"a 16-byte integer cut short", lastObjectCut("\x14" + std::string(12, '\0'))},
        {"a real cut short", lastObjectCut("\x23\x00"s)},
        {"a date cut short", lastObjectCut("\x33")},
        {"a root that is an array", binaryPlistOf({"\xA0"})},
        {"a root that is a string", binaryPlistOf({asciiObject("x")})},
        {"an array inside itself", fileHoldingV({"\xA1" + plistRef(2)})},
        {"the root inside its own value", fileHoldingV({"\xA1" + plistRef(0)})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A nullopt here means the file was accepted, which fails the case.
        EXPECT_EQ(refusalOf(c.file), PlistRefusal::malformed);
    }
}

TEST(BinaryPlistReader, AContainerBeyondTheDepthLimitRefusesTheFile) {
    // "a" holds x = [[]] two deep, "b" holds [x]: x, read first under "a",
    // reaches a level deeper under "b".
    const std::string sharedDeeper =
        binaryPlistOf({"\xD2" + plistRef(1) + plistRef(2) + plistRef(3) + plistRef(4), asciiObject("a"),
                       asciiObject("b"), "\xA1" + plistRef(5), "\xA1" + plistRef(3), "\xA0"});
    struct Case {
        const char* name;
        std::string file;
        int maxDepth;
        bool refused;
    };
    // The root counts as level one, as the last three cases show. Under "a", x is at level 2 and
    // its empty array at 3. Under "b", [x] is at 2, x at 3 and the empty array at 4. So a limit of
    // 4 passes and 3 refuses: depth is checked wherever a shared container is met, not only where
    // it is first read.
    const Case cases[] = {
        {"arrays to the limit", nestedBinaryPlist(15), 16, false},
        {"arrays past the limit", nestedBinaryPlist(16), 16, true},
        {"a shared container within the limit where it is deepest", sharedDeeper, 4, false},
        {"a shared container past the limit where it is met again", sharedDeeper, 3, true},
        {"a root of plain values at a limit of one", fileHoldingV({integerObject(1)}), 1, false},
        {"an empty array under the root at a limit of one", fileHoldingV({"\xA0"}), 1, true},
        {"a root at a limit of none", fileHoldingV({integerObject(1)}), 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The size bound matches the preferences one, so only depth can cause a refusal.
        EXPECT_EQ(refusalOf(c.file, {256 * 1024, c.maxDepth}),
                  c.refused ? std::optional(PlistRefusal::tooDeep) : std::nullopt);
    }
}

// Builds a random value. Containers are offered only while depth is under 4, so starting from 2,
// at most two container levels nest under each root entry.
PropertyValue randomPropertyValue(std::mt19937_64& random, int depth) {
    static const char* const kPieces[] = {"",   "a",  "charge", "fifteen chars!!", "充电",
                                          "🔋", "é", "\xF4\x8F\xBF\xBF"};
    const auto pick = [&random](std::uint64_t n) { return random() % n; };
    const auto text = [&] {
        std::string out;
        for (auto n = pick(4); n > 0; --n) out += kPieces[pick(std::size(kPieces))];
        return out;
    };
    // Once depth reaches 4, choices 6 and 7, the array and the dictionary, are out of range,
    // leaving only leaves.
    switch (pick(depth < 4 ? 8 : 6)) {
        case 0: return PropertyValue::boolean(pick(2) == 1);
        // Every width, both signs.
        case 1: return PropertyValue::integer(std::bit_cast<std::int64_t>(random()) >> pick(64));
        case 2: {
            const double real = std::bit_cast<double>(random());
            // Non-finite bit patterns become 0.5, since a NaN would never compare equal to itself
            // after the round trip.
            return PropertyValue::real(std::isfinite(real) ? real : 0.5);
        }
        case 3: return PropertyValue::string(text());
        case 4: {
            PropertyData bytes(pick(40));
            for (auto& byte : bytes) byte = static_cast<std::uint8_t>(random());
            return PropertyValue::data(std::move(bytes));
        }
        // Some 35 years either side of 2001, where a double holds the microsecond.
        case 5:
            // pick(2^51) minus 2^50 spans plus or minus 2^50 microseconds, about 1.13e9 seconds.
            return PropertyValue::date(fromSecondsSinceReferenceDate(0) +
                                       std::chrono::microseconds(static_cast<std::int64_t>(pick(1ull << 51)) -
                                                                 (std::int64_t{1} << 50)));
        case 6: {
            PropertyArray items;
            for (auto n = pick(5); n > 0; --n) items.push_back(randomPropertyValue(random, depth + 1));
            return PropertyValue::array(std::move(items));
        }
        default: {
            PropertyDict entries;
            // Keys are built from the same pieces as text, so they may be empty or repeated.
            for (auto n = pick(5); n > 0; --n) entries.emplace(text(), randomPropertyValue(random, depth + 1));
            return PropertyValue::dict(std::move(entries));
        }
    }
}

TEST(BinaryPlistReader, WhatTheWriterWritesReadsBackEqual) {
    // The fixed seed makes every round reproducible, and the round number in the failure message
    // locates the failing one.
    std::mt19937_64 random(55);
    for (int round = 0; round < 300; ++round) {
        PropertyDict root;
        for (int n = 1 + static_cast<int>(random() % 8); n > 0; --n) {
            // Keys run from key0 to key19, so the root holds one to eight of them.
            root.emplace("key" + std::to_string(random() % 20), randomPropertyValue(random, 2));
        }
        PropertyDict read;
        for (auto& entry : entriesRead(BinaryPlistWriter::write(root))) {
            // Only an undamaged entry is sure to carry the value that the next line dereferences.
            ASSERT_EQ(entry.damage, EntryDamage::none) << entry.key;
            read.emplace(entry.key, std::move(*entry.value));
        }
        ASSERT_EQ(read, root) << "round " << round;
    }
}

TEST(BinaryPlistReader, AFlatArrayOfOneSharedValueAtTheSizeLimitReadsWhole) {
    // 262000 references sit just under 256 * 1024 = 262144.
    const auto flat = PropertyValue::array(PropertyArray(262000, PropertyValue::boolean(true)));
    const std::string bytes = writtenAsV(flat);
    // The check passes first, so a failure in the read below lies with the reader, not with the
    // limits.
    ASSERT_FALSE(kPreferencesLimits.check(bytes));
    const auto entries = entriesRead(bytes);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].value, flat);
}

}  // namespace
