#pragma once
// A 128-bit identifier written in the canonical 8-4-4-4-12 hexadecimal form.
// Random ones are version 4; parsing accepts either letter case and nothing
// but the canonical form.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kelvara {

class Uuid {
public:
    Uuid() = default;
    static Uuid random();
    static std::optional<Uuid> parse(std::string_view text);

    // Upper case, with hyphens.
    std::string text() const;

    friend bool operator==(const Uuid&, const Uuid&) = default;

private:
    std::array<std::uint8_t, 16> bytes_{};
};

}  // namespace kelvara
