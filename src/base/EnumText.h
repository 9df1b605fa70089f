#pragma once
// Enumerations kept and exchanged as raw texts. An enumeration joins by
// specialising EnumTexts with its cases in declaration order:
//
//   template <> struct EnumTexts<Mode> {
//       static constexpr bool identifiable = true;  // id() is the raw text
//       static constexpr std::array<EnumCase<Mode>, 2> cases{{{Mode::a, "a"}, {Mode::b, "b"}}};
//   };
//
// Parsing compares the whole text byte for byte: no trimming, no case folding.
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kelvara {

template <class E>
struct EnumCase {
    E value;
    std::string_view text;
};

template <class E>
struct EnumTexts;

template <class E>
concept TextEnum = requires { EnumTexts<E>::cases; };

template <TextEnum E>
constexpr std::string_view rawText(E value) {
    for (const auto& c : EnumTexts<E>::cases) {
        if (c.value == value) return c.text;
    }
    return {};
}

// The case whose raw text is exactly text, or nothing.
template <TextEnum E>
constexpr std::optional<E> fromRawText(std::string_view text) {
    for (const auto& c : EnumTexts<E>::cases) {
        if (c.text == text) return c.value;
    }
    return std::nullopt;
}

// The identity that pickers and lists use, for enumerations that have one.
template <TextEnum E>
    requires(EnumTexts<E>::identifiable)
constexpr std::string_view id(E value) {
    return rawText(value);
}

// Every case in declaration order.
template <TextEnum E>
std::vector<E> allCases() {
    std::vector<E> out;
    out.reserve(EnumTexts<E>::cases.size());
    for (const auto& c : EnumTexts<E>::cases) out.push_back(c.value);
    return out;
}

}  // namespace kelvara
