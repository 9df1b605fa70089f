#pragma once
// The code-signing facts of a running process, as the system's code-signing
// services give them: enough to check a designated requirement such as
// "identifier X and anchor apple generic and certificate leaf[subject.OU] = T".
#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kelvara::platform {

struct CertificateFacts {
    std::string subjectOU;
    // Object identifiers of the extension fields present, e.g. "1.2.840.113635.100.6.2.6".
    std::vector<std::string> fields;

    bool hasField(const std::string& oid) const { return std::find(fields.begin(), fields.end(), oid) != fields.end(); }
};

struct CodeIdentity {
    std::string identifier;
    std::string teamIdentifier;
    // The chain ends in Apple's root ("anchor apple generic").
    bool anchorAppleGeneric = false;
    // Leaf first, then the intermediates towards the anchor ("certificate 1" is index 1).
    std::vector<CertificateFacts> certificates;
};

// An executable on disk as its signature describes it, with the SHA-256 of
// the very bytes that were checked.
struct StaticCode {
    CodeIdentity identity;
    std::string sha256;  // lowercase hex
};

class CodeSigning {
public:
    virtual ~CodeSigning() = default;
    // None when the file is missing, unsigned or its signature does not
    // verify. The path is a host path.
    virtual std::optional<StaticCode> staticCodeOfFile(const std::string& path) {
        (void)path;
        return std::nullopt;
    }
    // None when the process is gone, unsigned, or its signature does not
    // verify: callers refuse what they cannot identify.
    virtual std::optional<CodeIdentity> identityOfProcess(std::int32_t pid) = 0;
};

}  // namespace kelvara::platform
