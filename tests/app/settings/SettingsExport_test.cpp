/*
 * Tests the settings export and support-issue helpers, and the appearance model's quick actions
 * that use them. cleanedSettings turns a preferences domain into JSON, dropping system-prefixed
 * keys and any value JSON cannot hold. isoDate and nameStamp give an export's timestamp and its
 * file-name part. SupportIssue builds the diagnostics text, title, body and issue address. The
 * fixture tests drive export, debug save, feedback and reset against the fixture's home folder,
 * clock, defaults, notification centre, workspace and pasteboard. They set TZ to UTC so that names
 * match fixed strings.
 */
#include "app/settings/SettingsExport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>

#include "app/settings/AppearanceFixture.h"
#include "app/settings/SupportIssue.h"

namespace kelvara::app {
namespace {

using platform::PropertyValue;
using nlohmann::json;

TEST(SettingsExport, OnlySystemPrefixesAreDroppedAndOnlyJsonSafeValuesKept) {
    const double nan = std::nan("");
    const double inf = std::numeric_limits<double>::infinity();
    // AppleLocale, NSWindow, AK, CFBundle and kCF keys are dropped. apple.lower and nsLower stay,
    // because prefixes match case-sensitively. Dates, data and NaN reals are dropped too.
    platform::PropertyDict domain{
        {"AppleLocale", PropertyValue::string("zh_CN")},
        {"NSWindow Frame", PropertyValue::string("x")},
        {"AKLastEmail", PropertyValue::string("x")},
        {"CFBundleThing", PropertyValue::string("x")},
        {"kCFPreferences", PropertyValue::string("x")},
        {"apple.lower", PropertyValue::string("kept")},  // another case is not a system prefix
        {"nsLower", PropertyValue::boolean(true)},
        {"lastUpdateCheckDate", PropertyValue::date(std::chrono::system_clock::now())},
        {"scheduledTasks", PropertyValue::data({1, 2, 3})},
        {"showDockIcon", PropertyValue::boolean(false)},
        {"overheatThreshold", PropertyValue::real(38.5)},
        {"updateInterval", PropertyValue::integer(5)},
        {"broken", PropertyValue::real(nan)},
        {"nested",
         PropertyValue::array({PropertyValue::integer(1), PropertyValue::real(inf),
                               PropertyValue::dict({{"d", PropertyValue::data({})}, {"t", PropertyValue::string("文")}}),
                               PropertyValue::array({PropertyValue::date(std::chrono::system_clock::now())})})},
    };
    // Unsafe array elements are removed, not replaced by null: inf and the data entry vanish. The
    // date-only inner array stays as an empty array.
    const json expected = json::parse(R"({
        "apple.lower": "kept", "nsLower": true, "showDockIcon": false, "overheatThreshold": 38.5,
        "updateInterval": 5, "nested": [1, {"t": "文"}, []]
    })");
    const json cleaned = SettingsExport::cleanedSettings(domain);
    EXPECT_EQ(cleaned, expected);
    // Types survive: a boolean is not turned into a number, and 38.5 stays a float.
    EXPECT_TRUE(cleaned["showDockIcon"].is_boolean());
    EXPECT_TRUE(cleaned["overheatThreshold"].is_number_float());
    EXPECT_FALSE(SettingsExport::jsonSafe(PropertyValue::real(-inf)));
}

TEST(SettingsExport, DatesAndStampsAreFixedForms) {
    // UTC makes both forms independent of the host's zone. The 900 ms fraction is cut off rather
    // than rounded up to the next second.
    setenv("TZ", "UTC", 1);
    tzset();
    const auto t = std::chrono::system_clock::from_time_t(1772600767) + std::chrono::milliseconds(900);
    EXPECT_EQ(SettingsExport::isoDate(t), "2026-03-04T05:06:07Z");
    EXPECT_EQ(SettingsExport::nameStamp(t), "20260304-050607");
}

TEST(SupportIssue, DiagnosticsTitleAndBody) {
    // The build number is an integer, not text, so the diagnostics show "?" for it. A chip of
    // nullopt gives the last line's fallback text.
    platform::PropertyDict info{{"CFBundleShortVersionString", PropertyValue::string("1.4.2")},
                                {"CFBundleVersion", PropertyValue::integer(142)}};  // not a text
    const std::string text = SupportIssue::diagnostics(info, "15.5", "Mac14,2", std::nullopt);
    EXPECT_EQ(text, "- App：Kelvara 1.4.2 (build ?)\n- 系统：Version 15.5\n- 机型：Mac14,2\n- 芯片：未知");
    EXPECT_EQ(SupportIssue::title(SupportCategory::bug), "[错误报告] （请补充简短描述）");
    // rfind at position 0 equal to 0 checks that the bug body starts with the category section.
    EXPECT_EQ(SupportIssue::body(SupportCategory::bug, "D").rfind("### 类目\n错误报告\n\n", 0), 0u);
    EXPECT_EQ(SupportIssue::body(SupportCategory::feature, "D"),
              "### 类目\n功能建议\n\n### 描述\n（在这里补充：做了什么 / 期望什么 / 实际发生什么）\n\n### 诊断信息\nD");
    EXPECT_STREQ(descriptionLine(SupportCategory::bug), "请尽量写清复现步骤与期望行为，诊断信息会帮你省去来回追问");
    EXPECT_EQ(fromRawText<SupportCategory>("功能建议"), SupportCategory::feature);
    // Only the exact raw text maps back; a trailing space gives nullopt.
    EXPECT_EQ(fromRawText<SupportCategory>("功能建议 "), std::nullopt);
}

// The query's values come back exactly: '+' is not read as a space, '&',
// '=', '#' and '%' do not split or cut the query, line feeds and UTF-8 text
// survive.
std::map<std::string, std::string> parseQuery(const std::string& url) {
    std::map<std::string, std::string> items;
    const auto q = url.find('?');
    // The base address's own fragment must not survive into the built address.
    EXPECT_EQ(url.find('#'), std::string::npos);
    std::stringstream pairs(url.substr(q + 1));
    std::string pair;
    // Splitting on '&' works only because encoded values carry no raw '&'.
    while (std::getline(pairs, pair, '&')) {
        const auto eq = pair.find('=');
        std::string value;
        const std::string raw = pair.substr(eq + 1);
        for (std::size_t i = 0; i < raw.size(); ++i) {
            if (raw[i] == '+') {
                // Reading '+' as a space means a literal '+' (as in "C++") round-trips only if it
                // was percent-encoded.
                value += ' ';  // as a tracker reads a form-encoded query
            } else if (raw[i] == '%') {
                // Each %XY becomes one byte, so multi-byte UTF-8 characters reassemble from
                // consecutive escapes.
                value += static_cast<char>(std::stoi(raw.substr(i + 1, 2), nullptr, 16));
                i += 2;
            } else {
                value += raw[i];
            }
        }
        items[pair.substr(0, eq)] = value;
    }
    return items;
}

TEST(SupportIssue, TheIssueAddressRoundTrips) {
    const std::string body = SupportIssue::body(SupportCategory::bug, "- 芯片：C++ & #1 100% a=b");
    // The base carries its own query and fragment. The checks below show both are replaced by a
    // query of just title and body.
    const auto url = SupportIssue::url("https://tracker.example/issues/new?old=1#x", "[错误报告] （请补充简短描述）", body);
    ASSERT_TRUE(url);
    EXPECT_EQ(url->rfind("https://tracker.example/issues/new?title=", 0), 0u) << *url;
    const auto items = parseQuery(*url);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items.at("title"), "[错误报告] （请补充简短描述）");
    EXPECT_EQ(items.at("body"), body);
    for (const char* bad : {"", "tracker.example/new", "ftp://x/y", "https:///new"}) {
        // Empty text, a missing scheme, ftp and a missing host are all refused.
        EXPECT_FALSE(SupportIssue::url(bad, "t", "b")) << bad;
    }
    EXPECT_EQ(SupportIssue::withoutScheme("https://tracker.example/issues"), "tracker.example/issues");
}

