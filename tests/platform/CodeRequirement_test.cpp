/*
 * Checks that a code-signing requirement text is parsed into a CodeRequirement and then judged
 * against CodeIdentity values. Each case is judged twice: once through the parsed object and once
 * through the one-shot isSatisfied helper, which parses the text itself. A baseline identity
 * satisfies the sample requirement, and each table case changes one fact so that one clause fails.
 * Text the parser refuses yields an error message and matches no identity at all.
 */
#include <gtest/gtest.h>

#include "platform/CodeRequirement.h"

namespace kelvara::platform {
namespace {

const std::string kRequirement =
    "identifier \"com.kelvara.Kelvara\" and anchor apple generic and "
    "certificate 1[field.1.2.840.113635.100.6.2.6] /* exists */ and "
    "certificate leaf[field.1.2.840.113635.100.6.1.13] /* exists */ and "
    "certificate leaf[subject.OU] = \"TEAM123456\"";

// Baseline built to satisfy every clause of kRequirement. certificates[0] is the leaf, with the
// team OU and the leaf field. certificates[1] is index 1 and carries the intermediate field. The
// third entry has neither.
CodeIdentity developerIdApp() {
    CodeIdentity id;
    id.identifier = "com.kelvara.Kelvara";
    id.teamIdentifier = "TEAM123456";
    id.anchorAppleGeneric = true;
    id.certificates = {{"TEAM123456", {"1.2.840.113635.100.6.1.13"}}, {"", {"1.2.840.113635.100.6.2.6"}}, {"", {}}};
    return id;
}

TEST(CodeRequirement, EvaluatesEachClauseAgainstTheIdentity) {
    struct Case {
        const char* name;
        void (*change)(CodeIdentity&);
        bool expected;
    };
    // The resize(1) and clear() cases show that a certificate index with nothing behind it fails
    // its clause rather than being skipped.
    const Case cases[] = {
        {"the signed application", [](CodeIdentity&) {}, true},
        {"another identifier", [](CodeIdentity& id) { id.identifier = "com.kelvara.Other"; }, false},
        {"another team", [](CodeIdentity& id) { id.certificates[0].subjectOU = "OTHERTEAM1"; }, false},
        {"not anchored at Apple", [](CodeIdentity& id) { id.anchorAppleGeneric = false; }, false},
        {"no Developer ID intermediate", [](CodeIdentity& id) { id.certificates[1].fields = {"1.2.840.113635.100.6.2.1"}; }, false},
        {"no Developer ID leaf", [](CodeIdentity& id) { id.certificates[0].fields = {"1.2.840.113635.100.6.1.2"}; }, false},
        {"only a leaf certificate", [](CodeIdentity& id) { id.certificates.resize(1); }, false},
        {"no certificates", [](CodeIdentity& id) { id.certificates.clear(); }, false},
    };
    auto requirement = CodeRequirement::parse(kRequirement);
    ASSERT_TRUE(requirement);
    for (const auto& c : cases) {
        // Each case changes a fresh copy of the baseline, so no change leaks into the next case.
        CodeIdentity id = developerIdApp();
        c.change(id);
        EXPECT_EQ(requirement->isSatisfiedBy(id), c.expected) << c.name;
        // Both entry points must agree on every case.
        EXPECT_EQ(CodeRequirement::isSatisfied(kRequirement, id), c.expected) << c.name;
    }
    // A missing identity is refused even though the requirement itself parses.
    EXPECT_FALSE(CodeRequirement::isSatisfied(kRequirement, std::nullopt));
}

TEST(CodeRequirement, TextItCannotParseRefusesEveryone) {
    // Each text fails for its own reason: an unquoted identifier, an or, a dangling and, clauses
    // with no and between them, or trailing words. Others use an unknown anchor, a subject
    // attribute or certificate index the parser does not take, a malformed field path, or a string
    // with an escape or no closing quote.
    const char* texts[] = {
        "",
        "   ",
        "identifier com.kelvara.Kelvara",
        "identifier \"com.kelvara.Kelvara\" or anchor apple generic",
        "identifier \"com.kelvara.Kelvara\" and",
        "identifier \"com.kelvara.Kelvara\" anchor apple generic",
        "anchor apple",
        "anchor trusted",
        "certificate leaf[subject.CN] = \"TEAM123456\"",
        "certificate leaf[field.1.2.840] = \"x\"",
        "certificate leaf[field.1..2] /* exists */",
        "certificate leaf[field.] /* exists */",
        "certificate root[field.1.2] /* exists */",
        "certificate leaf[subject.OU] = \"unterminated",
        "certificate leaf[subject.OU] = \"esc\\\"aped\"",
        "identifier \"com.kelvara.Kelvara\" and anchor apple generic extra",
    };
    for (const char* text : texts) {
        std::string error;
        EXPECT_FALSE(CodeRequirement::parse(text, &error)) << text;
        // A refused parse must also fill the error output, so a caller always has a message to
        // show.
        EXPECT_FALSE(error.empty()) << text;
        EXPECT_FALSE(CodeRequirement::isSatisfied(text, developerIdApp())) << text;
    }
}

TEST(CodeRequirement, AcceptsSpacingAndIndexVariantsOfTheSameClauses) {
    CodeIdentity id = developerIdApp();
    // Extra spaces, no spaces around =, index 0 in place of leaf, and a bare exists in place of
    // the comment form all parse to the same clauses. Index 0 matches because the team OU sits on
    // certificates[0].
    EXPECT_TRUE(CodeRequirement::isSatisfied(
        "  identifier   \"com.kelvara.Kelvara\"  and  certificate 0[subject.OU]=\"TEAM123456\" and "
        "certificate 1[field.1.2.840.113635.100.6.2.6] exists",
        id));
}

}  // namespace
}  // namespace kelvara::platform
