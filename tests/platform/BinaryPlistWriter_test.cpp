/*
 * Checks the binary property-list writer by writing each value to a real file and reading it back
 * through the user-defaults reader. It also checks what the writer reports about size: a value
 * repeated many times is written once, and the costs it computes match the written byte count
 * exactly, match the reader's weight limit to the unit, and say per entry what leaving that entry
 * out saves.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>

#include "base/PlistLimits.h"
#include "platform/sim/BinaryPlistWriter.h"
#include "platform/sim/PlistUserDefaults.h"

using namespace kelvara;
using namespace kelvara::platform;
using kelvara::platform::sim::BinaryPlistWriter;
using kelvara::platform::sim::PlistUserDefaults;
namespace fs = std::filesystem;

namespace {

// What the preferences' reader makes of the written file.
std::optional<PropertyValue> readBack(const std::string& bytes) {
    // mkdtemp replaces the Xs in this buffer and creates a uniquely named directory, which is why
    // the pattern string must stay mutable.
    std::string pattern = (fs::temp_directory_path() / "kelvara-bplist-XXXXXX").string();
    const fs::path dir = mkdtemp(pattern.data());
    const fs::path file = dir / "d.plist";
    // The temporary stream is closed at the end of this statement, so the bytes are flushed before
    // the reader opens the file.
    std::ofstream(file, std::ios::binary) << bytes;
    // Reads the value stored under the key v, the one key that every caller writes.
    auto value = PlistUserDefaults("d", file).object("v");
    fs::remove_all(dir);
    return value;
}

PropertyArray repeated(const PropertyValue& item, std::size_t count) { return PropertyArray(count, item); }

TEST(BinaryPlistWriter, EveryKindAndSizeReadsBackAsWritten) {
    PropertyDict twenty;
    for (int i = 0; i < 20; ++i) twenty.emplace("key" + std::to_string(i), PropertyValue::integer(i));
    PropertyArray distinct;
    for (int i = 0; i < 10000; ++i) distinct.push_back(PropertyValue::integer(i));
    struct Case {
        const char* name;
        PropertyValue value;
    };
    // "fourteen chars" and "fifteen chars!!" straddle the count of 15 at which a length leaves the
    // marker, as do data of 14 and 15 bytes, twenty dictionary entries and fifteen array items.
    // Ten thousand distinct integers are more objects than one-byte references can index.
    const Case cases[] = {
        {"booleans", PropertyValue::array({PropertyValue::boolean(true), PropertyValue::boolean(false)})},
        {"integers of every width",
         PropertyValue::array({PropertyValue::integer(0), PropertyValue::integer(255), PropertyValue::integer(256),
                               PropertyValue::integer(65536), PropertyValue::integer(4294967296),
                               PropertyValue::integer(std::numeric_limits<std::int64_t>::max()),
                               PropertyValue::integer(-1),
                               PropertyValue::integer(std::numeric_limits<std::int64_t>::min())})},
        {"reals", PropertyValue::array({PropertyValue::real(38.5), PropertyValue::real(96.0),
                                        PropertyValue::real(-1e300), PropertyValue::real(0.1)})},
        {"dates to the microsecond",
         PropertyValue::array({PropertyValue::date(WallTime(std::chrono::sys_days(std::chrono::year(2026) / 1 / 1)) +
                                                   std::chrono::microseconds(250001)),
                               PropertyValue::date(WallTime(std::chrono::sys_days(std::chrono::year(1990) / 6 / 30)) +
                                                   std::chrono::microseconds(999999))})},
        {"text in ASCII, Chinese and beyond the first plane",
         PropertyValue::array({PropertyValue::string(""), PropertyValue::string("fourteen chars"),
                               PropertyValue::string("fifteen chars!!"), PropertyValue::string("充电上限 80%"),
                               PropertyValue::string("🔋 电池 \xF4\x8F\xBF\xBF")})},
        {"data of every length marker",
         PropertyValue::array({PropertyValue::data({}), PropertyValue::data(PropertyData(14, 7)),
                               PropertyValue::data(PropertyData(15, 0)), PropertyValue::data(PropertyData(300, 0xFF))})},
        {"containers past the short count", PropertyValue::array({PropertyValue::dict(twenty),
                                                                   PropertyValue::array(repeated(PropertyValue::integer(1), 15))})},
        {"nested", PropertyValue::dict({{"a", PropertyValue::array({PropertyValue::dict({{"b", PropertyValue::array({})}})})}})},
        {"two-byte references, four-byte offsets", PropertyValue::array(distinct)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(readBack(BinaryPlistWriter::write({{"v", c.value}})), c.value);
    }
}

TEST(BinaryPlistWriter, EqualLeavesAreWrittenOnceAndAFlatArrayStaysSmall) {
    // A quarter of a million references to one value, as a preferences file
    // at its limit may hold: one byte each.
    const auto flat = PropertyValue::array(repeated(PropertyValue::boolean(true), 250000));
    const std::string bytes = BinaryPlistWriter::write({{"v", flat}});
    // Allowing only 100 bytes beyond one byte per reference holds only if the shared true is
    // written once and every reference is one byte wide.
    EXPECT_LT(bytes.size(), 250000u + 100u);
    // The file must also pass the preferences reader's own limits, so it is read in full.
    EXPECT_FALSE(PlistUserDefaults::kLimits.check(bytes));
    EXPECT_EQ(readBack(bytes), flat);
}

TEST(BinaryPlistWriter, AnEntrysCostIsWhatLeavingItOutSaves) {
    // Text shared between entries, text of one entry's own, shared arrays
    // of references and text that is wider once written.
    const auto shared = PropertyValue::string(std::string(40, 's'));
    const PropertyDict root{
        {"a", shared},
        {"b", PropertyValue::array(repeated(shared, 300))},
        {"own", PropertyValue::dict({{"text", PropertyValue::string(std::string(100, 'o'))}})},
        {"wide", PropertyValue::array(repeated(PropertyValue::string("电池"), 20))},
        {"n", PropertyValue::integer(70000)},
    };
    // costs reports the total byte count, the total weight, and a breakdown by entry.
    const auto costs = BinaryPlistWriter::costs(root);
    const std::string bytes = BinaryPlistWriter::write(root);
    EXPECT_EQ(costs.bytes, bytes.size());
    // The weight is the reader's own measure, to the unit.
    EXPECT_FALSE((PlistLimits{costs.weight, 16}.check(bytes)));
    EXPECT_EQ((PlistLimits{costs.weight - 1, 16}.check(bytes)), PlistRefusal::unfoldsTooLarge);
    ASSERT_EQ(costs.entries.size(), root.size());
    for (const auto& entry : costs.entries) {
        SCOPED_TRACE(entry.key);
        PropertyDict without = root;
        without.erase(entry.key);
        const auto rest = BinaryPlistWriter::costs(without);
        // An entry's weight is exactly what removing it subtracts, even for "a", whose string "b"
        // still shares.
        EXPECT_EQ(rest.weight, costs.weight - entry.weight);
        // For bytes, only that removal saves at least the reported amount is checked.
        EXPECT_LE(rest.bytes, costs.bytes - entry.bytes);
    }
}

}  // namespace
