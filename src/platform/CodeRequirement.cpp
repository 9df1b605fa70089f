/*
 * Parses a small subset of the code-requirement language into a list of clauses, then checks a
 * CodeIdentity against all of them. Reader walks the text with a single position, skipping
 * whitespace before words, literals and quoted values but not before exact matches. parse reads
 * clause after clause, needs "and" between them and the end of the text after the last.
 * isSatisfied parses afresh on every call, so text that does not parse always yields false.
 */
#include "platform/CodeRequirement.h"

#include <cctype>

namespace kelvara::platform {

namespace {

// A cursor over the requirement text; every method answers false without
// moving on a mismatch worth reporting.
class Reader {
public:
    // Holds a reference, so the text must outlive the reader; parse keeps both in one scope.
    explicit Reader(const std::string& text) : text_(text) {}

    void skipBlanks() {
        while (pos_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[pos_]))) ++pos_;
    }
    bool atEnd() {
        skipBlanks();
        return pos_ == text_.size();
    }
    // A word that must end at a non-word character.
    bool word(const std::string& w) {
        skipBlanks();
        if (text_.compare(pos_, w.size(), w) != 0) return false;
        std::size_t end = pos_ + w.size();
        // So word("and") does not match the start of "android", while "and " or "and(" does.
        if (end < text_.size() && (std::isalnum(static_cast<unsigned char>(text_[end])) || text_[end] == '_')) {
            return false;
        }
        pos_ = end;
        return true;
    }
    bool literal(const std::string& s) {
        skipBlanks();
        if (text_.compare(pos_, s.size(), s) != 0) return false;
        pos_ += s.size();
        return true;
    }
    // Immediately here, no blanks before.
    bool exact(const std::string& s) {
        if (text_.compare(pos_, s.size(), s) != 0) return false;
        pos_ += s.size();
        return true;
    }
    // "..." without escapes; a backslash or a missing end quote fails.
    std::optional<std::string> quoted() {
        skipBlanks();
        if (pos_ >= text_.size() || text_[pos_] != '"') return std::nullopt;
        std::size_t end = text_.find('"', pos_ + 1);
        if (end == std::string::npos) return std::nullopt;
        std::string value = text_.substr(pos_ + 1, end - pos_ - 1);
        // An empty "" is rejected as well. On failure the position has still moved past the blanks
        // skipped before the quote.
        if (value.empty() || value.find('\\') != std::string::npos) return std::nullopt;
        pos_ = end + 1;
        return value;
    }
    // Takes the longest run of digits and dots, possibly empty, without skipping blanks first.
    std::string digitsAndDots() {
        std::size_t start = pos_;
        while (pos_ < text_.size() && (std::isdigit(static_cast<unsigned char>(text_[pos_])) || text_[pos_] == '.')) {
            ++pos_;
        }
        return text_.substr(start, pos_ - start);
    }
    std::size_t position() const { return pos_; }

private:
    const std::string& text_;
    std::size_t pos_ = 0;
};

// Only shape is checked: 1.2.3 passes, while .1.2, 1.2. and 1..2 fail. digitsAndDots has already
// limited the characters to digits and dots.
bool validOid(const std::string& oid) {
    if (oid.empty() || oid.front() == '.' || oid.back() == '.') return false;
    return oid.find("..") == std::string::npos;
}

}  // namespace

std::optional<CodeRequirement> CodeRequirement::parse(const std::string& text, std::string* error) {
    Reader in(text);
    CodeRequirement result;
    result.text_ = text;
    // Reports where the cursor stopped; for example, text that starts with none of the known words
    // gives "unknown clause at offset 0".
    auto fail = [&](const std::string& why) -> std::optional<CodeRequirement> {
        if (error) *error = why + " at offset " + std::to_string(in.position());
        return std::nullopt;
    };
    do {
        Clause clause{};
        if (in.word("identifier")) {
            auto value = in.quoted();
            if (!value) return fail("identifier needs a quoted value");
            clause = {Clause::Kind::Identifier, 0, *value};
        } else if (in.word("anchor")) {
            if (!in.word("apple") || !in.word("generic")) return fail("only \"anchor apple generic\" is understood");
            clause = {Clause::Kind::AnchorAppleGeneric, 0, {}};
        } else if (in.word("certificate")) {
            in.skipBlanks();
            std::size_t index = 0;
            if (!in.exact("leaf")) {
                std::string digits = in.digitsAndDots();
                // An index is one or two digits with no dot, so certificate 0 through certificate
                // 99 parse, while 100 or 1.2 fail here.
                if (digits.empty() || digits.size() > 2 || digits.find('.') != std::string::npos) {
                    return fail("certificate needs leaf or an index");
                }
                index = std::stoul(digits);
            }
            // No blank may appear before the bracket or right after it. "certificate
            // leaf[field.1.2]" parses, but "certificate leaf [field.1.2]" fails.
            if (!in.exact("[")) return fail("certificate needs [...]");
            if (in.exact("field.")) {
                std::string oid = in.digitsAndDots();
                if (!validOid(oid) || !in.exact("]")) return fail("bad field OID");
                if (!in.literal("/* exists */") && !in.word("exists")) return fail("a field test must be \"exists\"");
                clause = {Clause::Kind::CertificateField, index, oid};
            } else if (in.exact("subject.OU]")) {
                if (!in.literal("=")) return fail("subject.OU needs = \"value\"");
                auto value = in.quoted();
                if (!value) return fail("subject.OU needs a quoted value");
                clause = {Clause::Kind::CertificateSubjectOU, index, *value};
            } else {
                return fail("unknown certificate test");
            }
        } else {
            return fail("unknown clause");
        }
        result.clauses_.push_back(std::move(clause));
        // End of text right after a clause is the only successful exit; anything else must start
        // with the word and.
        if (in.atEnd()) return result;
    } while (in.word("and"));
    // Reached when text follows a clause without "and", as in identifier "x" anchor apple generic.
    return fail("clauses must be joined by \"and\"");
}

bool CodeRequirement::isSatisfied(const std::string& requirementText, const std::optional<CodeIdentity>& identity) {
    if (!identity) return false;
    // Parse errors are not reported here; unparsable requirement text simply yields false.
    auto requirement = parse(requirementText);
    return requirement && requirement->isSatisfiedBy(*identity);
}

bool CodeRequirement::isSatisfiedBy(const CodeIdentity& identity) const {
    // An empty clause list is refused, so nothing is satisfied by default.
    if (clauses_.empty()) return false;
    for (const auto& c : clauses_) {
        switch (c.kind) {
            case Clause::Kind::Identifier:
                if (identity.identifier != c.value) return false;
                break;
            case Clause::Kind::AnchorAppleGeneric:
                if (!identity.anchorAppleGeneric) return false;
                break;
            case Clause::Kind::CertificateField:
                // leaf parses as index 0, so it names the first certificate in the list. An index
                // past the end fails the clause instead of reading out of range.
                if (c.certificate >= identity.certificates.size() ||
                    !identity.certificates[c.certificate].hasField(c.value)) {
                    return false;
                }
                break;
            case Clause::Kind::CertificateSubjectOU:
                if (c.certificate >= identity.certificates.size() ||
                    identity.certificates[c.certificate].subjectOU != c.value) {
                    return false;
                }
                break;
        }
    }
    return true;
}

}  // namespace kelvara::platform
