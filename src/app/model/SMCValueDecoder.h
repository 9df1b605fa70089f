#pragma once
// Turns an SMC key's raw payload into a number by its four-character type
// name. Pure functions; used by the key inventory.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace kelvara::app {

struct SMCDecodeError {
    enum class Kind { lengthMismatch, unsupportedType, nonFinite };

    Kind kind = Kind::nonFinite;
    // lengthMismatch: the required and the given byte counts.
    std::size_t expected = 0;
    std::size_t actual = 0;
    // unsupportedType: the type name as decoded.
    std::string typeName;

    static SMCDecodeError lengthMismatch(std::size_t expected, std::size_t actual) {
        return {Kind::lengthMismatch, expected, actual, {}};
    }
    static SMCDecodeError unsupportedType(std::string name) { return {Kind::unsupportedType, 0, 0, std::move(name)}; }
    static SMCDecodeError nonFinite() { return {Kind::nonFinite, 0, 0, {}}; }

    // The case name; lengthMismatch adds its counts, as in
    // "lengthMismatch(expected: 2, actual: 3)".
    std::string text() const;
    bool operator==(const SMCDecodeError&) const = default;
};

class SMCValueDecoder {
public:
    enum class IntegerByteOrder { bigEndian, littleEndian };
    using Result = std::variant<double, SMCDecodeError>;

    // Exactly four UTF-8 bytes packed first-byte-high, else nothing.
    static std::optional<std::uint32_t> typeCode(std::string_view key);
    // The code's four bytes as ASCII text, or "0x%08X" when they are not ASCII.
    static std::string typeName(std::uint32_t code);
    static Result decode(const std::vector<std::uint8_t>& bytes, std::uint32_t type, IntegerByteOrder integerOrder);
};

}  // namespace kelvara::app