using testing::AppearanceTest;

json readJson(const std::filesystem::path& file) {
    std::ifstream in(file);
    return json::parse(in);
}

TEST_F(AppearanceTest, ExportWritesTheCleanedDomainAndNotifies) {
    setenv("TZ", "UTC", 1);
    tzset();
    settings->showDockIcon = true;
    settings->updateInterval = 9;
    // A system-prefixed key and a NaN reading go straight into defaults, so the export must filter
    // them.
    defaults->set("NSWindow Frame Main", PropertyValue::string("x"));
    defaults->set("brokenReading", PropertyValue::real(std::nan("")));  // must not spoil the export
    model->exportSettingsDomain();
    // The fixture's clock reads the instant used in DatesAndStamps, so the stamp in the name is
    // the same.
    const auto path = (home / "Downloads" / "Kelvara-设置-20260304-050607.json").string();
    EXPECT_EQ(model->quickActionFeedback, "已导出到「下载」：" + path);
    const json file = readJson(path);
    EXPECT_EQ(file["generatedAt"], "2026-03-04T05:06:07Z");
    EXPECT_EQ(file["appVersion"], "1.4.2");
    // build is written as text, although the bundle info can hold an integer.
    EXPECT_EQ(file["build"], "142");
    EXPECT_EQ(file["settings"]["showDockIcon"], true);
    EXPECT_EQ(file["settings"]["updateInterval"], 9);
    EXPECT_FALSE(file["settings"].contains("NSWindow Frame Main"));
    EXPECT_FALSE(file["settings"].contains("brokenReading"));
    ASSERT_EQ(notificationCenter->posted().size(), 1u);
    EXPECT_EQ(notificationCenter->posted()[0].identifier, "settings-exported");
    EXPECT_EQ(notificationCenter->posted()[0].content.title, "设置文件已导出");
    EXPECT_EQ(notificationCenter->posted()[0].content.body, path);

    // A second export in the same second replaces the file.
    settings->showDockIcon = false;
    // The same second gives the same name, so the file is replaced and the folder still holds one
    // file.
    model->exportSettingsDomain();
    EXPECT_EQ(filesIn("Downloads").size(), 1u);
    EXPECT_EQ(readJson(path)["settings"]["showDockIcon"], false);
}

