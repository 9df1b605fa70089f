/*
 * Unit checks for the pure parts of the update path: parsing and comparing SemanticVersion,
 * reading items and dates with AppcastParser, checking feed addresses and loopback hosts with
 * UpdateFeedAddress, and reading the running version with AppBundleInfo.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "app/shell/AppBundleInfo.h"
#include "app/shell/AppcastParser.h"
#include "app/shell/SemanticVersion.h"
#include "app/shell/UpdateFeedAddress.h"

namespace kelvara::app {
namespace {

// Whitespace is trimmed and one leading v or V is dropped. Parsing keeps the numeric pieces up to
// the first piece that is not a number, so "1.2.3-beta" gives 1.2.0 and "1.2-beta.3" gives 1.0.0.
// Empty pieces are skipped, pieces after the third are ignored, and an overflowing number gives no
// version. parseOrZero turns failure into the zero version.
TEST(SemanticVersionTest, ParsesNumbersAndStopsAtTheFirstPieceThatIsNotOne) {
    struct Case {
        const char* text;
        std::optional<SemanticVersion> expected;
    };
    const Case table[] = {
        {"1.2.3", SemanticVersion{1, 2, 3}},
        {" 1.10 \n", SemanticVersion{1, 10, 0}},
        {"v1.2.3", SemanticVersion{1, 2, 3}},
        {"V2.0", SemanticVersion{2, 0, 0}},
        {"1.2.3-beta", SemanticVersion{1, 2, 0}},
        {"1.2-beta.3", SemanticVersion{1, 0, 0}},
        {"1..2", SemanticVersion{1, 2, 0}},
        {"1.2.3.4", SemanticVersion{1, 2, 3}},
        {"200", SemanticVersion{200, 0, 0}},
        {"99999999999999999999.1", std::nullopt},
        {"vv1", std::nullopt},
        {"beta", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : table) EXPECT_EQ(SemanticVersion::parse(c.text), c.expected) << c.text;
    EXPECT_LT(SemanticVersion::parseOrZero("1.9.9"), SemanticVersion::parseOrZero("1.10.0"));
    EXPECT_EQ(SemanticVersion::parseOrZero("1.2"), SemanticVersion::parseOrZero("1.2.0"));
    EXPECT_EQ(SemanticVersion::parseOrZero("abc"), SemanticVersion{});
}

// Channel-level title, description and link are not items, and items without a version are
// dropped. An enclosure's sparkle:version overrides an earlier shortVersionString. Titles are
// trimmed and CDATA notes are kept raw. A plain version attribute on an enclosure counts too. Of
// two sparkle:version elements the first is kept, and a description keeps only the text after a
// child element.
TEST(AppcastParserTest, ReadsItemsAsTheDialectWritesThem) {
    const char* feed = R"(<?xml version="1.0"?>
<rss xmlns:sparkle="http://www.andymatuschak.org/xml-namespaces/sparkle">
 <channel><title>Channel</title><description>not an item</description><link>https://site/</link>
  <item>
   <title> Kelvara 2 </title>
   <sparkle:shortVersionString>2.0</sparkle:shortVersionString>
   <enclosure url="https://example.com/a.zip" sparkle:version="200"/>
   <link>https://example.com/later</link>
   <description><![CDATA[<p>Fixes &amp; more</p>]]></description>
   <pubDate>Wed, 16 Dec 2026 12:00:00 +0000</pubDate>
  </item>
  <item><link>https://example.com/first</link><enclosure url="https://example.com/second" version="1.1"/>
   <CFBundleVersion>9</CFBundleVersion><title>Only a title</title></item>
  <item><title>No version</title></item>
  <item><sparkle:version>3.0</sparkle:version><sparkle:version>4.0</sparkle:version>
   <description>broken <b>tail</b> after child</description>
  </item>
  <item><sparkle:version>5.0</sparkle:version>
 </channel></rss>)";
    const auto items = AppcastParser().parse(feed);
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].version, "200");  // the enclosure came after the element
    EXPECT_EQ(items[0].title, "Kelvara 2");
    EXPECT_EQ(items[0].releaseNotes, "<p>Fixes &amp; more</p>");
    EXPECT_EQ(items[0].downloadURL, "https://example.com/a.zip");
    ASSERT_TRUE(items[0].publicationDate);
    EXPECT_EQ(items[1].version, "1.1");  // CFBundleVersion only fills an empty version
    EXPECT_EQ(items[1].downloadURL, "https://example.com/second");
    EXPECT_EQ(items[1].releaseNotes, std::nullopt);
    EXPECT_EQ(items[2].version, "3.0");
    EXPECT_EQ(items[2].releaseNotes, "after child");
    // The unterminated last item is a parse error: the completed ones count.
}

// The four accepted forms are RFC 822 with a day name, RFC 822 without one, ISO 8601 with an
// offset, and a bare date. Offsets are converted to UTC: 14:00 +0200 and 04:00 −0800 both give
// 12:00. Impossible days and day/month/year order are rejected.
TEST(AppcastParserTest, DatesInTheFourFormatsAreUtc) {
    using namespace std::chrono;
    const auto expected = sys_days(year(2026) / 12 / 16) + hours(12);
    EXPECT_EQ(AppcastParser::parseDate("Wed, 16 Dec 2026 12:00:00 GMT"), expected);
    EXPECT_EQ(AppcastParser::parseDate("16 Dec 2026 14:00:00 +0200"), expected);
    EXPECT_EQ(AppcastParser::parseDate("2026-12-16T04:00:00-0800"), expected);
    EXPECT_EQ(AppcastParser::parseDate("2026-12-16"), sys_days(year(2026) / 12 / 16));
    EXPECT_EQ(AppcastParser::parseDate("16/12/2026"), std::nullopt);
    EXPECT_EQ(AppcastParser::parseDate("2026-02-30"), std::nullopt);
    // Beyond the nanosecond clock's reach (about 1678 to 2261) is no date.
    for (const char* outside : {"1013-12-16", "9999-01-01", "Wed, 16 Dec 9999 12:00:00 GMT", "1677-09-21T00:00:00Z",
                                "2262-04-12T00:00:00Z"}) {
        EXPECT_EQ(AppcastParser::parseDate(outside), std::nullopt) << outside;
    }
    // The edges of the clock's range are accepted.
    EXPECT_EQ(AppcastParser::parseDate("2261-12-31"), sys_days(year(2261) / 12 / 31));
    EXPECT_EQ(AppcastParser::parseDate("1678-01-01"), sys_days(year(1678) / 1 / 1));
}

// Only https with a host and no query or fragment gives a feed. "/appcast.xml" is appended without
// doubling a trailing slash, and a port is kept.
TEST(UpdateFeedAddressTest, OnlyAnHttpsSiteWithAHostGivesAFeed) {
    EXPECT_EQ(UpdateFeedAddress::feedURL("https://kelvara.app")->toString(), "https://kelvara.app/appcast.xml");
    EXPECT_EQ(UpdateFeedAddress::feedURL("https://127.0.0.1:8443/")->toString(), "https://127.0.0.1:8443/appcast.xml");
    for (const char* bad : {"http://kelvara.app", "https://", "file:///etc/passwd", "https://kelvara.app/?x=1",
                            "https://kelvara.app/#top", "kelvara.app", ""}) {
        EXPECT_EQ(UpdateFeedAddress::feedURL(bad), std::nullopt) << bad;
    }
    EXPECT_TRUE(UpdateFeedAddress::isLoopback(QUrl("https://127.0.0.1:1/")));
    EXPECT_TRUE(UpdateFeedAddress::isLoopback(QUrl("https://localhost/")));
    EXPECT_FALSE(UpdateFeedAddress::isLoopback(QUrl("https://127.0.0.1.example.com/")));
}

// Without arguments, the version is read from the running bundle's information, which here is
// non-empty and not the fallback. CFBundleVersion "7" is used, a non-string short version is
// ignored, and no dictionary gives "1.0.0".
TEST(AppBundleInfoTest, RunningVersionComesFromTheInformationList) {
    EXPECT_FALSE(AppBundleInfo::runningVersion().empty());
    EXPECT_NE(AppBundleInfo::runningVersion(), AppBundleInfo::kFallbackVersion);
    platform::PropertyDict info{{"CFBundleVersion", platform::PropertyValue::string("7")}};
    EXPECT_EQ(AppBundleInfo::runningVersion(info), "7");
    info["CFBundleShortVersionString"] = platform::PropertyValue::integer(3);
    EXPECT_EQ(AppBundleInfo::runningVersion(info), "7");
    EXPECT_EQ(AppBundleInfo::runningVersion(std::nullopt), "1.0.0");
}

}  // namespace
}  // namespace kelvara::app
