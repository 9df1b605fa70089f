#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/Log.h"
#include "base/ManualExecutor.h"
#include "platform/SimulationRoot.h"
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

class UserDefaultsTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "kelvara-defaults-XXXXXX").string();
        root_ = mkdtemp(pattern.data());
        previous_ = SimulationRoot::current();
        SimulationRoot::setCurrent(root_);
    }
    void TearDown() override {
        SimulationRoot::setCurrent(previous_);
        fs::remove_all(root_);
    }

    fs::path prefs(const std::string& domain) { return PlistUserDefaults::fileForDomain(domain); }
    std::vector<std::string> filesInPreferences() {
        std::vector<std::string> names;
        for (auto& e : fs::directory_iterator(prefs("x").parent_path())) names.push_back(e.path().filename());
        std::sort(names.begin(), names.end());
        return names;
    }
    void writeFile(const fs::path& p, const std::string& bytes) {
        fs::create_directories(p.parent_path());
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
    auto when = fromSecondsSinceReferenceDate(789012345.25);
    PropertyDict nested{{"a", PropertyValue::integer(1)}, {"b", PropertyValue::string("x")}};
    {
        PlistUserDefaults d("com.example.app", prefs("com.example.app"));
        d.set("bool", PropertyValue::boolean(true));
        d.set("int", PropertyValue::integer(80));
        d.set("negative", PropertyValue::integer(-5));
        d.set("big", PropertyValue::integer(INT64_MIN));
        d.set("real", PropertyValue::real(38.5));
        d.set("wholeReal", PropertyValue::real(96.0));
        d.set("text", PropertyValue::string("80"));
        d.set("data", PropertyValue::data({0, 1, 255}));
        d.set("date", PropertyValue::date(when));
        d.set("array", PropertyValue::array({PropertyValue::string("ports"), PropertyValue::integer(3)}));
        d.set("dict", PropertyValue::dict(nested));
    }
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
    EXPECT_FALSE(d.object("missing"));
}

TEST_F(UserDefaultsTest, WritesEveryChangeAtOnceWithoutLeavingTemporaryFiles) {
    PlistUserDefaults d("com.example.app", prefs("com.example.app"));
    d.set("a", PropertyValue::integer(1));
    d.set("b", PropertyValue::integer(2));
    d.remove("a");
    PlistUserDefaults reopened("com.example.app", prefs("com.example.app"));
    EXPECT_EQ(reopened.dictionaryRepresentation(), (PropertyDict{{"b", PropertyValue::integer(2)}}));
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
    for (std::string damaged : {std::string("not a property list"), std::string("bplist00\x01\x02", 10),
                                std::string("<plist><array><string>x</string></array></plist>")}) {
        SCOPED_TRACE(damaged);
        fs::remove_all(prefs("x").parent_path());
        writeFile(prefs("com.example.app"), damaged);
        LogCapture log;
        PlistUserDefaults d("com.example.app", prefs("com.example.app"));
        EXPECT_TRUE(d.dictionaryRepresentation().empty());
        EXPECT_TRUE(log.contains("[UserDefaults] 偏好设置文件无法读取"));

        // Reading and removing absent keys writes nothing: the file stays as it was.
        d.remove("menuBarStyle");
        EXPECT_EQ(readFile(prefs("com.example.app")), damaged);

        d.set("chargeLimit", PropertyValue::integer(80));
        EXPECT_EQ(readFile(prefs("com.example.app").string() + ".corrupt"), damaged);
        EXPECT_TRUE(log.contains("另存为"));
        PlistUserDefaults reopened("com.example.app", prefs("com.example.app"));
        EXPECT_EQ(reopened.object("chargeLimit"), PropertyValue::integer(80));

        // Only the first write moves a file aside.
        d.set("chargeLimit", PropertyValue::integer(81));
        EXPECT_EQ(filesInPreferences(), (std::vector<std::string>{"com.example.app.plist", "com.example.app.plist.corrupt"}));
    }
}

