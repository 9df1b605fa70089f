/*
 * Asks the daemon for the code identities of processes and files, and records new signatures,
 * converting between CodeIdentity and the JSON carried in replies. identityFromJson and
 * identityToJson use the same keys, so an identity written by one reads back through the other.
 * Replies of the wrong shape become nullopt, because the lookups catch json::exception around
 * identityFromJson.
 */
#include "platform/sim/SimCodeSigning.h"

#include <nlohmann/json.hpp>

namespace kelvara::platform::sim {

using nlohmann::json;

// Throws json::exception when any key is missing or has the wrong type; the callers in this file
// catch it.
CodeIdentity SimCodeSigning::identityFromJson(const json& j) {
    CodeIdentity identity;
    identity.identifier = j.at("identifier").get<std::string>();
    identity.teamIdentifier = j.at("team").get<std::string>();
    identity.anchorAppleGeneric = j.at("anchorAppleGeneric").get<bool>();
    for (const auto& c : j.at("certificates")) {
        CertificateFacts facts;
        facts.subjectOU = c.at("subjectOU").get<std::string>();
        facts.fields = c.at("fields").get<std::vector<std::string>>();
        identity.certificates.push_back(std::move(facts));
    }
    return identity;
}

json SimCodeSigning::identityToJson(const CodeIdentity& identity) {
    json certificates = json::array();
    for (const auto& c : identity.certificates) {
        certificates.push_back({{"subjectOU", c.subjectOU}, {"fields", c.fields}});
    }
    return {{"identifier", identity.identifier},
            {"team", identity.teamIdentifier},
            {"anchorAppleGeneric", identity.anchorAppleGeneric},
            {"certificates", std::move(certificates)}};
}

std::optional<CodeIdentity> SimCodeSigning::identityOfProcess(std::int32_t pid) {
    // A non-positive pid is refused without a round trip.
    if (pid <= 0) return std::nullopt;
    // Lookups wait at most kTimeoutSeconds and collect no error text.
    auto reply = link_->request("codesign.identity", {{"pid", pid}}, nullptr, seconds(kTimeoutSeconds));
    if (!reply) return std::nullopt;
    auto it = reply->find("identity");
    if (it == reply->end() || !it->is_object()) return std::nullopt;
    try {
        return identityFromJson(*it);
    } catch (const json::exception&) {
        return std::nullopt;
    }
}

std::optional<StaticCode> SimCodeSigning::staticCodeOfFile(const std::string& path) {
    // Only an absolute Mac path is sent; an empty or relative path is refused locally.
    if (path.empty() || path.front() != '/') return std::nullopt;
    auto reply = link_->request("codesign.file", {{"path", path}}, nullptr, seconds(kTimeoutSeconds));
    if (!reply) return std::nullopt;
    auto identity = reply->find("identity");
    auto sha = reply->find("sha256");
    // Both the identity object and the hash string must be present, or the result is nullopt.
    if (identity == reply->end() || !identity->is_object() || sha == reply->end() || !sha->is_string()) {
        return std::nullopt;
    }
    try {
        return StaticCode{identityFromJson(*identity), sha->get<std::string>()};
    } catch (const json::exception&) {
        return std::nullopt;
    }
}

std::optional<std::string> SimCodeSigning::sign(const std::filesystem::path& executable, const std::string& identifier,
                                                const std::string& team, bool developerID, std::string* error) {
    std::error_code ec;
    // Resolved against this process's working directory, so the path sent is absolute.
    auto absolute = std::filesystem::absolute(executable, ec);
    if (ec) {
        if (error) *error = ec.message();
        return std::nullopt;
    }
    // Signing waits for the connection's default timeout rather than kTimeoutSeconds.
    auto reply = link_->request(
        "codesign.sign",
        {{"path", absolute.string()}, {"identifier", identifier}, {"team", team}, {"developerId", developerID}},
        error, seconds(RemoteConnection::kDefaultTimeoutSeconds));
    if (!reply) return std::nullopt;
    auto it = reply->find("sha256");
    if (it == reply->end() || !it->is_string()) {
        // A reply without a string hash is reported as malformed, even though the request itself
        // succeeded.
        if (error) *error = "malformed reply";
        return std::nullopt;
    }
    return it->get<std::string>();
}

}  // namespace kelvara::platform::sim
