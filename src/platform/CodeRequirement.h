#pragma once
// A code-signing requirement as text, in the small part of the requirement
// language the programs use: clauses joined by " and ", each one of
//   identifier "X"
//   anchor apple generic
//   certificate 1[field.OID] /* exists */       (also "certificate leaf[...]",
//   certificate leaf[field.OID] /* exists */      "certificate N[...]")
//   certificate leaf[subject.OU] = "X"
// Anything else does not parse, and a requirement that does not parse is
// satisfied by nobody: a check never fails open.
#include <optional>
#include <string>
#include <vector>

#include "platform/CodeSigning.h"

namespace kelvara::platform {

class CodeRequirement {
public:
    // Nullopt, with the reason in *error, for text outside the forms above.
    static std::optional<CodeRequirement> parse(const std::string& text, std::string* error = nullptr);

    // Parses and checks in one step; false for an unknown identity or a text
    // that does not parse.
    static bool isSatisfied(const std::string& requirementText, const std::optional<CodeIdentity>& identity);

    bool isSatisfiedBy(const CodeIdentity& identity) const;
    const std::string& text() const { return text_; }

private:
    struct Clause {
        enum class Kind { Identifier, AnchorAppleGeneric, CertificateField, CertificateSubjectOU };
        Kind kind;
        std::size_t certificate = 0;  // 0 is the leaf
        std::string value;            // identifier, OID or OU
    };

    std::string text_;
    std::vector<Clause> clauses_;
};

}  // namespace kelvara::platform
