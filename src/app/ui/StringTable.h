#pragma once
// The UI's fixed texts by key. Most keys are the Simplified Chinese text
// itself, so a key without an entry shows as written; symbolic keys (such
// as the ports widget's "ports.…") have entries here.
#include <string>
#include <string_view>
#include <vector>

namespace kelvara::ui {

// The table's text for key, or the key itself.
std::string localized(std::string_view key);

// The text for key with its placeholders filled in one pass: "%@", "%d",
// "%ld", "%lld" and "%u" take the next argument, "%N$@" (or "%N$d") the
// Nth, "%%" is a percent sign. Arguments are inserted as they are and never
// read as a format; a placeholder without an argument stays empty.
std::string localizedFormat(std::string_view key, const std::vector<std::string>& arguments);

}  // namespace kelvara::ui