TEST_F(UserDefaultsTest, AFileTooLargeOrTooDeepIsNotParsedAndIsKeptAsideLikeADamagedOne) {
    const auto& limits = PlistUserDefaults::kLimits;
    struct Case {
        const char* name;
        std::string file;
        std::string logged;
    };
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
        writeFile(prefs("com.example.other"), xmlPlist("<key>kept</key><true/>"));
        LogCapture log;
        PlistUserDefaults d("com.example.app", prefs("com.example.app"));
        EXPECT_TRUE(d.dictionaryRepresentation().empty());
        EXPECT_TRUE(log.contains("[UserDefaults] " + c.logged)) << testing::PrintToString(log.lines());
        d.set("chargeLimit", PropertyValue::integer(80));
        EXPECT_EQ(readFile(prefs("com.example.app").string() + ".corrupt"), c.file);
        EXPECT_EQ(readFile(prefs("com.example.other")), xmlPlist("<key>kept</key><true/>"));
        EXPECT_EQ(PlistUserDefaults("com.example.app", prefs("com.example.app")).dictionaryRepresentation(),
                  (PropertyDict{{"chargeLimit", PropertyValue::integer(80)}}));
    }

    // The deepest file within the limits reads whole.
    writeFile(prefs("com.example.app"), nestedBinaryPlist(limits.maxDepth - 1));
    PropertyValue nested = PropertyValue::array({});
    for (int level = 1; level < limits.maxDepth - 1; ++level) nested = PropertyValue::array({nested});
    EXPECT_EQ(PlistUserDefaults("com.example.app", prefs("com.example.app")).object("chargeLimit"), nested);
}

TEST_F(UserDefaultsTest, AnEntryHoldingTextThatIsNotTextIsDroppedAndTheOthersKept) {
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
            EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                                    [](const std::string& l) { return l.find("[UserDefaults]") != std::string::npos; }),
                      1);
            EXPECT_TRUE(log.contains("[UserDefaults] 偏好设置项含无效文本，已丢弃：" + c.named))
                << testing::PrintToString(lines);
            d.set("chargeLimit", PropertyValue::integer(85));
        }
        // What was saved reads back whole, and nothing was set aside.
        LogCapture again;
        PlistUserDefaults reopened("com.example.app", prefs("com.example.app"));
        EXPECT_EQ(reopened.object("chargeLimit"), PropertyValue::integer(85));
        EXPECT_EQ(reopened.object("appearance"), PropertyValue::string("dark"));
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
            EXPECT_FALSE(d.object(c.key));
            EXPECT_TRUE(log.contains("[UserDefaults] 偏好设置项含无效文本，未保存：" + c.named));
        }
        PlistUserDefaults reopened("com.example.app", prefs("com.example.app"));
        EXPECT_EQ(reopened.dictionaryRepresentation(), (PropertyDict{{"chargeLimit", PropertyValue::integer(80)}}));
    }
}

TEST_F(UserDefaultsTest, NothingIsSavedThatTheNextStartCouldNotRead) {
    const auto data = [](std::size_t kib) { return PropertyValue::data(PropertyData(kib * 1024, 0x5A)); };
    PropertyValue tooDeep = PropertyValue::array({});
    for (int level = 1; level < PlistUserDefaults::kLimits.maxDepth; ++level) tooDeep = PropertyValue::array({tooDeep});
    struct Case {
        const char* name;
        std::string file;  // none when empty
        std::vector<std::pair<std::string, PropertyValue>> sets;
        PropertyDict kept;
        std::vector<std::string> logged;
    };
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
        EXPECT_TRUE(again.lines().empty()) << testing::PrintToString(again.lines());
        EXPECT_EQ(filesInPreferences(), std::vector<std::string>{"com.example.app.plist"});
    }
}

