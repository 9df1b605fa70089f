/*
 * Exercises the property-list user-defaults store against real files under a temporary simulation
 * root. Each PlistUserDefaults object reads its file when built and writes on every change, so the
 * tests check persistence by building a second object on the same path. PlistUserDefaults::kLimits
 * bounds reading in size and nesting. The tests pin the matching rules: damaged or oversized files
 * are moved aside on the first write, bad entries are dropped and named, and writes the next start
 * could not read are refused or make room. Provider sharing, the process-wide hooks and the
 * in-process notification center come last.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/Log.h"
#include "base/ManualExecutor.h"
#include "platform/SimulationRoot.h"
#include "platform/sim/BinaryPlistWriter.h"
#include "platform/sim/InProcessNotificationCenter.h"
#include "platform/sim/PlistUserDefaults.h"
#include "support/PlistBytes.h"

using namespace kelvara;
using namespace kelvara::platform;
using kelvara::platform::sim::PlistUserDefaults;
using kelvara::platform::sim::PlistUserDefaultsProvider;
using kelvara::test_support::binaryPlistWithNulsForEAcute;
using kelvara::test_support::nestedBinaryPlist;
using kelvara::test_support::nestedXmlPlist;
using kelvara::test_support::xmlPlist;
using namespace std::string_literals;
namespace fs = std::filesystem;

namespace {

// Gives each test a fresh temporary directory as the simulation root, so every domain file
// resolves inside it. The previous root is restored afterwards so later tests are unaffected.
class UserDefaultsTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "kelvara-defaults-XXXXXX").string();
        // mkdtemp replaces the X's in place and creates the directory, which is why the pattern is
        // held in a mutable string.
        root_ = mkdtemp(pattern.data());
        previous_ = SimulationRoot::current();
        SimulationRoot::setCurrent(root_);
    }
    void TearDown() override {
        SimulationRoot::setCurrent(previous_);
        fs::remove_all(root_);
    }

    // fileForDomain resolves against the root set in SetUp.
    fs::path prefs(const std::string& domain) { return PlistUserDefaults::fileForDomain(domain); }
    std::vector<std::string> filesInPreferences() {
        std::vector<std::string> names;
        // Every domain's file lives in the same directory, so a dummy domain gives that directory.
        // Names are sorted so comparisons are stable.
        for (auto& e : fs::directory_iterator(prefs("x").parent_path())) names.push_back(e.path().filename());
        std::sort(names.begin(), names.end());
        return names;
    }
    void writeFile(const fs::path& p, const std::string& bytes) {
        fs::create_directories(p.parent_path());
        // Bytes are written exactly as given, NULs included.
        std::ofstream(p, std::ios::binary) << bytes;
    }
    std::string readFile(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    fs::path root_;
    fs::path previous_;
};

// 90 under chargeLimit, and under "unknown" `levels` arrays, each holding
// the next `copies` times: a file of a few hundred bytes.
std::string sharedArraysFile(int levels, int copies) {
    // Level 0 sits under unknown. Each level but the last refers `copies` times to the one object
    // of the next level, and the last level is empty. The file stays small while the unfolded tree
    // has 1 + copies + … + copies^(levels-1) arrays: 11 levels of 3 give 88,573, and 12 levels of
    // 4 give 5,592,405.
    std::vector<std::string> objects{"\xD2" + test_support::plistRef(1) + test_support::plistRef(2) +
                                         test_support::plistRef(3) + test_support::plistRef(4),
                                     "\x5B" "chargeLimit", "\x57" "unknown", "\x10\x5A"};
    for (int level = 0; level < levels; ++level) {
        std::string refs;
        for (int k = 0; k < copies; ++k) refs += test_support::plistRef(static_cast<std::uint64_t>(level) + 5);
        objects.push_back(level + 1 < levels ? static_cast<char>(0xA0 | copies) + refs : std::string("\xA0"));
    }
    return test_support::binaryPlistOf(objects);
}

TEST_F(UserDefaultsTest, EveryKindSurvivesTheFileAndKindsStayApart) {
    // Dates are kept to the microsecond.
    const auto when = WallTime(std::chrono::sys_days(std::chrono::year(2026) / 1 / 1)) + std::chrono::microseconds(250001);
    PropertyDict nested{{"a", PropertyValue::integer(1)}, {"b", PropertyValue::string("x")}};
    {
        PlistUserDefaults d("com.example.app", prefs("com.example.app"));
        d.set("bool", PropertyValue::boolean(true));
        d.set("int", PropertyValue::integer(80));
        d.set("negative", PropertyValue::integer(-5));
        // INT64_MIN is the extreme signed value, and it must come back without loss.
        d.set("big", PropertyValue::integer(INT64_MIN));
        d.set("real", PropertyValue::real(38.5));
        // A real with no fraction must read back as a real, not collapse into an integer.
        d.set("wholeReal", PropertyValue::real(96.0));
        // A numeric-looking string stays a string and yields no integer.
        d.set("text", PropertyValue::string("80"));
        d.set("data", PropertyValue::data({0, 1, 255}));
        d.set("date", PropertyValue::date(when));
        d.set("array", PropertyValue::array({PropertyValue::string("ports"), PropertyValue::integer(3)}));
        d.set("dict", PropertyValue::dict(nested));
    }
    // The first object was destroyed at the end of the block above, and this one reads what it
    // wrote.
    PlistUserDefaults d("com.example.app", prefs("com.example.app"));
    EXPECT_EQ(d.object("bool"), PropertyValue::boolean(true));
    EXPECT_EQ(d.object("int"), PropertyValue::integer(80));
    EXPECT_EQ(d.object("negative"), PropertyValue::integer(-5));
    EXPECT_EQ(d.object("big"), PropertyValue::integer(INT64_MIN));
    EXPECT_EQ(d.object("real"), PropertyValue::real(38.5));
    EXPECT_TRUE(d.object("wholeReal")->isReal());
    EXPECT_EQ(d.object("text"), PropertyValue::string("80"));
    EXPECT_FALSE(d.object("text")->asInteger());
    EXPECT_EQ(d.object("data"), PropertyValue::data({0, 1, 255}));
    EXPECT_EQ(d.object("date"), PropertyValue::date(when));
    EXPECT_EQ(d.object("array"),
              PropertyValue::array({PropertyValue::string("ports"), PropertyValue::integer(3)}));
    EXPECT_EQ(d.object("dict"), PropertyValue::dict(nested));
    // An absent key reads as an empty optional.
    EXPECT_FALSE(d.object("missing"));
}

TEST_F(UserDefaultsTest, WritesEveryChangeAtOnceWithoutLeavingTemporaryFiles) {
    PlistUserDefaults d("com.example.app", prefs("com.example.app"));
    d.set("a", PropertyValue::integer(1));
    d.set("b", PropertyValue::integer(2));
    // There is no save call: each set and remove reaches the file, so a reopened object sees only
    // b.
    d.remove("a");
    PlistUserDefaults reopened("com.example.app", prefs("com.example.app"));
    EXPECT_EQ(reopened.dictionaryRepresentation(), (PropertyDict{{"b", PropertyValue::integer(2)}}));
    // Only the domain file remains, so writing leaves no temporary file behind.
    EXPECT_EQ(filesInPreferences(), std::vector<std::string>{"com.example.app.plist"});
}

TEST_F(UserDefaultsTest, ReadsXmlPropertyLists) {
    writeFile(prefs("com.example.app"), R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0"><dict><key>chargeLimit</key><integer>75</integer><key>appearance</key><string>dark</string></dict></plist>
)");
    PlistUserDefaults d("com.example.app", prefs("com.example.app"));
    EXPECT_EQ(d.object("chargeLimit"), PropertyValue::integer(75));
    EXPECT_EQ(d.object("appearance"), PropertyValue::string("dark"));
}

TEST_F(UserDefaultsTest, ADamagedFileReadsEmptyAndIsKeptAsideOnTheFirstWrite) {
    // Three kinds of damage: no property list at all, a binary header followed by junk, and XML
    // whose root is an array rather than a dictionary.
    for (std::string damaged : {std::string("not a property list"), std::string("bplist00\x01\x02", 10),
                                std::string("<plist><array><string>x</string></array></plist>")}) {
        SCOPED_TRACE(damaged);
        // Each round starts from an empty preferences directory, so one case's .corrupt copy
        // cannot leak into the next.
        fs::remove_all(prefs("x").parent_path());
        writeFile(prefs("com.example.app"), damaged);
        LogCapture log;
        PlistUserDefaults d("com.example.app", prefs("com.example.app"));
        EXPECT_TRUE(d.dictionaryRepresentation().empty());
        // The log line says the preferences file could not be read.
        EXPECT_TRUE(log.contains("[UserDefaults] 偏好设置文件无法读取"));

        // Reading and removing absent keys writes nothing: the file stays as it was.
        d.remove("menuBarStyle");
        EXPECT_EQ(readFile(prefs("com.example.app")), damaged);

        // The first real write moves the damaged bytes, unchanged, to the .corrupt name and logs
        // where they went. The new file is then written and reads back.
        d.set("chargeLimit", PropertyValue::integer(80));
        EXPECT_EQ(readFile(prefs("com.example.app").string() + ".corrupt"), damaged);
        EXPECT_TRUE(log.contains("另存为"));
        PlistUserDefaults reopened("com.example.app", prefs("com.example.app"));
        EXPECT_EQ(reopened.object("chargeLimit"), PropertyValue::integer(80));

        // Only the first write moves a file aside.
        d.set("chargeLimit", PropertyValue::integer(81));
        // Still two files after the second write: no further copy was made.
        EXPECT_EQ(filesInPreferences(), (std::vector<std::string>{"com.example.app.plist", "com.example.app.plist.corrupt"}));
    }
}

TEST_F(UserDefaultsTest, AFileTooLargeOrTooDeepIsNotParsedAndIsKeptAsideLikeADamagedOne) {
    // kLimits is the reader's own, so the cases are built from its maxDepth and maxBytes rather
    // than fixed numbers.
    const auto& limits = PlistUserDefaults::kLimits;
    struct Case {
        const char* name;
        std::string file;
        std::string logged;
    };
    // nestedBinaryPlist(maxDepth) is refused while maxDepth - 1 reads, so depth maxDepth is the
    // first one over. A string of maxBytes characters alone pushes the file over the size limit.
    // The shared-array file is small on disk but is refused for what it unfolds to.
    const Case cases[] = {
        {"30,000 nested arrays", nestedBinaryPlist(30000), "偏好设置文件嵌套超过 16 层，未读取"},
        {"nested one level too deep", nestedBinaryPlist(limits.maxDepth), "偏好设置文件嵌套超过 16 层，未读取"},
        {"XML nested too deep", nestedXmlPlist(1000), "偏好设置文件嵌套超过 16 层，未读取"},
        {"too large", xmlPlist("<key>a</key><string>" + std::string(limits.maxBytes, 'x') + "</string>"),
         "偏好设置文件超过 256 KB，未读取"},
        {"shared arrays unfolding past the size", sharedArraysFile(12, 4),
         "偏好设置文件中共享的对象展开后超过 256 KB，未读取"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(prefs("x").parent_path());
        writeFile(prefs("com.example.app"), c.file);
        // An unrelated domain's file shows that handling one damaged file touches no other.
        writeFile(prefs("com.example.other"), xmlPlist("<key>kept</key><true/>"));
        LogCapture log;
        PlistUserDefaults d("com.example.app", prefs("com.example.app"));
        EXPECT_TRUE(d.dictionaryRepresentation().empty());
        EXPECT_TRUE(log.contains("[UserDefaults] " + c.logged)) << testing::PrintToString(log.lines());
        d.set("chargeLimit", PropertyValue::integer(80));
        EXPECT_EQ(readFile(prefs("com.example.app").string() + ".corrupt"), c.file);
        EXPECT_EQ(readFile(prefs("com.example.other")), xmlPlist("<key>kept</key><true/>"));
        // The fresh file written after the copy holds only the new entry.
        EXPECT_EQ(PlistUserDefaults("com.example.app", prefs("com.example.app")).dictionaryRepresentation(),
                  (PropertyDict{{"chargeLimit", PropertyValue::integer(80)}}));
    }

    // The deepest file within the limits reads whole.
    writeFile(prefs("com.example.app"), nestedBinaryPlist(limits.maxDepth - 1));
    PropertyValue nested = PropertyValue::array({});
    // The empty innermost array plus maxDepth - 2 wrappings make maxDepth - 1 arrays, the depth
    // nestedBinaryPlist(maxDepth - 1) put under chargeLimit.
    for (int level = 1; level < limits.maxDepth - 1; ++level) nested = PropertyValue::array({nested});
    EXPECT_EQ(PlistUserDefaults("com.example.app", prefs("com.example.app")).object("chargeLimit"), nested);
}

TEST_F(UserDefaultsTest, AnEntryHoldingTextThatIsNotTextIsDroppedAndTheOthersKept) {
    // Builds a libplist dictionary of three entries, the middle one under badKey, and encodes it
    // with binaryPlistWithNulsForEAcute.
    auto binary = [](const char* badKey) {
        plist_t dict = plist_new_dict();
        plist_dict_set_item(dict, "chargeLimit", plist_new_uint(75));
        plist_dict_set_item(dict, badKey, plist_new_string("x"));
        plist_dict_set_item(dict, "appearance", plist_new_string("dark"));
        return binaryPlistWithNulsForEAcute(dict);
    };
    auto xml = [](const std::string& bad) {
        return xmlPlist("<key>chargeLimit</key><integer>75</integer>" + bad +
                        "<key>appearance</key><string>dark</string>");
    };
    struct Case {
        const char* name;
        std::string file;
        std::string named;  // what the log line names
    };
    // named is the top-level key the log must give. For bad text inside a container, that is the
    // outer key; for a key that is not valid text, its readable leading part.
    const Case cases[] = {
        {"a string with a NUL", xml("<key>menuBarStyle</key><string>da\0rk</string>"s), "menuBarStyle"},
        {"a UTF-16 key with U+0000", binary("a\xC3\xA9" "b"), "a"},
        {"a key not UTF-8", xml("<key>magsafeIndic\x9F\x90" "eChargeLimit</key><integer>90</integer>"), "magsafeIndic"},
        {"a string holding 0xFF", xml("<key>menuBarStyle</key><string>\xFF</string>"), "menuBarStyle"},
        {"bad text inside an array", xml("<key>widgets</key><array><string>a</string><string>b\xFF</string></array>"),
         "widgets"},
        {"a bad key inside a dictionary", xml("<key>ports</key><dict><key>\xC0\x80</key><true/></dict>"), "ports"},
    };
    const PropertyDict kept{{"chargeLimit", PropertyValue::integer(75)}, {"appearance", PropertyValue::string("dark")}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(prefs("com.example.app"), c.file);
        LogCapture log;
        {
            PlistUserDefaults d("com.example.app", prefs("com.example.app"));
            EXPECT_EQ(d.dictionaryRepresentation(), kept);
            const auto lines = log.lines();
            // Exactly one [UserDefaults] line appears: the bad entry is dropped and nothing else
            // is reported, not even damage to the file.
            EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                                    [](const std::string& l) { return l.find("[UserDefaults]") != std::string::npos; }),
                      1);
            EXPECT_TRUE(log.contains("[UserDefaults] 偏好设置项含无效文本，已丢弃：" + c.named))
                << testing::PrintToString(lines);
            // The write after the drop is what the reopen below examines.
            d.set("chargeLimit", PropertyValue::integer(85));
        }
        // What was saved reads back whole, and nothing was set aside.
        LogCapture again;
        PlistUserDefaults reopened("com.example.app", prefs("com.example.app"));
        EXPECT_EQ(reopened.object("chargeLimit"), PropertyValue::integer(85));
        EXPECT_EQ(reopened.object("appearance"), PropertyValue::string("dark"));
        // The saved file reads with no log at all, and, unlike whole-file damage, no .corrupt copy
        // was made.
        EXPECT_TRUE(again.lines().empty());
        EXPECT_EQ(filesInPreferences(), std::vector<std::string>{"com.example.app.plist"});
    }
}

TEST_F(UserDefaultsTest, TextThatCouldNotBeReadBackIsNeverSaved) {
    struct Case {
        const char* name;
        std::string key;
        PropertyValue value;
        std::string named;
    };
    // These are the same kinds of bad text as on the read side, now offered through set. An
    // overlong two-byte NUL is refused as well.
    const Case cases[] = {
        {"a string holding 0xFF", "appearance", PropertyValue::string("dark\xFF"), "appearance"},
        {"a string with a NUL", "appearance", PropertyValue::string("da\0rk"s), "appearance"},
        {"an overlong NUL", "appearance", PropertyValue::string("da\xC0\x80rk"), "appearance"},
        {"a key not UTF-8", "magsafeIndic\x9F\x90" "eChargeLimit", PropertyValue::integer(90), "magsafeIndic"},
        {"a key with a NUL", "a\0b"s, PropertyValue::integer(1), "a"},
        {"bad text inside an array", "widgets",
         PropertyValue::array({PropertyValue::string("a"), PropertyValue::string("\xFF")}), "widgets"},
        {"a bad key inside a dictionary", "ports", PropertyValue::dict({{"\xFF", PropertyValue::boolean(true)}}),
         "ports"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(prefs("x").parent_path());
        LogCapture log;
        {
            PlistUserDefaults d("com.example.app", prefs("com.example.app"));
            d.set("chargeLimit", PropertyValue::integer(80));
            d.set(c.key, c.value);
            // The refused value is not even held in memory: object finds nothing right after set.
            EXPECT_FALSE(d.object(c.key));
            EXPECT_TRUE(log.contains("[UserDefaults] 偏好设置项含无效文本，未保存：" + c.named));
        }
        PlistUserDefaults reopened("com.example.app", prefs("com.example.app"));
        // chargeLimit, set before the refusal, is kept, so a refusal costs only its own key.
        EXPECT_EQ(reopened.dictionaryRepresentation(), (PropertyDict{{"chargeLimit", PropertyValue::integer(80)}}));
    }
}

TEST_F(UserDefaultsTest, NothingIsSavedThatTheNextStartCouldNotRead) {
    // data(kib) is kib × 1024 bytes, so the sizes below count in KiB against the 256 KB reading
    // limit.
    const auto data = [](std::size_t kib) { return PropertyValue::data(PropertyData(kib * 1024, 0x5A)); };
    PropertyValue tooDeep = PropertyValue::array({});
    // This makes maxDepth arrays, one more than the deepest file the reader accepted in the
    // earlier test.
    for (int level = 1; level < PlistUserDefaults::kLimits.maxDepth; ++level) tooDeep = PropertyValue::array({tooDeep});
    struct Case {
        const char* name;
        std::string file;  // none when empty
        std::vector<std::pair<std::string, PropertyValue>> sets;
        PropertyDict kept;
        std::vector<std::string> logged;
    };
    // Traced through the first case: chargeLimit saves and history 150 saves. tasks 150 would make
    // about 300 KiB and is refused. history 300 is refused and the 150 stays. tasks 90 brings the
    // file to about 240 KiB and saves.
    const Case cases[] = {
        {"values that would pass the size limit",
         "",
         {{"chargeLimit", PropertyValue::integer(80)},
          {"history", data(150)},
          {"tasks", data(150)},
          {"history", data(300)},
          {"tasks", data(90)}},
         {{"chargeLimit", PropertyValue::integer(80)}, {"history", data(150)}, {"tasks", data(90)}},
         {"偏好设置项未保存，保存后文件将超出读取上限（256 KB）：tasks",
          "偏好设置项未保存，保存后文件将超出读取上限（256 KB）：history"}},
        {"a value nested deeper than read",
         "",
         {{"chargeLimit", PropertyValue::integer(80)}, {"widgets", tooDeep}},
         {{"chargeLimit", PropertyValue::integer(80)}},
         {"偏好设置项未保存，保存后文件将超出读取上限（256 KB）：widgets"}},
        // 88,573 arrays once written, within every limit of the reader.
        {"shared arrays that unfold once written",
         sharedArraysFile(11, 3),
         {{"chargeLimit", PropertyValue::integer(85)}},
         {{"chargeLimit", PropertyValue::integer(85)}},
         {"偏好设置项保存后将超出读取上限（256 KB），已丢弃：unknown"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(prefs("x").parent_path());
        // An empty file field means the case starts with no file at all.
        if (!c.file.empty()) writeFile(prefs("com.example.app"), c.file);
        LogCapture log;
        {
            PlistUserDefaults d("com.example.app", prefs("com.example.app"));
            for (const auto& [key, value] : c.sets) d.set(key, value);
            EXPECT_EQ(d.dictionaryRepresentation(), c.kept);
        }
        for (const auto& line : c.logged) EXPECT_TRUE(log.contains(line)) << testing::PrintToString(log.lines());
        LogCapture again;
        PlistUserDefaults reopened("com.example.app", prefs("com.example.app"));
        EXPECT_EQ(reopened.dictionaryRepresentation(), c.kept);
        // The reopen logs nothing, because everything that was saved is within every limit.
        EXPECT_TRUE(again.lines().empty()) << testing::PrintToString(again.lines());
        EXPECT_EQ(filesInPreferences(), std::vector<std::string>{"com.example.app.plist"});
    }
}

// Under "v" the object `value` (its marker and body), beside chargeLimit 75.
std::string binaryWith(const std::string& value) {
    using test_support::plistRef;
    // value becomes the fifth and last object the top-level object refers to.
    return test_support::binaryPlistOf({"\xD2" + plistRef(1) + plistRef(2) + plistRef(3) + plistRef(4),
                                        "\x5B" "chargeLimit", "\x51" "v", "\x10\x4B", value});
}

std::string bigEndian64(std::uint64_t value) {
    std::string out;
    // Most significant byte first: 1 gives seven zero bytes and then 0x01.
    for (int i = 7; i >= 0; --i) out += static_cast<char>(value >> (8 * i) & 0xFF);
    return out;
}

// The double's exact bit pattern, big-endian, after a one-byte marker. bit_cast keeps NaN and
// infinity as they are.
std::string binaryDate(double seconds) { return "\x33" + bigEndian64(std::bit_cast<std::uint64_t>(seconds)); }

std::string xmlWith(const std::string& value) {
    return xmlPlist("<key>chargeLimit</key><integer>75</integer><key>v</key>" + value);
}

// A UTC midnight plus an offset, which may be negative.
WallTime utc(int year, unsigned month, unsigned day, std::chrono::microseconds time = {}) {
    return WallTime(std::chrono::sys_days(std::chrono::year(year) / month / day)) + time;
}

TEST_F(UserDefaultsTest, AValueReadIsKeptExactlyThroughEverySaveOrDroppedByName) {
    using std::chrono::hours, std::chrono::minutes, std::chrono::microseconds, std::chrono::milliseconds;
    using test_support::plistRef;
    // The three messages say a value was invalid and dropped, could not be saved exactly and was
    // dropped, or held invalid text and was dropped.
    const std::string invalid = "偏好设置项的值无效，已丢弃：v";
    const std::string inexact = "偏好设置项的值无法原样保存，已丢弃：v";
    const std::string badText = "偏好设置项含无效文本，已丢弃：v";
    struct Case {
        const char* name;
        std::string file;
        std::optional<PropertyValue> kept;  // under "v"
        std::string logged;                 // when it is not kept
    };
    const Case cases[] = {
        {"a date in 2100", binaryDate(3124137600.0), PropertyValue::date(utc(2100, 1, 1)), ""},
        {"a date in 1900", binaryDate(-3187296000.0), PropertyValue::date(utc(1900, 1, 1)), ""},
        {"the last half second before 2001", binaryDate(-0.5),
         PropertyValue::date(utc(2000, 12, 31, hours(23) + minutes(59) + std::chrono::seconds(59) + milliseconds(500))), ""},
        {"a date to the microsecond", binaryDate(1450487430.693194),
         PropertyValue::date(utc(2046, 12, 19, hours(1) + minutes(10) + std::chrono::seconds(30) + microseconds(693194))), ""},
        {"a microsecond after 2001", binaryDate(0.000001), PropertyValue::date(utc(2001, 1, 1, microseconds(1))), ""},
        {"a date long before 2001", binaryDate(-789012345.999999),
         PropertyValue::date(utc(2001, 1, 1, microseconds(-789012345999999))), ""},
        {"a date beyond 32-bit seconds", binaryDate(2147483647.5),
         PropertyValue::date(utc(2001, 1, 1, microseconds(2147483647500000))), ""},
        {"a date that is no number", binaryDate(std::nan("")), std::nullopt, invalid},
        {"an infinite date", binaryDate(INFINITY), std::nullopt, invalid},
        {"a date beyond the clock", binaryDate(1e300), std::nullopt, inexact},
        {"a 16-byte -1", "\x14" + bigEndian64(UINT64_MAX) + bigEndian64(UINT64_MAX), PropertyValue::integer(-1), ""},
        {"an unsigned 2^64-1", "\x14" + bigEndian64(0) + bigEndian64(UINT64_MAX), std::nullopt, inexact},
        {"an unsigned 2^63", "\x14" + bigEndian64(0) + bigEndian64(1ull << 63), std::nullopt, inexact},
        {"a 16-byte 2^70", "\x14" + bigEndian64(64) + bigEndian64(0), std::nullopt, inexact},
        {"ASCII text with a NUL", binaryWith("\x55" "ab\0cd"s), std::nullopt, badText},
        {"ASCII text holding UTF-8", binaryWith("\x5C" "aaaaaaaaaa\xC3\xA9"), std::nullopt, badText},
        {"UTF-16 with a lone surrogate", binaryWith("\x61\xD8\x00"s), std::nullopt, badText},
        {"two keys that differ after a NUL",
         test_support::binaryPlistOf({"\xD3" + plistRef(1) + plistRef(2) + plistRef(3) + plistRef(4) + plistRef(5) +
                                          plistRef(6),
                                      "\x5B" "chargeLimit", "\x54" "qa\0x"s, "\x54" "qa\0y"s, "\x10\x4B", "\x10\x01",
                                      "\x10\x02"}),
         std::nullopt, "偏好设置项含无效文本，已丢弃：qa"},
        {"XML 090", xmlWith("<integer>090</integer>"), PropertyValue::integer(90), ""},
        {"XML 010", xmlWith("<integer>010</integer>"), PropertyValue::integer(10), ""},
        {"XML 2^64-1", xmlWith("<integer>18446744073709551615</integer>"), std::nullopt, inexact},
        {"XML beyond 64 bits", xmlWith("<integer>99999999999999999999999</integer>"), std::nullopt, inexact},
        {"XML abc", xmlWith("<integer>abc</integer>"), std::nullopt, invalid},
        {"XML real 1,5", xmlWith("<real>1,5</real>"), std::nullopt, invalid},
        {"XML date yesterday", xmlWith("<date>yesterday</date>"), std::nullopt, invalid},
        {"XML date with an offset", xmlWith("<date>2026-12-17T12:00:00+01:00</date>"), std::nullopt, invalid},
        {"XML data not base64", xmlWith("<data>!!!notbase64</data>"), std::nullopt, invalid},
        {"a key twice", xmlWith("<integer>1</integer><key>v</key><integer>2</integer>"), PropertyValue::integer(1),
         "偏好设置项重复，已丢弃后出现的一项：v"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(prefs("x").parent_path());
        // Cases that are already whole files are written as they are. The rest are the bytes of
        // one object, placed under v by binaryWith.
        const bool whole = c.file.starts_with("bplist00") || c.file.starts_with("<?xml");
        writeFile(prefs("com.example.app"), whole ? c.file : binaryWith(c.file));
        PropertyDict expected{{"chargeLimit", PropertyValue::integer(85)}};
        if (c.kept) expected.emplace("v", *c.kept);
        {
            LogCapture log;
            PlistUserDefaults d("com.example.app", prefs("com.example.app"));
            EXPECT_EQ(d.object("v"), c.kept);
            // A value dropped never costs the file's other entries.
            EXPECT_EQ(d.object("chargeLimit"), PropertyValue::integer(75));
            if (!c.logged.empty()) {
                EXPECT_TRUE(log.contains("[UserDefaults] " + c.logged)) << testing::PrintToString(log.lines());
            }
            // This write is what the loop below examines: a value that was read must save and read
            // back unchanged.
            d.set("chargeLimit", PropertyValue::integer(85));
        }
        // Saved twice, it still reads as it was read, with nothing to say.
        for (int save = 0; save < 2; ++save) {
            LogCapture again;
            PlistUserDefaults reopened("com.example.app", prefs("com.example.app"));
            EXPECT_EQ(reopened.dictionaryRepresentation(), expected);
            EXPECT_TRUE(again.lines().empty()) << testing::PrintToString(again.lines());
            reopened.set("chargeLimit", PropertyValue::integer(85));
        }
    }
}

TEST_F(UserDefaultsTest, AFileThatCouldNotBeWrittenBackLosesItsCostliestEntriesInOnePass) {
    // The fixture files hold these two entries, and they must survive whatever else is dropped.
    const PropertyDict ours{{"chargeLimit", PropertyValue::integer(90)},
                            {"hasCompletedOnboarding", PropertyValue::boolean(true)}};
    struct Case {
        const char* name;
        std::string file;
        std::size_t entries;
        std::string logged;  // for each entry dropped
    };
    const Case cases[] = {
        {"text that grows as UTF-16", test_support::xmlGrowingWhenWritten(), 1902,
         "偏好设置项保存后将超出读取上限（256 KB），已丢弃：k"},
        {"ASCII text holding UTF-8", test_support::binaryAsciiHoldingUtf8(), 13002, "偏好设置项含无效文本，已丢弃：k"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(prefs("x").parent_path());
        writeFile(prefs("com.example.app"), c.file);
        ASSERT_FALSE(PlistUserDefaults::kLimits.check(c.file));
        LogCapture log;
        PropertyDict read;
        {
            PlistUserDefaults d("com.example.app", prefs("com.example.app"));
            read = d.dictionaryRepresentation();
            // The write forces the file within the limits. All drops happen in this one pass, so
            // the reopen at the end finds nothing more to drop.
            d.set("chargeLimit", PropertyValue::integer(90));
        }
        for (const auto& [key, value] : ours) EXPECT_EQ(read.at(key), value) << key;
        // Every entry of the file is either kept or named as dropped.
        const auto lines = log.lines();
        const auto dropped = std::count_if(lines.begin(), lines.end(),
                                           [&](const std::string& l) { return l.find(c.logged) != std::string::npos; });
        EXPECT_GT(dropped, 0);
        // Every log line is a drop of this case's kind; nothing else is logged.
        EXPECT_EQ(static_cast<std::size_t>(dropped), lines.size());
        // Each entry is accounted for exactly once: drops plus kept entries equal the fixture's
        // count, 1902 or 13002.
        EXPECT_EQ(static_cast<std::size_t>(dropped) + read.size(), c.entries);
        LogCapture again;
        EXPECT_EQ(PlistUserDefaults("com.example.app", prefs("com.example.app")).dictionaryRepresentation(), read);
        EXPECT_TRUE(again.lines().empty());
    }
}

TEST_F(UserDefaultsTest, EntriesTheApplicationNeverAskedForMakeRoomForItsOwn) {
    const auto data = [](std::size_t kib) { return PropertyValue::data(PropertyData(kib * 1024, 0x5A)); };
    // About 250 KiB in all (unknown 150, unknownToo 40, history 60), which is within the limit.
    writeFile(prefs("com.example.app"),
              platform::sim::BinaryPlistWriter::write({{"unknown", data(150)},
                                             {"unknownToo", data(40)},
                                             {"history", data(60)},
                                             {"chargeLimit", PropertyValue::integer(80)}}));
    LogCapture log;
    {
        PlistUserDefaults d("com.example.app", prefs("com.example.app"));
        // These two reads come before any write; unknown and unknownToo are never read by this
        // object.
        EXPECT_TRUE(d.object("history"));
        EXPECT_TRUE(d.object("chargeLimit"));
        // Only the costliest entry of no owner goes, not the larger one of ours.
        d.set("tasks", data(20));
        EXPECT_TRUE(log.contains("[UserDefaults] 偏好设置项保存后将超出读取上限（256 KB），已丢弃：unknown"));
        EXPECT_FALSE(log.contains("已丢弃：unknownToo"));
        // A value of ours that would not fit even so is refused, and nothing else goes for it.
        d.set("widgets", data(200));
        EXPECT_TRUE(log.contains("[UserDefaults] 偏好设置项未保存，保存后文件将超出读取上限（256 KB）：widgets"));
        d.set("chargeLimit", PropertyValue::integer(85));
    }
    EXPECT_EQ(PlistUserDefaults("com.example.app", prefs("com.example.app")).dictionaryRepresentation(),
              (PropertyDict{{"unknownToo", data(40)},
                            {"history", data(60)},
                            {"tasks", data(20)},
                            {"chargeLimit", PropertyValue::integer(85)}}));
}

TEST_F(UserDefaultsTest, AnEarlierDamagedCopyIsNeverOverwritten) {
    auto file = prefs("com.example.app");
    // A .corrupt copy already exists, so the new damaged copy goes to .corrupt.1 and the first is
    // left untouched.
    writeFile(fs::path(file.string() + ".corrupt"), "first");
    writeFile(file, "second");
    PlistUserDefaults d("com.example.app", file);
    d.set("k", PropertyValue::boolean(true));
    EXPECT_EQ(readFile(file.string() + ".corrupt"), "first");
    EXPECT_EQ(readFile(file.string() + ".corrupt.1"), "second");
}

TEST_F(UserDefaultsTest, ProviderSharesOneObjectPerDomainAndRefusesUnsafeNames) {
    PlistUserDefaultsProvider provider("com.example.app");
    // standard() and suite() for the app's own domain hand out one shared object, so the pointers
    // compare equal.
    auto a = provider.standard();
    auto b = provider.suite("com.example.app");
    ASSERT_TRUE(a);
    EXPECT_EQ(a, b);
    auto suite = provider.suite("com.apple.menuextra.battery");
    ASSERT_TRUE(suite);
    EXPECT_NE(suite, a);
    suite->set("ShowPercent", PropertyValue::boolean(true));
    // The suite's file lands in the simulated user's preferences directory under the root.
    EXPECT_TRUE(fs::exists(root_ / "Users/user/Library/Preferences/com.apple.menuextra.battery.plist"));

    // Empty names, path parts and names starting with a dot get null instead of an object.
    for (const char* bad : {"", "..", "../evil", "a/b", ".hidden"}) EXPECT_FALSE(provider.suite(bad)) << bad;

    // Two holders of a domain never overwrite each other's keys.
    a->set("one", PropertyValue::integer(1));
    b->set("two", PropertyValue::integer(2));
    PlistUserDefaults reopened("com.example.app", prefs("com.example.app"));
    EXPECT_EQ(reopened.dictionaryRepresentation().size(), 2u);
}

TEST_F(UserDefaultsTest, ProcessWideDomainsComeFromTheInstalledProvider) {
    // With no provider installed, every lookup returns null.
    UserDefaults::setProvider(nullptr);
    EXPECT_FALSE(UserDefaults::standard());
    EXPECT_FALSE(UserDefaults::suite("com.apple.menuextra.battery"));
    UserDefaults::setProvider(std::make_shared<PlistUserDefaultsProvider>("com.example.app"));
    ASSERT_TRUE(UserDefaults::standard());
    // The installed provider hands back the same object each time.
    EXPECT_EQ(UserDefaults::standard(), UserDefaults::standard());
    // Reset so that the process-wide provider set here does not outlive this test.
    UserDefaults::setProvider(nullptr);
}

// Observers receive each post of their name only when their executor runs, never inside post
// itself.
TEST(InProcessNotificationCenter, DeliversPostsByNameOnTheObserversExecutor) {
    ManualExecutor ex;
    platform::sim::InProcessNotificationCenter center;
    std::vector<std::string> seen;
    auto sub = center.observe("a", ex, [&](const std::string& n) { seen.push_back(n); });
    // This subscription is to b, which is never posted, so no "other:" entry may appear.
    auto other = center.observe("b", ex, [&](const std::string& n) { seen.push_back("other:" + n); });
    center.post("a");
    EXPECT_TRUE(seen.empty());  // delivered on the executor, not inside post
    ex.runUntilIdle();
    EXPECT_EQ(seen, std::vector<std::string>{"a"});

    // A delivery already queued is dropped once the subscription ends.
    center.post("a");
    // Ending the subscription drops the delivery already queued as well as the post after it, so
    // nothing new is seen when the executor runs.
    sub.reset();
    center.post("a");
    ex.runUntilIdle();
    EXPECT_EQ(seen, std::vector<std::string>{"a"});
}

}  // namespace