TEST_F(AppearanceTest, ExportWithoutDownloadsFailsAndLeavesNothing) {
    std::filesystem::remove_all(home / "Downloads");
    model->exportSettingsDomain();
    // Export does not create a missing Downloads folder. The error text is shown, and no
    // notification is posted.
    EXPECT_EQ(model->quickActionFeedback, "导出失败：No such file or directory");
    EXPECT_TRUE(notificationCenter->posted().empty());
    EXPECT_FALSE(std::filesystem::exists(home / "Downloads"));
}

TEST_F(AppearanceTest, FailedWriteLeavesEarlierFilesAndNoTemporary) {
    setenv("TZ", "UTC", 1);
    tzset();
    model->exportSettingsDomain();
    const auto earlier = home / "Downloads" / "Kelvara-设置-20260304-050607.json";
    const json before = readJson(earlier);
    // The next second's name is taken by a folder the file cannot replace.
    clock.advance(seconds(1));
    const auto blocked = home / "Downloads" / "Kelvara-设置-20260304-050608.json";
    std::filesystem::create_directories(blocked / "inside");
    settings->showDockIcon = true;
    model->exportSettingsDomain();
    EXPECT_EQ(model->quickActionFeedback->rfind("导出失败：", 0), 0u) << *model->quickActionFeedback;
    EXPECT_EQ(readJson(earlier), before);
    // The notification count stays at the first export's single post.
    EXPECT_EQ(filesIn("Downloads").size(), 2u);  // the earlier file and the folder, no temporary
    EXPECT_EQ(notificationCenter->posted().size(), 1u);
}

