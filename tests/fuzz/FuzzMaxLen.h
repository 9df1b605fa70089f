#pragma once
// A file reader's target fuzzes inputs up to one byte past the largest file
// its reader accepts: libFuzzer's -max_len, set from the reader's own limit
// in LLVMFuzzerInitialize, which libFuzzer runs before it reads its flags.
// Length control is off (-len_control=0): it would keep generated inputs
// near the largest kept one, far below the limit, where a reader slow on
// large files never shows. A flag given on the command line comes later and
// wins.
#include <cstddef>
#include <string>
#include <vector>

namespace kelvara::fuzz {

inline void setMaxLen(int* argc, char*** argv, std::size_t largestAccepted) {
    static std::string flag;
    static std::string lengthControl = "-len_control=0";
    static std::vector<char*> args;
    flag = "-max_len=" + std::to_string(largestAccepted + 1);
    args.assign(*argv, *argv + *argc);
    args.insert(args.begin() + 1, {flag.data(), lengthControl.data()});
    args.push_back(nullptr);
    *argc = static_cast<int>(args.size()) - 1;
    *argv = args.data();
}

}  // namespace kelvara::fuzz
