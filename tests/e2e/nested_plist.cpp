// Usage: nested_plist DEPTH. Writes to standard output a binary property
// list whose "chargeLimit" holds DEPTH arrays, each inside the one before.
#include <cstdio>
#include <cstdlib>

#include "support/PlistBytes.h"

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    const std::string bytes = kelvara::test_support::nestedBinaryPlist(std::atoi(argv[1]));
    return std::fwrite(bytes.data(), 1, bytes.size(), stdout) == bytes.size() ? 0 : 1;
}
