#pragma once
// How a Shortcuts answer and a task's record name a charge limit they set:
// the value the engine holds, and when it holds another value than asked,
// its notice in full-width brackets, as other texts here add a reason.
#include <cstdint>
#include <string>
#include <string_view>

namespace kelvara::app {

class ChargeService;

std::string limitAnswer(const ChargeService& engine, std::string_view prefix, std::int64_t asked);

}  // namespace kelvara::app