TEST_F(AppearanceTest, DebugFileCarriesTheDiagnostics) {
    setenv("TZ", "UTC", 1);
    tzset();
    model->saveDebugBundle();
    const auto path = (home / "Desktop" / "Kelvara-调试-20260304-050607.json").string();
    EXPECT_EQ(model->quickActionFeedback, "已保存：" + path);
    const json file = readJson(path);
    EXPECT_EQ(file["diagnostics"],
              "- App：Kelvara 1.4.2 (build 142)\n- 系统：Version 15.5\n- 机型：Mac14,2\n- 芯片：Apple M2");
    EXPECT_EQ(file["diagnostics"], model->supportDiagnostics());
    // The debug file carries the same diagnostics the support page uses, and no settings section.
    EXPECT_FALSE(file.contains("settings"));
    ASSERT_EQ(notificationCenter->posted().size(), 1u);
    EXPECT_EQ(notificationCenter->posted()[0].identifier, "debug-saved");
}

TEST_F(AppearanceTest, FeedbackPageOpensOrFallsBackToThePasteboard) {
    model->chooseSupportCategory(SupportCategory::bug);
    model->openSupportIssue();
    EXPECT_EQ(model->supportFeedback, "已在浏览器打开 Example Issues，粘贴诊断信息即可提交");
    const auto opened = machine.workspace().opened();
    ASSERT_EQ(opened.size(), 1u);
    const auto items = parseQuery(opened[0].url);
    EXPECT_EQ(items.at("title"), "[错误报告] （请补充简短描述）");
    EXPECT_EQ(items.at("body"), SupportIssue::body(SupportCategory::bug, model->supportDiagnostics()));
    // Opening succeeded, so the pasteboard is left untouched.
    EXPECT_EQ(pasteboard->string(), std::nullopt);

    machine.workspace().setRefusesOpen(true);
    model->openSupportIssue();
    // When the browser cannot open, the diagnostics are copied, and the feedback names the tracker
    // address without its scheme.
    EXPECT_EQ(model->supportFeedback, "无法打开浏览器，诊断信息已复制到剪贴板，可手动访问 tracker.example/kelvara/issues");
    EXPECT_EQ(pasteboard->string(), model->supportDiagnostics());

    pasteboard->setString("something else");
    // Copying overwrites whatever the pasteboard held.
    model->copyDiagnostics();
    EXPECT_EQ(model->supportFeedback, "诊断信息已复制到剪贴板");
    EXPECT_EQ(pasteboard->string(), model->supportDiagnostics());
}

TEST_F(AppearanceTest, ResetReachesTheRunningEngine) {
    // The engine must allow limits below 80 before 70 can be set on it.
    engine->setAllowChargeLimitsBelow80(true);
    engine->setChargeLimit(70);
    settings->chargeLimit = 70;
    settings->showDockIcon = true;
    model->quickActionFeedback = "已导出到「下载」：x";

    model->askToResetAll();
    EXPECT_TRUE(model->resetAllConfirmation);
    model->cancelResetAll();
    EXPECT_FALSE(model->resetAllConfirmation);
    EXPECT_TRUE(settings->showDockIcon());
    // Cancelling changes no setting and keeps the earlier feedback.
    EXPECT_EQ(model->quickActionFeedback, "已导出到「下载」：x");

    model->askToResetAll();
    model->confirmResetAll();
    EXPECT_FALSE(model->resetAllConfirmation);
    EXPECT_FALSE(settings->showDockIcon());
    EXPECT_EQ(model->quickActionFeedback, AppearanceModel::kResetFeedback);
    // Confirming pushes the default limit of 80 to the running engine and to defaults, not just to
    // the settings object.
    EXPECT_EQ(engine->chargeLimit(), 80);
    EXPECT_EQ(defaults->integer("chargeLimit"), 80);
}

}  // namespace
}  // namespace kelvara::app
