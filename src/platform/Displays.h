#pragma once
// The active displays, in the shape of the system's display calls.
#include <cstdint>

namespace kelvara::platform {

class Displays {
public:
    static constexpr int kSuccess = 0;
    static constexpr int kFailure = 1000;

    virtual ~Displays() = default;
    // CGGetActiveDisplayList: with no list, the number of active displays in
    // `count`; else writes up to maxDisplays identifiers and their number.
    // kSuccess or an error code.
    virtual int getActiveDisplayList(std::uint32_t maxDisplays, std::uint32_t* displays, std::uint32_t* count) = 0;
    virtual bool isBuiltin(std::uint32_t display) = 0;
    virtual bool isMain(std::uint32_t display) = 0;
};

}  // namespace kelvara::platform
