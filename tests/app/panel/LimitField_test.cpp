/*
 * Checks the text rules of the charge-limit field and how the header model commits it.
 * LimitFieldText::filter keeps what may be typed, and parse turns the kept text into a number. The
 * header model opens a draft on the committed limit and filters each edit. On commit it parses the
 * draft, holds the value between the lower bound and 100 and sends it once to the limit action.
 * Editing ends on commit or cancel, and a commit outside an open edit sends nothing.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/panel/ChargeControlHeaderModel.h"
#include "app/panel/LimitFieldText.h"

namespace kelvara::app {
namespace {

TEST(LimitFieldTextTest, FilterKeepsAtMostThreeDecimalDigitsAsAscii) {
    struct Case {
        const char* typed;
        const char* kept;
    };
    // Decimal digits of any script become ASCII and everything else is dropped, including numbers
    // that are not decimal digits and bytes that are not valid UTF-8; the result is then cut to
    // three digits.
    for (const Case c : {
             Case{"8a5", "85"},
             Case{"8512", "851"},
             Case{" 9 0%", "90"},
             Case{"", ""},
             Case{"abc", ""},
             Case{"\xEF\xBC\x98\xEF\xBC\x95", "85"},         // full-width ８５
             Case{"\xD9\xA8\xD9\xA5", "85"},                 // Arabic-Indic ٨٥
             Case{"\xE0\xA5\xAF\xE0\xA5\xA6", "90"},         // Devanagari ९०
             Case{"8\xC2\xBD", "8"},                          // ½ is a number but no digit
             Case{"\xC2\xB2" "5", "5"},                       // superscript two
             Case{"\xE2\x85\xA7", ""},                        // roman numeral eight
             Case{"\xEF\xBC\x98" "5\xEF\xBC\x90" "1", "850"},  // mixed widths, cut at three
             Case{"\xEF\xBC", ""},                            // truncated sequence
             Case{"\xFF" "7", "7"},                           // stray byte
         }) {
        EXPECT_EQ(LimitFieldText::filter(c.typed), c.kept) << c.typed;
    }
}

TEST(LimitFieldTextTest, ParseReadsTrimmedAsciiIntegers) {
    struct Case {
        const char* text;
        std::optional<std::int64_t> value;
    };
    // Surrounding whitespace and one leading sign are accepted. Empty text, a lone sign, an inner
    // space or non-ASCII digits give nullopt, and values past the range saturate to INT64_MAX.
    for (const Case c : {Case{"85", 85}, Case{" 90\n", 90}, Case{"-5", -5}, Case{"+7", 7}, Case{"", std::nullopt},
                         Case{"  ", std::nullopt}, Case{"-", std::nullopt}, Case{"8 5", std::nullopt},
                         Case{"\xEF\xBC\x98\xEF\xBC\x95", std::nullopt},
                         Case{"99999999999999999999999", INT64_MAX}}) {
        EXPECT_EQ(LimitFieldText::parse(c.text), c.value) << c.text;
    }
}

struct HeaderRecorder {
    std::vector<std::int64_t> limits;
    // Only the limit action is set; the other three stay empty.
    ChargeControlHeaderModel model{ChargeControlHeaderActions{
        [this](std::int64_t v) { limits.push_back(v); }, {}, {}, {}}};

    explicit HeaderRecorder(int lowerBound = 80, std::int64_t limit = 80) {
        ChargeControlHeaderInput in;
        in.chargeLimit = limit;
        in.lowerBound = lowerBound;
        model.setInput(in);
    }
};

TEST(LimitFieldTest, CommitTable) {
    struct Case {
        int lowerBound;
        const char* typed;
        std::optional<std::int64_t> sent;
    };
    // Parsed values are held to lowerBound…100: 150 sends 100, 5 sends 80 or 20 by bound, and 0
    // sends the bound 20. Text with no digits sends nothing. Full-width digits commit because the
    // draft filter turns them into ASCII before parse sees them.
    for (const Case c : {Case{80, "150", 100}, Case{80, "5", 80}, Case{20, "5", 20}, Case{20, "90", 90},
                         Case{80, "90", 90}, Case{80, "", std::nullopt}, Case{80, "abc", std::nullopt},
                         Case{80, "\xEF\xBC\x98\xEF\xBC\x95", 85}, Case{20, "0", 20}}) {
        HeaderRecorder r(c.lowerBound, 70);
        r.model.beginEditing();
        EXPECT_EQ(r.model.limitDraft(), "70");  // the field opens on the committed limit
        r.model.setLimitDraft(c.typed);
        r.model.commitLimitDraft();
        EXPECT_FALSE(r.model.editingLimit()) << c.typed;
        if (c.sent) {
            EXPECT_EQ(r.limits, std::vector<std::int64_t>{*c.sent}) << c.typed;
        } else {
            EXPECT_TRUE(r.limits.empty()) << c.typed;
        }
    }
}

TEST(LimitFieldTest, ShownDraftIsWhatCommits) {
    // Full-width digits show as a number; the same number is committed.
    HeaderRecorder r;
    r.model.beginEditing();
    // setLimitDraft returns the filtered text, which is what the field shows.
    EXPECT_EQ(r.model.setLimitDraft("\xEF\xBC\x98\xEF\xBC\x95"), "85");
    r.model.commitLimitDraft();
    EXPECT_EQ(r.limits, std::vector<std::int64_t>{85});
}

TEST(LimitFieldTest, ReturnThenFocusLossCommitsOnceAndEscapeCommitsNothing) {
    HeaderRecorder r;
    r.model.beginEditing();
    r.model.setLimitDraft("91");
    r.model.commitLimitDraft();  // Return
    // The first commit ends editing, so this second one sends nothing.
    r.model.commitLimitDraft();  // the field loses focus as it disappears
    EXPECT_EQ(r.limits, std::vector<std::int64_t>{91});

    HeaderRecorder esc;
    esc.model.beginEditing();
    esc.model.setLimitDraft("95");
    // Cancel discards the draft and ends editing, leaving a later commit nothing to send.
    esc.model.cancelEditing();
    EXPECT_FALSE(esc.model.editingLimit());
    esc.model.commitLimitDraft();
    EXPECT_TRUE(esc.limits.empty());

    HeaderRecorder closed;  // never opened
    closed.model.commitLimitDraft();
    EXPECT_TRUE(closed.limits.empty());
}

}  // namespace
}  // namespace kelvara::app
