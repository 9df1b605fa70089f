#pragma once
// Text that came from outside the process (a client's names and addresses),
// bounded before it goes into a log line, so that no client can grow a log
// by sending long strings.
#include <cstddef>
#include <string>
#include <string_view>

namespace kelvara {

constexpr std::size_t kLoggedTextLimit = 256;

// The text itself when it has at most `limit` characters; otherwise its
// first `limit` characters (never a partial UTF-8 sequence) followed by
// "…[cut, N bytes]" with the whole length.
std::string loggedText(std::string_view text, std::size_t limit = kLoggedTextLimit);

}  // namespace kelvara
