/*
 * Decodes raw SMC payload bytes into a double by dispatching on the four-character type name built
 * from the type code. decode turns the code into a name with typeName. decodeByName then checks
 * the byte count the type demands and assembles the value with unsignedValue and signedValue.
 * Float, ioft and fixed-point types use a fixed byte order, while the plain integer types follow
 * the caller's order. A result that is NaN or infinite is replaced by a nonFinite error, so a
 * double that comes back is always finite.
 */
#include "app/model/SMCValueDecoder.h"

#include <cctype>
#include <cmath>
#include <cstring>

#include "base/Format.h"
#include "shared/SMCDriverStruct.h"

namespace kelvara::app {

namespace {

using Order = SMCValueDecoder::IntegerByteOrder;

// Folds the bytes into one value, most significant first. For example, {0x01, 0x02} gives 0x0102
// with bigEndian and 0x0201 with littleEndian.
std::uint64_t unsignedValue(const std::vector<std::uint8_t>& bytes, Order order) {
    std::uint64_t v = 0;
    const std::size_t n = bytes.size();
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint8_t b = order == Order::bigEndian ? bytes[i] : bytes[n - 1 - i];
        v = (v << 8) | b;
    }
    return v;
}

// Two's complement of an n-byte unsigned value.
std::int64_t signedValue(std::uint64_t v, std::size_t n) {
    // At eight bytes the cast alone already reads the top bit as the sign.
    if (n >= 8) return static_cast<std::int64_t>(v);
    const std::uint64_t sign = std::uint64_t{1} << (8 * n - 1);
    if ((v & sign) == 0) return static_cast<std::int64_t>(v);
    // Subtracts 2^(8n). For n = 2, raw 0xFFFE has the sign bit 0x8000 set and becomes 65534 -
    // 65536 = -2.
    return static_cast<std::int64_t>(v) - static_cast<std::int64_t>(sign << 1);
}

int hexDigit(char c) {
    if (!std::isxdigit(static_cast<unsigned char>(c))) return -1;
    if (c <= '9') return c - '0';
    return std::tolower(static_cast<unsigned char>(c)) - 'a' + 10;
}

struct IntegerType {
    const char* name;
    std::size_t size;
    bool isSigned;
};

constexpr IntegerType kIntegerTypes[] = {
    {"ui8 ", 1, false}, {"si8 ", 1, true},  {"ui16", 2, false}, {"si16", 2, true},
    {"ui32", 4, false}, {"si32", 4, true},  {"ui64", 8, false}, {"si64", 8, true},
};

SMCValueDecoder::Result decodeFixedPoint(const std::string& name, const std::vector<std::uint8_t>& bytes) {
    const bool isSigned = name[0] == 's';
    // The third and fourth characters are hex counts of integer and fraction bits. For example,
    // "fpe2" has x = 14 and y = 2, which total 16; a signed name gives one bit to the sign, so its
    // counts must total 15.
    const int x = hexDigit(name[2]);
    const int y = hexDigit(name[3]);
    if (x < 0 || y < 0 || x + y != (isSigned ? 15 : 16)) return SMCDecodeError::unsupportedType(name);
    if (bytes.size() != 2) return SMCDecodeError::lengthMismatch(2, bytes.size());
    const std::uint64_t raw = unsignedValue(bytes, Order::bigEndian);
    const double value = isSigned ? static_cast<double>(signedValue(raw, 2)) : static_cast<double>(raw);
    // Scales by 2^-y. For example, "fpe2" with bytes {0x00, 0x0A} is raw 10, which gives 10 / 4 =
    // 2.5.
    return std::ldexp(value, -y);
}

SMCValueDecoder::Result decodeByName(const std::string& name, const std::vector<std::uint8_t>& bytes, Order order) {
    if (name == "flt ") {
        if (bytes.size() != 4) return SMCDecodeError::lengthMismatch(4, bytes.size());
        // The four bytes are read little-endian into the float's bit pattern, whatever order the
        // caller asked for.
        const auto bits = static_cast<std::uint32_t>(unsignedValue(bytes, Order::littleEndian));
        float f;
        static_assert(sizeof(f) == sizeof(bits));
        std::memcpy(&f, &bits, sizeof(f));
        return static_cast<double>(f);
    }
    if (name == "ioft") {
        if (bytes.size() != 8) return SMCDecodeError::lengthMismatch(8, bytes.size());
        // Eight little-endian bytes are scaled down by 65536, so raw 131072 gives 2.0.
        return static_cast<double>(unsignedValue(bytes, Order::littleEndian)) / 65536.0;
    }
    if (name == "flag") {
        if (bytes.size() != 1) return SMCDecodeError::lengthMismatch(1, bytes.size());
        return bytes[0] != 0 ? 1.0 : 0.0;
    }
    // A name must match exactly, trailing space included.
    for (const auto& t : kIntegerTypes) {
        if (name != t.name) continue;
        if (bytes.size() != t.size) return SMCDecodeError::lengthMismatch(t.size, bytes.size());
        const std::uint64_t raw = unsignedValue(bytes, order);
        return t.isSigned ? static_cast<double>(signedValue(raw, t.size)) : static_cast<double>(raw);
    }
    // Tried only after the exact names, so any other four-character name starting with fp or sp
    // goes to decodeFixedPoint, which rejects names whose digit counts do not add up.
    if (name.size() == 4 && (name.rfind("fp", 0) == 0 || name.rfind("sp", 0) == 0)) {
        return decodeFixedPoint(name, bytes);
    }
    return SMCDecodeError::unsupportedType(name);
}

}  // namespace

std::string SMCDecodeError::text() const {
    switch (kind) {
        case Kind::lengthMismatch: return format("lengthMismatch(expected: %zu, actual: %zu)", expected, actual);
        case Kind::unsupportedType: return "unsupportedType";
        case Kind::nonFinite: return "nonFinite";
    }
    return {};
}

std::optional<std::uint32_t> SMCValueDecoder::typeCode(std::string_view key) {
    // A key of any other length gives nothing rather than a padded or cut code.
    if (key.size() != 4) return std::nullopt;
    return shared::packSMCCode(key);
}

std::string SMCValueDecoder::typeName(std::uint32_t code) {
    std::string name(4, '\0');
    for (int i = 0; i < 4; ++i) {
        const auto b = static_cast<std::uint8_t>(code >> (24 - 8 * i));
        // One byte of 0x80 or more switches the whole name to hex. Such a name matches no type in
        // decodeByName and comes back as unsupportedType.
        if (b >= 0x80) return format("0x%08X", code);
        name[static_cast<std::size_t>(i)] = static_cast<char>(b);
    }
    return name;
}

SMCValueDecoder::Result SMCValueDecoder::decode(const std::vector<std::uint8_t>& bytes, std::uint32_t type,
                                                IntegerByteOrder integerOrder) {
    Result result = decodeByName(typeName(type), bytes, integerOrder);
    if (const double* v = std::get_if<double>(&result); v && !std::isfinite(*v)) return SMCDecodeError::nonFinite();
    return result;
}

}  // namespace kelvara::app
