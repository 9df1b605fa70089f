/*
 * Checks XmlPlistReader::read, under the limits PlistUserDefaults uses, against whole files,
 * single entries and broken or deeply nested XML. A read yields either a vector of
 * PreferencesEntry, each a key, an optional value and an EntryDamage, or a PlistRefusal for the
 * whole file. Entry tests wrap each body with xmlPlist between a "before" and an "after" entry, so
 * a fault must damage only its own entry while its neighbours still read whole. The readXml,
 * sameValue, utcDate and expectEntries helpers are shared by all tests; the last tests push a file
 * to the size limit and cut one short at every length.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/sim/PlistUserDefaults.h"
#include "platform/sim/XmlPlistReader.h"
#include "support/PlistBytes.h"

using namespace kelvara;
using namespace kelvara::platform;
using namespace std::string_literals;
using kelvara::platform::sim::EntryDamage;
using kelvara::platform::sim::PlistUserDefaults;
using kelvara::platform::sim::PreferencesEntry;
using kelvara::platform::sim::PreferencesRead;
using kelvara::platform::sim::XmlPlistReader;
using kelvara::test_support::nestedXmlPlist;
using kelvara::test_support::xmlPlist;

namespace {

using Entries = std::vector<std::pair<std::string, PropertyValue>>;

// Every test reads with PlistUserDefaults::kLimits, so the depth and size cases below move with
// those limits and not with numbers of their own.
PreferencesRead readXml(const std::string& bytes) { return XmlPlistReader::read(bytes, PlistUserDefaults::kLimits); }

// NaN is no value's equal, but a NaN read is the NaN written.
bool sameValue(const std::optional<PropertyValue>& a, const std::optional<PropertyValue>& b) {
    // Optional equality alone would fail a NaN read back as NaN; this branch is taken only when
    // both sides hold reals that are both NaN, and every other pair, including two empty
    // optionals, falls through to ==.
    if (a && b && a->asReal() && b->asReal() && std::isnan(*a->asReal()) && std::isnan(*b->asReal())) return true;
    return a == b;
}

// Midnight of the civil day as sys_days plus the time of day gives a UTC instant with no zone
// arithmetic, e.g. utcDate(2024, 2, 29, 23, 59, 59) is the last second of that leap day.
PropertyValue utcDate(int y, unsigned mon, unsigned d, int h, int min, int s) {
    using namespace std::chrono;
    return PropertyValue::date(sys_days{year{y} / month{mon} / day{d}} + hours{h} + minutes{min} +
                               std::chrono::seconds{s});
}

// Entries that all read whole, in order.
void expectEntries(const PreferencesRead& read, const Entries& expected) {
    // A null pointer here means the read was a refusal; ASSERT then returns from this helper only,
    // and the calling test records the failure and goes on.
    const auto* entries = std::get_if<std::vector<PreferencesEntry>>(&read);
    ASSERT_TRUE(entries);
    ASSERT_EQ(entries->size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        // Naming the key in the trace tells which entry of a long expected list went wrong.
        SCOPED_TRACE(expected[i].first);
        EXPECT_EQ((*entries)[i].key, expected[i].first);
        // Only undamaged entries are expected here, so any damage at all fails even when the value
        // still compares equal.
        EXPECT_EQ((*entries)[i].damage, EntryDamage::none);
        EXPECT_TRUE(sameValue((*entries)[i].value, expected[i].second));
    }
}

// The chargeLimit key appears twice at the root and both entries are expected in order, 80 then
// 90, while a repeated key inside a nested dict is an invalid value; empty array, dict and string
// elements must read as empty values, not as missing ones.
constexpr const char* kAppleFile = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
	<key>chargeLimit</key>
	<integer>80</integer>
	<key>sailingMode</key>
	<true/>
	<key>heatProtection</key>
	<false/>
	<key>dischargeRate</key>
	<real>-12.5</real>
	<key>lastFullCharge</key>
	<date>2026-12-17T12:00:00Z</date>
	<key>token</key>
	<data>
	AAEC/w==
	</data>
	<key>menuBarStyle</key>
	<string>电池 &amp; &lt;percent&gt;</string>
	<key>schedules</key>
	<array>
		<dict>
			<key>hour</key>
			<integer>-7</integer>
			<key>note</key>
			<string/>
		</dict>
		<array/>
		<dict/>
	</array>
	<key>chargeLimit</key>
	<integer>90</integer>
</dict>
</plist>
)";

// As plistlib writes it (base64 in lines, tab-indented), with what hands
// add: a BOM, single quotes, comments and instructions, CDATA, references.
const std::string kPlistlibFile = "\xEF\xBB\xBF" R"(<?xml version='1.0' encoding='UTF-8'?>
<!-- written by a script -->
<!DOCTYPE plist [ <!ENTITY note "]>"> <!-- ]> --> <?pi ]>?> ]>
<plist version='1.0'>
<?app hint?>
<dict >
	<key>icon</key>
	<data>
	AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8gISIjJCUmJygpKissLS4v
	MDEy	MzQ1
	</data>
	<key>emptyData</key>
	<data></data>
	<key>limit<!-- old name: max --></key>
	<real> inf </real>
	<key>tiny</key>
	<real>1e-3</real>
	<key>title</key>
	<string><![CDATA[<b>&amp;</b>]]> &#233;&#x1F50B;&quot;&apos;</string>
	<key>lines</key>
	<string> a
	b 
</string>
	<key>flag</key>
	<true></true>
	<key>off</key>
	<false />
</dict>
<!-- end -->
</plist>
)";

// Bytes 0 through count - 1; the icon in kPlistlibFile has 72 base64 characters once its
// whitespace, including the tab mid-line, is skipped, and 72 / 4 * 3 gives the 54 bytes expected.
PropertyData byteRun(int count) {
    PropertyData bytes;
    for (int i = 0; i < count; ++i) bytes.push_back(static_cast<std::uint8_t>(i));
    return bytes;
}

// The plistlib file also checks that a "]>" inside a quoted entity value, a comment or an
// instruction in the DOCTYPE subset does not end it, that comments inside a key vanish, that CDATA
// text stays literal while references outside it decode, and that whitespace inside a string is
// kept exactly.
TEST(XmlPlistReader, ReadsEveryKindFromTheFilesToolsAndHandsWrite) {
    struct Case {
        const char* name;
        std::string file;
        Entries entries;
    };
    // The last two cases show that the plist wrapper and the prolog are optional and that an empty
    // root dict reads as zero entries rather than a refusal.
    const Case cases[] = {
        {"Apple's tools, a key repeated at the root",
         kAppleFile,
         {{"chargeLimit", PropertyValue::integer(80)},
          {"sailingMode", PropertyValue::boolean(true)},
          {"heatProtection", PropertyValue::boolean(false)},
          {"dischargeRate", PropertyValue::real(-12.5)},
          {"lastFullCharge", utcDate(2026, 12, 17, 12, 0, 0)},
          {"token", PropertyValue::data({0, 1, 2, 255})},
          {"menuBarStyle", PropertyValue::string("电池 & <percent>")},
          {"schedules",
           PropertyValue::array({PropertyValue::dict({{"hour", PropertyValue::integer(-7)},
                                                      {"note", PropertyValue::string("")}}),
                                 PropertyValue::array({}), PropertyValue::dict({})})},
          {"chargeLimit", PropertyValue::integer(90)}}},
        {"plistlib and hands",
         kPlistlibFile,
         {{"icon", PropertyValue::data(byteRun(54))},
          {"emptyData", PropertyValue::data({})},
          {"limit", PropertyValue::real(std::numeric_limits<double>::infinity())},
          {"tiny", PropertyValue::real(1e-3)},
          {"title", PropertyValue::string("<b>&amp;</b> é\xF0\x9F\x94\x8B\"'")},
          {"lines", PropertyValue::string(" a\n\tb \n")},
          {"flag", PropertyValue::boolean(true)},
          {"off", PropertyValue::boolean(false)}}},
        {"a bare root without a prolog", "<dict><key>k</key><true/></dict>", {{"k", PropertyValue::boolean(true)}}},
        {"an empty root", "<plist version=\"1.0\"><dict/></plist>", {}},
    };
    // Each file is read on its own, so a failure in one case still lets the later cases run.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        expectEntries(readXml(c.file), c.entries);
    }
}

// Each case is one entry placed second of three, and the loop checks that a damaged value leaves
// the first and third entries read whole.
TEST(XmlPlistReader, HandsOverEachValueExactlyOrDropsItsEntryAlone) {
    // Helpers keep the table short: k gives an entry under the key "k", and the value makers build
    // the expected PropertyValue.
    const auto k = [](std::string value) { return "<key>k</key>" + value; };
    const auto integer = [](std::int64_t i) { return PropertyValue::integer(i); };
    const auto real = [](double d) { return PropertyValue::real(d); };
    const auto string = [](std::string s) { return PropertyValue::string(std::move(s)); };
    // The three kinds of damage a value can carry, named short for the table.
    constexpr auto invalid = EntryDamage::invalidValue;
    constexpr auto notKept = EntryDamage::notKeptExactly;
    constexpr auto badText = EntryDamage::text;
    // A damaged entry carries no value; key defaults to "k" and is overridden only where the key
    // text itself breaks, where the entry keeps the part of the key read before the fault.
    struct Case {
        std::string entry;
        std::optional<PropertyValue> value;
        EntryDamage damage = EntryDamage::none;
        std::string key = "k";
    };
    // Leading zeros read as decimal, so 010 is 10, and a character reference counts as the digit
    // it stands for; a number that fits the grammar but not 64 bits is notKeptExactly, while any
    // stray character, even after an overflowing run, makes it invalid. A real that overflows,
    // 1e999, is invalid rather than notKeptExactly. Dates must end in Z with whole seconds and a
    // real calendar day, so 2100-02-29 fails; years 0000 and 9999 parse but are notKeptExactly.
    // Base64 needs full groups, padding only at the end and the standard alphabet.
    const Case cases[] = {
        // Integers are decimal, whole and within 64 signed bits.
        {k("<integer>090</integer>"), integer(90)},
        {k("<integer>010</integer>"), integer(10)},
        {k("<integer> \n+5\t</integer>"), integer(5)},
        {k("<integer>-0</integer>"), integer(0)},
        {k("<integer>-9223372036854775808</integer>"), integer(std::numeric_limits<std::int64_t>::min())},
        {k("<integer>9223372036854775807</integer>"), integer(std::numeric_limits<std::int64_t>::max())},
        {k("<integer>&#49;2</integer>"), integer(12)},
        {k("<integer>9223372036854775808</integer>"), std::nullopt, notKept},
        {k("<integer>-9223372036854775809</integer>"), std::nullopt, notKept},
        {k("<integer>99999999999999999999999</integer>"), std::nullopt, notKept},
        {k("<integer>99999999999999999999999x</integer>"), std::nullopt, invalid},
        {k("<integer>abc</integer>"), std::nullopt, invalid},
        {k("<integer>1,5</integer>"), std::nullopt, invalid},
        {k("<integer>0x10</integer>"), std::nullopt, invalid},
        {k("<integer>1.5</integer>"), std::nullopt, invalid},
        {k("<integer>1 2</integer>"), std::nullopt, invalid},
        {k("<integer>+-1</integer>"), std::nullopt, invalid},
        {k("<integer>-</integer>"), std::nullopt, invalid},
        {k("<integer/>"), std::nullopt, invalid},
        {k("<integer>1&one;</integer>"), std::nullopt, invalid},
        // Reals: a decimal read whole, or a named one.
        {k("<real>nan</real>"), real(std::numeric_limits<double>::quiet_NaN())},
        {k("<real> -Infinity </real>"), real(-std::numeric_limits<double>::infinity())},
        {k("<real>+2.5E2</real>"), real(250)},
        {k("<real>1e-3</real>"), real(0.001)},
        {k("<real>1,5</real>"), std::nullopt, invalid},
        {k("<real>0x1p3</real>"), std::nullopt, invalid},
        {k("<real>1e</real>"), std::nullopt, invalid},
        {k("<real>.</real>"), std::nullopt, invalid},
        {k("<real>1e999</real>"), std::nullopt, invalid},
        {k("<real></real>"), std::nullopt, invalid},
        {k("<real/>"), std::nullopt, invalid},
        // Dates: exactly to the second, in UTC, on a day the calendar has.
        {k("<date>2026-12-17T12:00:00Z</date>"), utcDate(2026, 12, 17, 12, 0, 0)},
        {k("<date>\n2024-02-29T23:59:59Z </date>"), utcDate(2024, 2, 29, 23, 59, 59)},
        {k("<date>1969-07-20T20:17:40Z</date>"), utcDate(1969, 7, 20, 20, 17, 40)},
        {k("<date>yesterday</date>"), std::nullopt, invalid},
        {k("<date>2026-12-17T12:00:00+01:00</date>"), std::nullopt, invalid},
        {k("<date>2026-12-17T12:00:00.5Z</date>"), std::nullopt, invalid},
        {k("<date>2026-02-30T00:00:00Z</date>"), std::nullopt, invalid},
        {k("<date>2100-02-29T00:00:00Z</date>"), std::nullopt, invalid},
        {k("<date>2026-12-17T24:00:00Z</date>"), std::nullopt, invalid},
        {k("<date>2026-12-17T12:00:60Z</date>"), std::nullopt, invalid},
        {k("<date/>"), std::nullopt, invalid},
        {k("<date>9999-12-31T23:59:59Z</date>"), std::nullopt, notKept},
        {k("<date>0000-01-01T00:00:00Z</date>"), std::nullopt, notKept},
        // Data: base64 with its padding at the end only.
        {k("<data>QQ==</data>"), PropertyValue::data({'A'})},
        {k("<data>QUJD\r\n\t REVG</data>"), PropertyValue::data({'A', 'B', 'C', 'D', 'E', 'F'})},
        {k("<data/>"), PropertyValue::data({})},
        {k("<data>!!!notbase64</data>"), std::nullopt, invalid},
        {k("<data>QUJ</data>"), std::nullopt, invalid},
        {k("<data>QQ==QUJD</data>"), std::nullopt, invalid},
        {k("<data>Q===</data>"), std::nullopt, invalid},
        {k("<data>QUJD-_==</data>"), std::nullopt, invalid},
        // Strings keep every byte, and only text.
        {k("<string>&lt;&gt;&amp;&quot;&apos;&#233;&#x1F50B;&#1;</string>"), string("<>&\"'é\xF0\x9F\x94\x8B\x01")},
        {k("<string>a<!-- c -->b<?pi?>c</string>"), string("abc")},
        {k("<string><![CDATA[\xC3]]>\xA9</string>"), string("é")},
        {k("<string>da\0rk</string>"s), std::nullopt, badText},
        {k("<string>\xC3\x28</string>"), std::nullopt, badText},
        {k("<string>&#0;</string>"), std::nullopt, badText},
        {k("<string>&#xD800;</string>"), std::nullopt, badText},
        {k("<string>&#x110000;</string>"), std::nullopt, badText},
        {k("<string>&#99999999999999999999;</string>"), std::nullopt, badText},
        {k("<string>&nbsp;</string>"), std::nullopt, badText},
        {k("<string>&#X41;</string>"), std::nullopt, badText},
        {k("<string>fish & chips</string>"), std::nullopt, badText},
        {k("<string>a<b>c</b></string>"), std::nullopt, invalid},
        {k("<string>\xFF<b/></string>"), std::nullopt, badText},
        // Booleans hold no text.
        {k("<true>\n</true>"), PropertyValue::boolean(true)},
        {k("<false>no</false>"), std::nullopt, invalid},
        {k("<true>&amp;</true>"), std::nullopt, invalid},
        // Keys.
        {"<key>magsafeIndic\x9F\x90" "eChargeLimit</key><integer>90</integer>", std::nullopt, badText, "magsafeIndic"},
        {"<key>char\0geLimit</key><true/>"s, std::nullopt, badText, "char"},
        {"<key>ab&foo;cd</key><true/>", std::nullopt, badText, "ab"},
        {"<key>ab<b/>cd</key><true/>", std::nullopt, invalid, "ab"},
        {"<key>a&amp;b\r\n</key><true/>", PropertyValue::boolean(true), EntryDamage::none, "a&b\r\n"},
        {"<key/><true/>", PropertyValue::boolean(true), EntryDamage::none, ""},
        // Elements of no known kind.
        {k("<uid>1</uid>"), std::nullopt, invalid},
        {k("<foo/>"), std::nullopt, invalid},
        {k("<Dict/>"), std::nullopt, invalid},
        {k("<plist><dict/></plist>"), std::nullopt, invalid},
        // Containers: the first fault anywhere inside names the damage.
        {k("<array> <!-- c --> <dict><key>x</key><array><integer>1</integer></array></dict>\n</array>"),
         PropertyValue::array({PropertyValue::dict({{"x", PropertyValue::array({integer(1)})}})})},
        {k("<array><dict><key>x</key><string>\0</string></dict><integer>abc</integer></array>"s), std::nullopt,
         badText},
        {k("<array><integer>abc</integer><string>\xFF</string></array>"), std::nullopt, invalid},
        {k("<dict><key>x</key><true/><key>x</key><false/></dict>"), std::nullopt, invalid},
        {k("<dict><key>\xC0\x80</key><true/></dict>"), std::nullopt, badText},
        {k("<dict><key>x</key></dict>"), std::nullopt, invalid},
        {k("<dict><key>x</key><key>y</key><true/></dict>"), std::nullopt, invalid},
        {k("<dict><true/></dict>"), std::nullopt, invalid},
        {k("<array><key>x</key></array>"), std::nullopt, invalid},
        {k("<array>junk<true/></array>"), std::nullopt, invalid},
        {k("<dict>&amp;</dict>"), std::nullopt, invalid},
        {k("<array><![CDATA[x]]></array>"), std::nullopt, invalid},
        {k("<array><string><b><c/></b></string></array>"), std::nullopt, invalid},
    };
    // The trace prints the entry with escapes, since many cases hold control or invalid bytes.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.entry));
        // The body sits between two plain entries so a fault that leaked past its own value would
        // shift or damage them.
        const auto read = readXml(
            xmlPlist("<key>before</key><integer>1</integer>" + c.entry + "<key>after</key><string>kept</string>"));
        const auto* entries = std::get_if<std::vector<PreferencesEntry>>(&read);
        ASSERT_TRUE(entries);
        // Exactly three entries prove that the entry under test neither split into several nor
        // swallowed its neighbour.
        ASSERT_EQ(entries->size(), 3u);
        EXPECT_EQ((*entries)[1].key, c.key);
        EXPECT_EQ((*entries)[1].damage, c.damage);
        EXPECT_TRUE(sameValue((*entries)[1].value, c.value));
        // Only the value is checked here; the key "before" is fixed and cannot be damaged.
        EXPECT_EQ((*entries)[0].value, PropertyValue::integer(1));
        EXPECT_EQ((*entries)[2].key, "after");
        EXPECT_EQ((*entries)[2].value, PropertyValue::string("kept"));
    }
}

// At the root, a key pairs with the next value and a stray item becomes an entry of its own with
// an empty key; a repeated root key is not an error.
TEST(XmlPlistReader, PairsEachRootKeyWithTheValueAfterIt) {
    struct Expected {
        std::string key;
        EntryDamage damage;
    };
    struct Case {
        const char* name;
        std::string body;
        std::vector<Expected> entries;
    };
    constexpr auto none = EntryDamage::none;
    constexpr auto invalid = EntryDamage::invalidValue;
    // Text between a key and its value damages that key's entry and its value is taken with it, so
    // two entries come out, not three; text with a comment inside it between entries gives one
    // keyless entry, and an unknown element where a key belongs becomes a keyless invalid entry
    // while the value after it becomes another.
    const Case cases[] = {
        {"nothing", "", {}},
        {"a key repeated", "<key>a</key><true/><key>a</key><false/>", {{"a", none}, {"a", none}}},
        {"a key at the end", "<key>a</key><true/><key>b</key>", {{"a", none}, {"b", invalid}}},
        {"a key before a key", "<key>a</key><key>b</key><true/>", {{"a", invalid}, {"b", none}}},
        {"a value without a key", "<true/><key>b</key><true/>", {{"", invalid}, {"b", none}}},
        {"text between entries", "<key>a</key><true/>junk<!-- c -->more<key>b</key><true/>",
         {{"a", none}, {"", invalid}, {"b", none}}},
        {"text between a key and its value", "<key>a</key>junk<true/><key>b</key><true/>",
         {{"a", invalid}, {"b", none}}},
        {"a reference between entries", "&amp;<key>b</key><true/>", {{"", invalid}, {"b", none}}},
        // The value after a key that is not text is that key's, not a value without one.
        {"a bad key's value", "<key>a\xFF</key><integer>1</integer><key>b</key><true/>",
         {{"a", EntryDamage::text}, {"b", none}}},
        {"an unknown element for a key", "<uid>1</uid><true/>", {{"", invalid}, {"", invalid}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto read = readXml(xmlPlist(c.body));
        const auto* entries = std::get_if<std::vector<PreferencesEntry>>(&read);
        ASSERT_TRUE(entries);
        ASSERT_EQ(entries->size(), c.entries.size());
        for (std::size_t i = 0; i < c.entries.size(); ++i) {
            EXPECT_EQ((*entries)[i].key, c.entries[i].key);
            EXPECT_EQ((*entries)[i].damage, c.entries[i].damage);
            // A value is present exactly when the entry is undamaged, so this checks value
            // presence without checking the values themselves.
            EXPECT_EQ((*entries)[i].value.has_value(), c.entries[i].damage == none);
        }
    }
}

// Builds the thousands-deep runs of tags used by the depth cases below.
std::string repeatedText(std::string_view text, int count) {
    std::string out;
    for (int i = 0; i < count; ++i) out += text;
    return out;
}

// Faults in the XML structure refuse the whole file as malformed, unlike the value faults above,
// which damage a single entry.
TEST(XmlPlistReader, RefusesXmlThatIsNotWellFormedOrNestsTooDeep) {
    // The boundary under test sits between nestedXmlPlist(maxDepth - 1), which must read, and
    // nestedXmlPlist(maxDepth), which must be refused as tooDeep.
    const int maxDepth = PlistUserDefaults::kLimits.maxDepth;
    constexpr auto malformed = PlistRefusal::malformed;
    constexpr auto tooDeep = PlistRefusal::tooDeep;
    struct Case {
        const char* name;
        std::string file;
        std::optional<PlistRefusal> refusal;
    };
    // The root must be a single dict, optionally in one plist element, with nothing but prolog,
    // one leading DOCTYPE, comments and whitespace around it. Depth is enforced even inside a
    // string or an unknown element whose value is already invalid, so thousands of nested tags
    // there are refused, while a few elements in a string at the deepest allowed container still
    // read.
    const Case cases[] = {
        {"nothing", "", malformed},
        {"only space", " \n\t", malformed},
        {"only a prolog", "<?xml version=\"1.0\"?>\n<!DOCTYPE plist>\n", malformed},
        {"a root array", "<plist version=\"1.0\"><array/></plist>", malformed},
        {"a bare root string", "<string>x</string>", malformed},
        {"a root key", "<plist><key>k</key></plist>", malformed},
        {"an empty plist", "<plist/>", malformed},
        {"a plist without a value", "<plist version=\"1.0\"> </plist>", malformed},
        {"two values in the plist", "<plist><dict/><dict/></plist>", malformed},
        {"text in the plist", "<plist>x<dict/></plist>", malformed},
        {"text before the root", "x<dict/>", malformed},
        {"text after the root", xmlPlist("") + "x", malformed},
        {"an element after the root", "<dict/><dict/>", malformed},
        {"a reference after the root", xmlPlist("") + "&#32;", malformed},
        {"CDATA before the root", "<![CDATA[ ]]><dict/>", malformed},
        {"a DOCTYPE after the root", "<dict/><!DOCTYPE plist>", malformed},
        {"two DOCTYPEs", "<!DOCTYPE plist><!DOCTYPE plist><dict/>", malformed},
        {"a DOCTYPE inside", "<dict><!DOCTYPE plist></dict>", malformed},
        {"a DOCTYPE unterminated", "<!DOCTYPE plist [ <!ENTITY x \"]>\"> <dict/>", malformed},
        {"a DOCTYPE with an open quote", "<!DOCTYPE plist \"><dict/>", malformed},
        {"a declaration inside", xmlPlist("<!ELEMENT x ANY>"), malformed},
        {"an unclosed dict", "<dict><key>k</key><true/>", malformed},
        {"an unclosed plist", "<plist><dict/>", malformed},
        {"mismatched tags", xmlPlist("<key>k</key><array><dict></array></dict>"), malformed},
        {"a close with nothing open", "<dict/></dict>", malformed},
        {"a close with an attribute", xmlPlist("<key>k</key><true></true x>"), malformed},
        {"an unclosed string", xmlPlist("<key>k</key><string>x"), malformed},
        {"a comment unterminated", xmlPlist("<key>k</key><!-- x"), malformed},
        {"a CDATA section unterminated", xmlPlist("<key>k</key><string><![CDATA[x</string>"), malformed},
        {"an instruction unterminated", "<?xml version=\"1.0\"<dict/>", malformed},
        {"an attribute quote unterminated", "<plist version=\"1.0><dict/></plist>", malformed},
        {"an attribute without a value", "<dict a/>", malformed},
        {"attributes not apart", "<dict a='1'b='2'/>", malformed},
        {"a < in an attribute", "<dict a='<'/>", malformed},
        {"a < in text", xmlPlist("<key>k</key><string>a < b</string>"), malformed},
        {"a < in a tag", xmlPlist("<key>k</key><string <b>x</string>"), malformed},
        {"a tag without a name", xmlPlist("<key>k</key>< true/>"), malformed},
        {"a tag cut short", "<dict", malformed},
        {"a slash without its >", "<dict/ >", malformed},
        {"the deepest containers allowed", nestedXmlPlist(maxDepth - 1), std::nullopt},
        {"containers one deeper", nestedXmlPlist(maxDepth), tooDeep},
        {"containers thousands deep", nestedXmlPlist(5000), tooDeep},
        {"other elements nested deep in a string",
         xmlPlist("<key>k</key><string>" + repeatedText("<b>", 5000) + repeatedText("</b>", 5000) + "</string>"),
         tooDeep},
        {"containers in an unknown element",
         xmlPlist("<key>k</key><foo>" + repeatedText("<array>", 5000) + repeatedText("</array>", 5000) + "</foo>"),
         tooDeep},
        {"a few elements in a string at the deepest container",
         xmlPlist("<key>k</key>" + repeatedText("<array>", maxDepth - 1) + "<string><b><b/></b></string>" +
                  repeatedText("</array>", maxDepth - 1)),
         std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto read = readXml(c.file);
        const auto* refusal = std::get_if<PlistRefusal>(&read);
        // An empty optional on both sides means the file read as entries; otherwise the refusal
        // kinds must match.
        EXPECT_EQ(refusal ? std::optional(*refusal) : std::nullopt, c.refusal);
    }
}

// Both files must stay within the size limit, yet be read in full with no entry dropped or
// damaged.
TEST(XmlPlistReader, ReadsFlatFilesAtTheSizeLimitWhole) {
    // As Apple's tools lay out an array, and as many entries as fit.
    std::string array = "<key>cycles</key><array>\n";
    PropertyArray items;
    // Alternating booleans make every item's position checkable against the expected array.
    for (int i = 0; i < 20000; ++i) {
        array += i % 2 ? "\t\t<true/>\n" : "\t\t<false/>\n";
        items.push_back(PropertyValue::boolean(i % 2 == 1));
    }
    const std::string flat = xmlPlist(array + "</array>");
    std::string dict;
    // Empty keys repeated at the root are the cheapest entries possible, giving the most entries
    // per byte.
    for (int i = 0; i < 19500; ++i) dict += "<key/><true/>";
    const std::string wide = xmlPlist(dict);
    // check finds nothing to report for either file, so neither is refused for size before the
    // reader sees it.
    for (const auto* file : {&flat, &wide}) EXPECT_FALSE(PlistUserDefaults::kLimits.check(*file));

    expectEntries(readXml(flat), {{"cycles", PropertyValue::array(std::move(items))}});
    // All 19500 entries share the empty key and all must survive, since repeated root keys are
    // kept.
    expectEntries(readXml(wide), Entries(19500, {"", PropertyValue::boolean(true)}));
}

// Every prefix, from the empty string up to just before the final '>', must be refused as
// malformed, never read as partial entries.
TEST(XmlPlistReader, EveryFileCutShortIsMalformed) {
    const std::string_view whole = kAppleFile;
    // The end is taken just past the last '>', so the trailing newline is left out and the
    // shortest cut tested loses only the closing '>'.
    const std::size_t end = whole.rfind('>') + 1;
    for (std::size_t length = 0; length < end; ++length) {
        // ASSERT stops at the first failing length, and the streamed length names the cut that
        // read as something else.
        const auto read = readXml(std::string(whole.substr(0, length)));
        ASSERT_EQ(std::get_if<PlistRefusal>(&read) ? std::optional(std::get<PlistRefusal>(read)) : std::nullopt,
                  PlistRefusal::malformed)
            << length;
    }
}

}  // namespace
