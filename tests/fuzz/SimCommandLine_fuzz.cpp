// kelvara-sim's command line: the input's lines are the arguments.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "sim/cli/CliCommand.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Starts with one empty argument, so an empty input still passes a single empty argument, and
    // the input's first line fills it.
    std::vector<std::string> args(1);
    for (std::size_t i = 0; i < size; ++i) {
        // Each newline opens a new argument, so "a\nb\n" becomes {"a", "b", ""}.
        if (data[i] == '\n') args.emplace_back();
        else args.back().push_back(static_cast<char>(data[i]));
    }
    std::string error;
    (void)kelvara::sim::CliCommand::parse(args, &error);
    return 0;
}
