/*
 * Tests how BatterySettingsDetector reads the power daemon's charging policy file and the PowerUI
 * smart-charge status. Helpers assemble a keyed archive as XML by hand, Base64-encode it into the
 * data value of a policies key, and write it at the detector's policy path mapped into a temporary
 * simulation root. The decode is checked through decodePowerdPolicies and the two detectors built
 * on it: choice of the manual limit, reasons counted as optimised charging, damaged or oversized
 * files, and fields that fall back to defaults. The last tests use the simulated system's own file
 * writer and an in-process PowerUI client shared by the whole process.
 */
#include "app/model/BatterySettingsDetector.h"

#include <fstream>
#include <gtest/gtest.h>

#include "SettingsTestSupport.h"
#include "support/PlistBytes.h"
#include "platform/SimulationRoot.h"
#include "platform/sim/InProcessPowerUI.h"
#include "sim/PowerdPolicyFile.h"

namespace kelvara::app {
namespace {

using platform::PropertyDict;
using platform::PropertyValue;
using namespace std::string_literals;

// Standard Base64: each three input bytes form a 24-bit value emitted as four 6-bit table indices.
// A tail of one or two bytes is padded with '=': 4 bytes give 8 characters ending in '==', 5 bytes
// give 8 ending in one '='.
std::string base64(const std::string& in) {
    static const char* table = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    std::size_t i = 0;
    for (; i + 2 < in.size(); i += 3) {
        const unsigned v = (static_cast<unsigned char>(in[i]) << 16) | (static_cast<unsigned char>(in[i + 1]) << 8) |
                           static_cast<unsigned char>(in[i + 2]);
        for (int s = 18; s >= 0; s -= 6) out += table[(v >> s) & 63];
    }
    if (i < in.size()) {
        unsigned v = static_cast<unsigned char>(in[i]) << 16;
        if (i + 1 < in.size()) v |= static_cast<unsigned char>(in[i + 1]) << 8;
        out += table[(v >> 18) & 63];
        out += table[(v >> 12) & 63];
        out += i + 1 < in.size() ? table[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

// Reference to object n of the archive's $objects array.
std::string uid(int n) { return "<dict><key>CF$UID</key><integer>" + std::to_string(n) + "</integer></dict>"; }

// A keyed archive in XML: the objects as written, the root at UID 1.
std::string archive(const std::string& objects, int root = 1) {
    // $objects opens with the $null placeholder at index 0, so the first object passed in is UID
    // 1, the default root.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
           "<key>$archiver</key><string>NSKeyedArchiver</string><key>$version</key><integer>100000</integer>"
           "<key>$top</key><dict><key>root</key>" + uid(root) + "</dict>"
           "<key>$objects</key><array><string>$null</string>" + objects + "</array></dict></plist>";
}

// One policy as the archive stores it: reason text, soclimit and terminated.
struct Policy {
    std::string reason;
    int socLimit;
    bool terminated;
};

// An archive of policies laid out by hand: 1 the array, 2 its class, 3 the
// policy class, then per policy its object and its reason text.
std::string policiesArchive(const std::vector<Policy>& policies) {
    std::string refs;
    std::string objects;
    // UIDs 1 to 3 are fixed, so policies start at 4 and take two slots each: with two policies, 4
    // and 6 are the policy objects and 5 and 7 their reasons.
    int next = 4;
    for (const auto& p : policies) {
        refs += uid(next);
        objects += "<dict><key>$class</key>" + uid(3) + "<key>reason</key>" + uid(next + 1) +
                   "<key>soclimit</key><integer>" + std::to_string(p.socLimit) + "</integer><key>terminated</key>" +
                   (p.terminated ? "<true/>" : "<false/>") + "</dict><string>" + p.reason + "</string>";
        next += 2;
    }
    return archive("<dict><key>$class</key>" + uid(2) + "<key>NS.objects</key><array>" + refs + "</array></dict>"
                   "<dict><key>$classname</key><string>NSArray</string><key>$classes</key><array>"
                   "<string>NSArray</string><string>NSObject</string></array></dict>"
                   "<dict><key>$classname</key><string>ChargeCtrlPolicy</string><key>$classes</key><array>"
                   "<string>ChargeCtrlPolicy</string><string>NSObject</string></array></dict>" +
                   objects);
}

// Fixture writing the policy file under a temporary simulation root held for each test.
class PolicyFileTest : public ::testing::Test {
protected:
    // Writes raw bytes at the detector's policy path inside the simulation root, creating its
    // directories first.
    void writeFile(const std::string& contents) {
        auto path = platform::SimulationRoot::map(BatterySettingsDetector::kPolicyFilePath);
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << contents;
    }
    void writeArchive(const std::string& archiveXml) {
        // The detector finds the archive as Base64 data under the policies key of an outer XML
        // plist.
        writeFile("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict><key>policies</key><data>" +
                  base64(archiveXml) + "</data></dict></plist>");
    }

    testing::TempSimulationRoot root;
};

TEST_F(PolicyFileTest, ManualLimitIsTheLastLiveMatch) {
    // A file that decodes but has no live manual limit gives isEnabled false with no limit or
    // reason, not an empty result.
    const ChargeLimitDetectionResult notFound{false, std::nullopt, std::nullopt, "powerd.charging.plist (unarchiver)"};
    auto found = [](int limit) {
        return ChargeLimitDetectionResult{true, limit, "manualChargeLimit", "powerd.charging.plist (unarchiver)"};
    };
    struct Case {
        const char* name;
        std::vector<Policy> policies;
        std::optional<ChargeLimitDetectionResult> expected;
    };
    // The last non-terminated manualChargeLimit wins, matched case-sensitively, and other reasons
    // are skipped; a live limit of 100 or 0 gives no result at all, while 99 counts.
    const std::vector<Case> cases = {
        {"two live", {{"manualChargeLimit", 80, false}, {"manualChargeLimit", 85, false}}, found(85)},
        {"last terminated", {{"manualChargeLimit", 80, false}, {"manualChargeLimit", 60, true}}, found(80)},
        {"empty", {}, notFound},
        {"other case", {{"ManualChargeLimit", 80, false}}, notFound},
        {"only terminated", {{"manualChargeLimit", 80, true}}, notFound},
        {"limit 100", {{"manualChargeLimit", 100, false}}, std::nullopt},
        {"limit 0", {{"manualChargeLimit", 0, false}}, std::nullopt},
        {"limit 99", {{"SmartCharging", 80, false}, {"manualChargeLimit", 99, false}}, found(99)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeArchive(policiesArchive(c.policies));
        EXPECT_EQ(BatterySettingsDetector::detectViaPowerdPlist(), c.expected);
    }
}

TEST_F(PolicyFileTest, OptimisedChargingIsOnlyEverFoundOn) {
    struct Case {
        std::vector<Policy> policies;
        std::optional<std::string> source;
    };
    // The first live policy in array order whose reason is SmartCharging, OptimizedBatteryCharging
    // or learningPhase names the source; manualChargeLimit is skipped, and with none live there is
    // no result, so a result here is only ever enabled.
    const std::vector<Case> cases = {
        {{{"SmartCharging", 80, false}}, "powerd.charging.plist (reason=SmartCharging)"},
        {{{"manualChargeLimit", 80, false}, {"OptimizedBatteryCharging", 80, false}},
         "powerd.charging.plist (reason=OptimizedBatteryCharging)"},
        {{{"learningPhase", 0, false}, {"SmartCharging", 80, false}}, "powerd.charging.plist (reason=learningPhase)"},
        {{{"SmartCharging", 80, true}}, std::nullopt},
        {{{"manualChargeLimit", 80, false}}, std::nullopt},
        {{}, std::nullopt},
    };
    for (const auto& c : cases) {
        writeArchive(policiesArchive(c.policies));
        auto result = BatterySettingsDetector::detectSmartChargingViaPowerdPlist();
        ASSERT_EQ(result.has_value(), c.source.has_value()) << c.source.value_or("none");
        if (result) {
            EXPECT_EQ(*result, (OptimizedChargingDetectionResult{true, *c.source}));
        }
    }
}

TEST_F(PolicyFileTest, DamagedFilesGiveNoAnswer) {
    const std::string arrayClass =
        "<dict><key>$classname</key><string>NSArray</string></dict>";
    const std::string policyClass = "<dict><key>$classname</key><string>ChargeCtrlPolicy</string></dict>";
    // A policy at UID 4 with class UID 3 and its reason string at UID 5, for cases that build the
    // rest of the graph around it.
    const std::string policy = "<dict><key>$class</key>" + uid(3) + "<key>reason</key>" + uid(5) +
                               "<key>soclimit</key><integer>80</integer></dict><string>manualChargeLimit</string>";
    const std::string live = policiesArchive({{"manualChargeLimit", 80, false}});
    // Replaces the first occurrence only; each use expects the searched text to be present in
    // live.
    auto replaced = [](std::string text, const std::string& from, const std::string& to) {
        return text.replace(text.find(from), from.size(), to);
    };
    // Re-encodes the parsed XML as a binary plist, which can carry U+0000 in a string where plist
    // XML cannot.
    auto binary = [](const std::string& xml) {
        plist_t root = nullptr;
        plist_from_memory(xml.data(), static_cast<uint32_t>(xml.size()), &root);
        return test_support::binaryPlistWithNulsForEAcute(root);
    };
    struct Case {
        const char* name;
        std::string archiveXml;
    };
    // Reference cycles, UIDs past the end of $objects, a class other than the policy class, a bare
    // value in the array and a root that is no array each make the whole decode fail, as does text
    // that is not valid plist text anywhere in the graph.
    const std::vector<Case> cases = {
        {"array holds itself",
         archive("<dict><key>$class</key>" + uid(2) + "<key>NS.objects</key><array>" + uid(1) + "</array></dict>" +
                 arrayClass)},
        {"policy reason refers back to the policy",
         archive("<dict><key>$class</key>" + uid(2) + "<key>NS.objects</key><array>" + uid(4) + "</array></dict>" +
                 arrayClass + policyClass + "<dict><key>$class</key>" + uid(3) + "<key>reason</key>" + uid(4) +
                 "</dict>")},
        {"element out of range",
         archive("<dict><key>$class</key>" + uid(2) + "<key>NS.objects</key><array>" + uid(99) + "</array></dict>" +
                 arrayClass)},
        {"root out of range", archive(arrayClass, 40)},
        {"class out of range",
         archive("<dict><key>$class</key>" + uid(77) + "<key>NS.objects</key><array></array></dict>")},
        {"foreign class in the array",
         archive("<dict><key>$class</key>" + uid(2) + "<key>NS.objects</key><array>" + uid(4) + uid(6) +
                 "</array></dict>" + arrayClass + policyClass + policy +
                 "<dict><key>$class</key>" + uid(7) + "</dict>"
                 "<dict><key>$classname</key><string>NSDictionary</string></dict>")},
        {"plain value in the array",
         archive("<dict><key>$class</key>" + uid(2) + "<key>NS.objects</key><array>" + uid(4) + uid(5) +
                 "</array></dict>" + arrayClass + policyClass + policy)},
        {"root not an array", archive(policy.substr(0, policy.find("<string>")) + arrayClass + policyClass)},
        // Text that is not plist text anywhere in the graph.
        {"reason with a NUL", policiesArchive({{"manual\0ChargeLimit"s, 80, false}})},
        {"reason not UTF-8", policiesArchive({{"manualChargeLimit\xFF", 80, false}})},
        {"class name with a NUL",
         replaced(live, "<string>ChargeCtrlPolicy</string><key>", "<string>Charge\0CtrlPolicy</string><key>"s)},
        {"field name with U+0000", binary(replaced(live, "<key>soclimit</key>", "<key>soc\xC3\xA9limit</key>"))},
        {"field name not UTF-8", replaced(live, "<key>soclimit</key>", "<key>soclimit\x9F\x90</key>")},
    };
    // All three entry points give nothing in each case, even where, as with the plain value, a
    // valid policy sits beside the fault.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeArchive(c.archiveXml);
        EXPECT_FALSE(BatterySettingsDetector::decodePowerdPolicies());
        EXPECT_FALSE(BatterySettingsDetector::detectViaPowerdPlist());
        EXPECT_FALSE(BatterySettingsDetector::detectSmartChargingViaPowerdPlist());
    }

    // Nesting: arrays inside arrays deeper than any policy file has.
    std::string nested = "<dict><key>$class</key>" + uid(2) + "<key>NS.objects</key><array>" + uid(3) +
                         "</array></dict>" + arrayClass;
    // Objects 3 to 19 each hold the next, ending at the string at UID 20, so that string sits
    // under 18 nested arrays.
    for (int i = 3; i < 20; ++i) {
        nested += "<dict><key>$class</key>" + uid(2) + "<key>NS.objects</key><array>" + uid(i + 1) + "</array></dict>";
    }
    writeArchive(archive(nested + "<string>end</string>"));
    EXPECT_FALSE(BatterySettingsDetector::decodePowerdPolicies());
    // Nesting of the list itself, which libplist is not given.
    writeArchive(kelvara::test_support::nestedBinaryPlist(5000, "$objects"));
    EXPECT_FALSE(BatterySettingsDetector::decodePowerdPolicies());

    // Whole-file failures: not a plist, a root array instead of a dictionary, policies as text
    // instead of data, one byte over the size limit, and 5000 levels of nesting under policies.
    for (const std::string& file : {std::string("not a property list"), std::string("<plist><array/></plist>"),
                                    std::string("<plist><dict><key>policies</key><string>x</string></dict></plist>"),
                                    std::string(BatterySettingsDetector::kPolicyFileLimits.maxBytes + 1, ' '),
                                    kelvara::test_support::nestedBinaryPlist(5000, "policies")}) {
        writeFile(file);
        EXPECT_FALSE(BatterySettingsDetector::decodePowerdPolicies()) << file.substr(0, 40);
    }
    // With no file at all the limit detector has no answer either.
    std::filesystem::remove(platform::SimulationRoot::map(BatterySettingsDetector::kPolicyFilePath));
    EXPECT_FALSE(BatterySettingsDetector::detectViaPowerdPlist());
}

TEST_F(PolicyFileTest, MissingOrMistypedFieldsTakeTheirDefaults) {
    // The array class is NSMutableArray, which is accepted. Policy 4 has no fields; policy 5 has a
    // reason pointing to an integer, soclimit as text and terminated as the integer 1.
    writeArchive(archive("<dict><key>$class</key>" + uid(2) + "<key>NS.objects</key><array>" + uid(4) + uid(5) +
                         "</array></dict><dict><key>$classname</key><string>NSMutableArray</string></dict>"
                         "<dict><key>$classname</key><string>ChargeCtrlPolicy</string></dict>"
                         "<dict><key>$class</key>" + uid(3) + "</dict>"
                         "<dict><key>$class</key>" + uid(3) + "<key>reason</key>" + uid(6) +
                         "<key>soclimit</key><string>80</string><key>terminated</key><integer>1</integer></dict>"
                         "<integer>7</integer>"));
    // No mistyped value is converted: both policies read as an empty reason, limit 0 and not
    // terminated.
    auto policies = BatterySettingsDetector::decodePowerdPolicies();
    ASSERT_TRUE(policies);
    ASSERT_EQ(policies->size(), 2u);
    for (const auto& p : *policies) {
        EXPECT_EQ(p.reason(), "");
        EXPECT_EQ(p.socLimit(), 0);
        EXPECT_FALSE(p.terminated());
    }
}

// The simulated system's own file, written on each change, reads back as
// the system's settings.
TEST_F(PolicyFileTest, SimulatedSystemFileFollowsItsSettings) {
    // The observer writes the file inside this test's root after each change, and the detector
    // reads it back from there.
    sim::MachineSmartCharge system(sim::MachineProfile::appleSiliconTahoe());
    int writes = 0;
    system.setObserver([&](const sim::SmartChargeState& state) {
        ++writes;
        ASSERT_TRUE(sim::PowerdPolicyFile::write(sim::PowerdPolicyFile::pathIn(root.path()), state));
    });
    auto set = [&](std::uint64_t limitState, std::uint8_t limit, std::uint64_t optimised) {
        system.update([&](sim::SmartChargeState& s) {
            s.mclState = limitState;
            s.limit = limit;
            s.smartChargingState = optimised;
            return true;
        });
    };
    set(1, 80, 0);
    // Limit state 1 with limit 80 reads back as the enabled manual limit and no optimised
    // charging.
    EXPECT_EQ(BatterySettingsDetector::detectViaPowerdPlist(),
              (ChargeLimitDetectionResult{true, 80, "manualChargeLimit", "powerd.charging.plist (unarchiver)"}));
    EXPECT_FALSE(BatterySettingsDetector::detectSmartChargingViaPowerdPlist());
    set(0, 80, 1);
    // Limit state 0 leaves a result that is not enabled, and optimised state 1 shows up as
    // OptimizedBatteryCharging.
    EXPECT_FALSE(BatterySettingsDetector::detectViaPowerdPlist()->isEnabled);
    EXPECT_EQ(BatterySettingsDetector::detectSmartChargingViaPowerdPlist(),
              (OptimizedChargingDetectionResult{true, "powerd.charging.plist (reason=OptimizedBatteryCharging)"}));
    set(0, 80, 1);
    // Repeating identical values made no third write, so the observer does not run for an
    // unchanged state.
    EXPECT_EQ(writes, 2);
}

// The client is made once per process, so one test walks its whole life.
TEST_F(PolicyFileTest, PowerUIStatusAndItsFallback) {
    using platform::sim::InProcessPowerUI;
    // Kept past the test: the detector holds its client for the process's life.
    static auto* powerUI = new InProcessPowerUI(sim::MachineProfile::appleSiliconTahoe());
    // Installed as the current PowerUI before the detector first asks for its client.
    platform::PowerUI::setCurrent(powerUI);
    auto state = powerUI->state();
    state.classOffered = false;
    powerUI->setState(state);
    // While the class is not offered, no client is made.
    EXPECT_FALSE(BatterySettingsDetector::cachedPowerUIClient());
    state.classOffered = true;
    powerUI->setState(state);
    // Once offered, a client is made and registered under a single name.
    ASSERT_TRUE(BatterySettingsDetector::cachedPowerUIClient());
    EXPECT_EQ(powerUI->clientNames(), std::vector<std::string>{"Kelvara"});

    // The file says OptimizedBatteryCharging, so fromFile is the fallback answer.
    writeArchive(policiesArchive({{"OptimizedBatteryCharging", 80, false}}));
    const OptimizedChargingDetectionResult fromFile{true, "powerd.charging.plist (reason=OptimizedBatteryCharging)"};
    auto fromStatus = [](bool on) {
        return OptimizedChargingDetectionResult{on, "PowerUI SmartChargeClient.status.Enabled"};
    };
    struct Case {
        const char* name;
        std::optional<PropertyDict> status;
        std::optional<OptimizedChargingDetectionResult> expected;
    };
    // Among these, only an Enabled of integer 1 or boolean true counts as on, and 0 and 2 as off;
    // text, a missing key or a removed status method fall back on the file.
    const std::vector<Case> cases = {
        {"1", PropertyDict{{"Enabled", PropertyValue::integer(1)}}, fromStatus(true)},
        {"0", PropertyDict{{"Enabled", PropertyValue::integer(0)}}, fromStatus(false)},
        {"2", PropertyDict{{"Enabled", PropertyValue::integer(2)}}, fromStatus(false)},
        {"true", PropertyDict{{"Enabled", PropertyValue::boolean(true)}}, fromStatus(true)},
        {"text", PropertyDict{{"Enabled", PropertyValue::string("1")}}, fromFile},
        {"missing", PropertyDict{{"Other", PropertyValue::integer(1)}}, fromFile},
        {"nil", std::nullopt, fromFile},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        state.statusAnswer = c.status.value_or(PropertyDict{});
        powerUI->setState(state);
        // The nil case also removes the status method, which is restored after each case so the
        // next one starts with it.
        if (!c.status) powerUI->setMethod("status", std::nullopt);
        EXPECT_EQ(BatterySettingsDetector::detectOptimizedCharging(), c.expected);
        powerUI->setMethod("status", InProcessPowerUI::standardMethods().at("status"));
    }

    // Without the file, only the status answers; the system's own status
    // follows optimised charging.
    std::filesystem::remove(platform::SimulationRoot::map(BatterySettingsDetector::kPolicyFilePath));
    state.statusAnswer.reset();
    state.smartChargingState = 1;
    powerUI->setState(state);
    EXPECT_EQ(BatterySettingsDetector::detectOptimizedCharging(), fromStatus(true));
    // An empty status dictionary with no file gives no result at all.
    state.statusAnswer = PropertyDict{};
    powerUI->setState(state);
    EXPECT_FALSE(BatterySettingsDetector::detectOptimizedCharging());

    // The client stays: the framework was loaded and the class made once.
    const auto calls = powerUI->calls();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "initWithClientName:"), 1);
    // Clears the current PowerUI so later tests do not reach this one.
    platform::PowerUI::setCurrent(nullptr);
}

}  // namespace
}  // namespace kelvara::app
