/*
 * Builds the support card's texts as plain strings: the four diagnostic lines, the issue title and
 * body, and the new-issue address with both percent-encoded into its query. url checks the page's
 * address before building, and withoutScheme gives the address form used in the fallback text.
 */
#include "app/settings/SupportIssue.h"

namespace kelvara::app {

namespace {

// Returns "?" when the key is absent or its value is not a string.
std::string bundleValue(const platform::PropertyDict& info, const char* key) {
    auto it = info.find(key);
    if (it == info.end() || !it->second.asString()) return "?";
    return *it->second.asString();
}

// The unreserved characters of RFC 3986: letters, digits and - . _ ~.
bool isUnreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_' || c == '~';
}

}  // namespace

std::string SupportIssue::diagnostics(const platform::PropertyDict& bundleInfo,
                                      const std::optional<std::string>& osVersion,
                                      const std::optional<std::string>& model, const std::optional<std::string>& chip) {
    // For model and chip an empty string counts as unknown as well as an absent one; osVersion is
    // checked only for presence.
    const auto known = [](const std::optional<std::string>& v) { return v && !v->empty() ? *v : std::string("未知"); };
    std::string text = "- App：Kelvara " + bundleValue(bundleInfo, "CFBundleShortVersionString") + " (build " +
                       bundleValue(bundleInfo, "CFBundleVersion") + ")";
    text += "\n- 系统：" + (osVersion ? "Version " + *osVersion : std::string("未知"));
    text += "\n- 机型：" + known(model);
    text += "\n- 芯片：" + known(chip);
    return text;
}

std::string SupportIssue::title(SupportCategory category) {
    return "[" + std::string(rawText(category)) + "] （请补充简短描述）";
}

std::string SupportIssue::body(SupportCategory category, const std::string& diagnostics) {
    return "### 类目\n" + std::string(rawText(category)) +
           "\n\n### 描述\n（在这里补充：做了什么 / 期望什么 / 实际发生什么）\n\n### 诊断信息\n" + diagnostics;
}

// Works byte by byte, so each byte of a multibyte UTF-8 character is encoded separately; a space
// becomes %20 and the byte 0xE4 becomes %E4.
std::string SupportIssue::percentEncode(const std::string& value) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    // Three output bytes per input byte is the worst case, when every byte is encoded.
    out.reserve(value.size() * 3);
    for (unsigned char c : value) {
        if (isUnreserved(c)) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 0xF];
        }
    }
    return out;
}

std::optional<std::string> SupportIssue::url(const std::string& newIssuePage, const std::string& title,
                                             const std::string& body) {
    // Drops any query or fragment the page already has, so the result carries only title and body.
    std::string base = newIssuePage.substr(0, newIssuePage.find_first_of("?#"));
    const auto scheme = base.find("://");
    if (scheme == std::string::npos) return std::nullopt;
    const std::string name = base.substr(0, scheme);
    // The scheme comparison is case-sensitive: only lowercase http and https pass.
    if (name != "https" && name != "http") return std::nullopt;
    const auto hostEnd = base.find('/', scheme + 3);
    const std::string host = base.substr(scheme + 3, hostEnd == std::string::npos ? std::string::npos : hostEnd - scheme - 3);
    if (host.empty() || host.find_first_of(" \t\n") != std::string::npos) return std::nullopt;
    return base + "?title=" + percentEncode(title) + "&body=" + percentEncode(body);
}

// An address without "://" is returned unchanged.
std::string SupportIssue::withoutScheme(const std::string& address) {
    const auto scheme = address.find("://");
    return scheme == std::string::npos ? address : address.substr(scheme + 3);
}

}  // namespace kelvara::app
