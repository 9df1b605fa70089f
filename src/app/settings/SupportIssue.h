#pragma once
// The support card's texts: the diagnostic text, and the new-issue address
// with its title and body. Query values are percent-encoded byte by byte
// (everything but the unreserved characters), so '+', '&', '=', '#', '%',
// line feeds and UTF-8 text reach the tracker as written. No Qt.
#include <optional>
#include <string>

#include "app/settings/SupportCategory.h"
#include "platform/PropertyValue.h"

namespace kelvara::app {

struct SupportIssue {
    // The four lines, without a trailing line feed. A missing bundle value
    // reads "?", a missing system value "未知".
    static std::string diagnostics(const platform::PropertyDict& bundleInfo, const std::optional<std::string>& osVersion,
                                   const std::optional<std::string>& model, const std::optional<std::string>& chip);

    static std::string title(SupportCategory category);
    static std::string body(SupportCategory category, const std::string& diagnostics);

    static std::string percentEncode(const std::string& value);
    // The new-issue page with exactly the query items "title" and "body";
    // none when the page's address is not an http(s) address with a host.
    static std::optional<std::string> url(const std::string& newIssuePage, const std::string& title,
                                          const std::string& body);
    // The fallback text's address: host and path, no scheme.
    static std::string withoutScheme(const std::string& address);
};

}  // namespace kelvara::app
