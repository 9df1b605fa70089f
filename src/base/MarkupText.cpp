/*
 * Turns markup into readable plain text in one left-to-right pass, then tidies it. hasTags decides
 * first whether anything looks like a tag. Only then are tags, comments and script or style bodies
 * dropped and source newlines made spaces, with block-ending tags adding breaks and li adding a
 * bullet. References are decoded either way, and tidy trims and joins the lines.
 */
#include "base/MarkupText.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <cstdlib>

#include "base/Utf8.h"

namespace kelvara {

namespace {

std::string lower(std::string_view s) {
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return out;
}

// "p" of "<p class=x>", "/p" of "</p>".
std::string tagName(std::string_view tag) {
    std::size_t end = 0;
    if (end < tag.size() && tag[end] == '/') ++end;
    while (end < tag.size() && (std::isalnum(static_cast<unsigned char>(tag[end])))) ++end;
    return lower(tag.substr(0, end));
}

bool endsBlock(const std::string& name) {
    static const std::array<std::string_view, 18> blocks{"br",  "p",   "/p",  "div", "/div", "li", "/li", "ul", "/ul",
                                                         "ol",  "/ol", "tr",  "h1",  "/h1",  "h2", "/h2", "h3", "/h3"};
    // Besides the listed names, any three-character closing tag starting with h, such as "/h4" or
    // "/hr", also ends a block.
    return std::find(blocks.begin(), blocks.end(), name) != blocks.end() || (name.size() == 3 && name[0] == '/' &&
                                                                             name[1] == 'h');
}

void appendCharacter(std::string& out, std::uint32_t cp) {
    // NUL, values past U+10FFFF and UTF-16 surrogate halves are not characters, so each becomes
    // U+FFFD.
    if (cp == 0 || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
    appendUtf8(out, cp);
}

// Decodes the reference starting at text[at] == '&'; returns the characters
// consumed, 0 when it is no reference (the '&' then stands for itself).
std::size_t decodeReference(std::string_view text, std::size_t at, std::string& out) {
    const auto semicolon = text.find(';', at);
    // The semicolon must lie within 10 characters: in "&amp;" it is 4 past the '&'; a lone '&'
    // stays text.
    if (semicolon == std::string_view::npos || semicolon - at > 10) return 0;
    const std::string_view body = text.substr(at + 1, semicolon - at - 1);
    // A bare "&#;" has a one-character body, so it is not read as a number, matches no name and
    // stays text.
    if (body.size() > 1 && body[0] == '#') {
        const bool hex = body[1] == 'x' || body[1] == 'X';
        const std::string digits(body.substr(hex ? 2 : 1));
        if (digits.empty()) return 0;
        char* end = nullptr;
        const unsigned long cp = std::strtoul(digits.c_str(), &end, hex ? 16 : 10);
        // strtoul skips leading blanks, takes a sign and accepts a "0x" prefix, so "&# 65;" or
        // "&#x0x41;" would pass the end check; the digit check refuses them.
        if (*end != '\0' || !std::all_of(digits.begin(), digits.end(), [hex](unsigned char c) {
                return hex ? std::isxdigit(c) : std::isdigit(c);
            })) {
            return 0;
        }
        // Checked before narrowing: 0x100000041 cast to 32 bits would wrap to 0x41, while here it
        // becomes U+FFFD.
        appendCharacter(out, cp > 0x10FFFF ? 0xFFFD : std::uint32_t(cp));
        return semicolon - at + 1;
    }
    static const std::array<std::pair<std::string_view, std::string_view>, 10> named{{{"amp", "&"},
                                                                                       {"lt", "<"},
                                                                                       {"gt", ">"},
                                                                                       {"quot", "\""},
                                                                                       {"apos", "'"},
                                                                                       {"nbsp", " "},
                                                                                       {"mdash", "—"},
                                                                                       {"ndash", "–"},
                                                                                       {"hellip", "…"},
                                                                                       {"middot", "·"}}};
    for (const auto& [name, value] : named) {
        if (body == name) {
            out += value;
            return semicolon - at + 1;
        }
    }
    return 0;
}

// Each line trimmed, runs of blanks one space, no empty lines.
std::string tidy(const std::string& raw) {
    std::string out;
    std::string line;
    bool blank = false;
    // Drops empty lines and puts '\n' only between kept lines, so the result has no leading or
    // trailing break.
    const auto endLine = [&] {
        while (!line.empty() && line.back() == ' ') line.pop_back();
        if (!line.empty()) {
            if (!out.empty()) out += '\n';
            out += line;
        }
        line.clear();
        blank = false;
    };
    for (char c : raw) {
        if (c == '\n') {
            endLine();
        } else if (c == ' ' || c == '\t' || c == '\r') {
            // blank marks a pending space, set only after a visible character so leading blanks
            // vanish; it is written only when another visible character follows.
            blank = !line.empty();
        } else {
            if (blank) line += ' ';
            blank = false;
            line += c;
        }
    }
    endLine();
    return out;
}

bool startsTag(std::string_view text, std::size_t at) {
    if (at + 1 >= text.size() || text[at] != '<') return false;
    const unsigned char next = static_cast<unsigned char>(text[at + 1]);
    // A '<' needs a letter, '/' or '!' after it, so "a < b" and "<3" stay text.
    return std::isalpha(next) || next == '/' || next == '!';
}

bool hasTags(std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (startsTag(text, i)) return true;
    }
    return false;
}

}  // namespace

std::string plainTextOfMarkup(std::string_view markup) {
    // Plain notes keep their own line breaks; in markup the tags make them.
    const bool html = hasTags(markup);
    std::string text;
    std::size_t i = 0;
    while (i < markup.size()) {
        const char c = markup[i];
        if (html && startsTag(markup, i)) {
            if (markup.substr(i, 4) == "<!--") {
                const auto end = markup.find("-->", i + 4);
                i = end == std::string_view::npos ? markup.size() : end + 3;
                continue;
            }
            const auto end = markup.find('>', i + 1);
            if (end == std::string_view::npos) break;  // an unfinished tag shows nothing
            const std::string name = tagName(markup.substr(i + 1, end - i - 1));
            i = end + 1;
            if (name == "script" || name == "style") {
                // A lowercased copy of the rest is searched, so "</SCRIPT>" also ends the body;
                // that closing tag is handled as an ordinary tag on the next pass.
                const auto close = lower(markup.substr(i)).find("</" + name);
                i = close == std::string::npos ? markup.size() : i + close;
                continue;
            }
            // A break is added even after another one; tidy later drops the empty lines this
            // makes.
            if (endsBlock(name)) text += '\n';
            if (name == "li") text += "• ";
            continue;
        }
        if (c == '&') {
            // Decoded text goes straight to the output and is never read as a tag: "&lt;p&gt;"
            // yields a literal "<p>".
            if (const auto used = decodeReference(markup, i, text)) {
                i += used;
                continue;
            }
        }
        text += (html && c == '\n') ? ' ' : c;
        ++i;
    }
    // For "<p>Hi</p><p> there</p>" the raw text is "\nHi\n\n there\n", which tidy makes
    // "Hi\nthere".
    return tidy(text);
}

}  // namespace kelvara