TEST_F(UserDefaultsTest, ADateReadFromAFileIsTheSameAfterASave) {
    // libplist hands a date out as whole seconds truncated toward zero and
    // the microseconds' magnitude, truncated.
    const double dates[] = {789012345.25, 0.000001, 12345.000001, -1.5, -0.25, -789012345.999999, 2147483647.5,
                            -2147483648.75, 1e300, -1e300, std::nan("")};
    for (double seconds : dates) {
        SCOPED_TRACE(seconds);
        std::string date = "\x33";
        const auto bits = std::bit_cast<std::uint64_t>(seconds);
        for (int i = 7; i >= 0; --i) date += static_cast<char>(bits >> (8 * i) & 0xFF);
        writeFile(prefs("com.example.app"),
                  test_support::binaryPlistOf({"\xD1" + test_support::plistRef(1) + test_support::plistRef(2),
                                               "\x51" "d", date}));
        std::optional<PropertyValue> read;
        {
            PlistUserDefaults d("com.example.app", prefs("com.example.app"));
            read = d.object("d");
            ASSERT_TRUE(read && read->isDate());
            d.set("chargeLimit", PropertyValue::integer(85));
        }
        for (int save = 0; save < 2; ++save) {
            PlistUserDefaults again("com.example.app", prefs("com.example.app"));
            EXPECT_EQ(again.object("d"), read);
            again.set("chargeLimit", PropertyValue::integer(80 + save));
        }
    }
}

TEST_F(UserDefaultsTest, AnEarlierDamagedCopyIsNeverOverwritten) {
    auto file = prefs("com.example.app");
    writeFile(fs::path(file.string() + ".corrupt"), "first");
    writeFile(file, "second");
    PlistUserDefaults d("com.example.app", file);
    d.set("k", PropertyValue::boolean(true));
    EXPECT_EQ(readFile(file.string() + ".corrupt"), "first");
    EXPECT_EQ(readFile(file.string() + ".corrupt.1"), "second");
}

TEST_F(UserDefaultsTest, ProviderSharesOneObjectPerDomainAndRefusesUnsafeNames) {
    PlistUserDefaultsProvider provider("com.example.app");
    auto a = provider.standard();
    auto b = provider.suite("com.example.app");
    ASSERT_TRUE(a);
    EXPECT_EQ(a, b);
    auto suite = provider.suite("com.apple.menuextra.battery");
    ASSERT_TRUE(suite);
    EXPECT_NE(suite, a);
    suite->set("ShowPercent", PropertyValue::boolean(true));
    EXPECT_TRUE(fs::exists(root_ / "Users/user/Library/Preferences/com.apple.menuextra.battery.plist"));

    for (const char* bad : {"", "..", "../evil", "a/b", ".hidden"}) EXPECT_FALSE(provider.suite(bad)) << bad;

    // Two holders of a domain never overwrite each other's keys.
    a->set("one", PropertyValue::integer(1));
    b->set("two", PropertyValue::integer(2));
    PlistUserDefaults reopened("com.example.app", prefs("com.example.app"));
    EXPECT_EQ(reopened.dictionaryRepresentation().size(), 2u);
}

TEST_F(UserDefaultsTest, ProcessWideDomainsComeFromTheInstalledProvider) {
    UserDefaults::setProvider(nullptr);
    EXPECT_FALSE(UserDefaults::standard());
    EXPECT_FALSE(UserDefaults::suite("com.apple.menuextra.battery"));
    UserDefaults::setProvider(std::make_shared<PlistUserDefaultsProvider>("com.example.app"));
    ASSERT_TRUE(UserDefaults::standard());
    EXPECT_EQ(UserDefaults::standard(), UserDefaults::standard());
    UserDefaults::setProvider(nullptr);
}

TEST(InProcessNotificationCenter, DeliversPostsByNameOnTheObserversExecutor) {
    ManualExecutor ex;
    platform::sim::InProcessNotificationCenter center;
    std::vector<std::string> seen;
    auto sub = center.observe("a", ex, [&](const std::string& n) { seen.push_back(n); });
    auto other = center.observe("b", ex, [&](const std::string& n) { seen.push_back("other:" + n); });
    center.post("a");
    EXPECT_TRUE(seen.empty());  // delivered on the executor, not inside post
    ex.runUntilIdle();
    EXPECT_EQ(seen, std::vector<std::string>{"a"});

    // A delivery already queued is dropped once the subscription ends.
    center.post("a");
    sub.reset();
    center.post("a");
    ex.runUntilIdle();
    EXPECT_EQ(seen, std::vector<std::string>{"a"});
}

}  // namespace
