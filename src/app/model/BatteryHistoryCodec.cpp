/*
 * Encodes the five histories as compact JSON with appendList and parses them back with a small
 * recursive-descent Reader over a string_view. decode picks the form from the first non-space
 * character: an object goes through readEnvelope, which sends each known key to readList and skips
 * the others, and an array is read as level samples. Each sample passes through readSample, which
 * needs both a time and a value and turns the time into a WallTime. Any malformed token, unknown
 * escape or trailing text makes the whole decode fail.
 */
#include "app/model/BatteryHistoryCodec.h"

#include <charconv>
#include <cmath>
#include <cstdint>

#include "base/Utf8.h"

namespace kelvara::app {

namespace {

// Beyond this a time no longer fits the clock's 64-bit nanoseconds.
constexpr double kLatestRepresentableSeconds = 8e9;
// Foreign members are skipped; their nesting is bounded so that a hostile
// file cannot exhaust the stack.
constexpr int kMaxSkipDepth = 64;

// Holds a position into the text. Every reader skips leading white space through peek and returns
// false on malformed input, leaving the position somewhere inside the token.
class Reader {
public:
    explicit Reader(std::string_view text) : s_(text) {}

    char peek() {
        skipSpace();
        // '\0' stands for the end of input; atEnd also checks the position, so a literal NUL byte
        // in the text is not taken for the end.
        return pos_ < s_.size() ? s_[pos_] : '\0';
    }
    bool consume(char c) {
        if (peek() != c) return false;
        ++pos_;
        return true;
    }
    bool atEnd() { return peek() == '\0' && pos_ == s_.size(); }

    // member(key) reads the member's value.
    template <class Member>
    bool object(Member&& member) {
        if (!consume('{')) return false;
        // An empty object is accepted before any key is required; a trailing comma before '}'
        // fails because the loop then demands another key.
        if (consume('}')) return true;
        std::string key;
        do {
            // The key must start with a quote, and string() then steps past it itself.
            if (peek() != '"' || !string(key) || !consume(':') || !member(key)) return false;
        } while (consume(','));
        return consume('}');
    }

    template <class Element>
    bool array(Element&& element) {
        if (!consume('[')) return false;
        if (consume(']')) return true;
        do {
            if (!element()) return false;
        } while (consume(','));
        return consume(']');
    }

    // The grammar is checked by hand before from_chars: one leading 0, and digits required after
    // '.' and after the exponent. So '1.' and 'inf' fail here, and '01' stops after the 0 and then
    // fails in the caller. from_chars converts exactly the span checked.
    bool number(double& out) {
        skipSpace();
        const std::size_t start = pos_;
        if (pos_ < s_.size() && s_[pos_] == '-') ++pos_;
        if (pos_ < s_.size() && s_[pos_] == '0') {
            ++pos_;
        } else if (!digits()) {
            return false;
        }
        if (pos_ < s_.size() && s_[pos_] == '.') {
            ++pos_;
            if (!digits()) return false;
        }
        if (pos_ < s_.size() && (s_[pos_] == 'e' || s_[pos_] == 'E')) {
            ++pos_;
            if (pos_ < s_.size() && (s_[pos_] == '+' || s_[pos_] == '-')) ++pos_;
            if (!digits()) return false;
        }
        const char* first = s_.data() + start;
        const char* last = s_.data() + pos_;
        auto [end, ec] = std::from_chars(first, last, out);
        // Overflow such as 1e999 makes from_chars report an out-of-range error and fails; isfinite
        // is a second guard.
        return ec == std::errc{} && end == last && std::isfinite(out);
    }

    bool isNull() {
        if (peek() != 'n') return false;
        return word("null");
    }

    // Depth counts containers nested below the skipped member; going deeper than 64 fails the
    // whole decode.
    bool skipValue(int depth = 0) {
        if (depth > kMaxSkipDepth) return false;
        switch (peek()) {
            case '{': return object([&](const std::string&) { return skipValue(depth + 1); });
            case '[': return array([&] { return skipValue(depth + 1); });
            case '"': {
                std::string ignored;
                return string(ignored);
            }
            case 't': return word("true");
            case 'f': return word("false");
            case 'n': return word("null");
            // Anything else, including the end of input, is tried as a number and fails if it is
            // not one.
            default: {
                double ignored = 0;
                return number(ignored);
            }
        }
    }

private:
    void skipSpace() {
        while (pos_ < s_.size() && (s_[pos_] == ' ' || s_[pos_] == '\t' || s_[pos_] == '\n' || s_[pos_] == '\r')) {
            ++pos_;
        }
    }

    bool digits() {
        const std::size_t start = pos_;
        while (pos_ < s_.size() && s_[pos_] >= '0' && s_[pos_] <= '9') ++pos_;
        return pos_ > start;
    }

    bool word(std::string_view w) {
        // substr stops at the end of the text, so a word that is cut off simply fails to match.
        if (s_.substr(pos_, w.size()) != w) return false;
        pos_ += w.size();
        return true;
    }

    bool hex4(std::uint32_t& out) {
        // pos_ never passes the size, so this subtraction cannot wrap.
        if (s_.size() - pos_ < 4) return false;
        out = 0;
        for (int i = 0; i < 4; ++i) {
            const char c = s_[pos_++];
            out <<= 4;
            if (c >= '0' && c <= '9') {
                out |= static_cast<std::uint32_t>(c - '0');
            } else if (c >= 'a' && c <= 'f') {
                out |= static_cast<std::uint32_t>(c - 'a' + 10);
            } else if (c >= 'A' && c <= 'F') {
                out |= static_cast<std::uint32_t>(c - 'A' + 10);
            } else {
                return false;
            }
        }
        return true;
    }

    // At the opening quote; keys are compared decoded, escapes included.
    bool string(std::string& out) {
        out.clear();
        ++pos_;
        while (pos_ < s_.size()) {
            const char c = s_[pos_++];
            if (c == '"') return true;
            // Raw control characters are refused inside a string; they must be escaped.
            if (static_cast<unsigned char>(c) < 0x20) return false;
            if (c != '\\') {
                out += c;
                continue;
            }
            if (pos_ >= s_.size()) return false;
            switch (s_[pos_++]) {
                case '"': out += '"'; break;
                case '\\': out += '\\'; break;
                case '/': out += '/'; break;
                case 'b': out += '\b'; break;
                case 'f': out += '\f'; break;
                case 'n': out += '\n'; break;
                case 'r': out += '\r'; break;
                case 't': out += '\t'; break;
                case 'u': {
                    std::uint32_t cp = 0;
                    if (!hex4(cp)) return false;
                    if (cp >= 0xDC00 && cp <= 0xDFFF) return false;
                    if (cp >= 0xD800 && cp <= 0xDBFF) {
                        std::uint32_t low = 0;
                        if (!word("\\u") || !hex4(low) || low < 0xDC00 || low > 0xDFFF) return false;
                        cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                    }
                    appendUtf8(out, cp);
                    break;
                }
                default: return false;
            }
        }
        return false;
    }

    // The text is not owned, so it must outlive the Reader.
    std::string_view s_;
    std::size_t pos_ = 0;
};

// One sample object: "at" and the value member are required, others are
// skipped.
template <class Sample>
bool readSample(Reader& r, std::string_view valueKey, std::vector<Sample>& out) {
    // A duplicated key keeps its last value.
    std::optional<double> at;
    std::optional<double> value;
    const bool ok = r.object([&](const std::string& key) {
        double v = 0;
        if (key == "at") {
            if (!r.number(v)) return false;
            at = v;
            return true;
        }
        if (key == valueKey) {
            if (!r.number(v)) return false;
            value = v;
            return true;
        }
        return r.skipValue();
    });
    // A sample missing either member, or with a time beyond ±8e9 s of the reference date, fails
    // the whole list rather than being dropped.
    if (!ok || !at || !value || std::abs(*at) > kLatestRepresentableSeconds) return false;
    out.push_back(Sample{fromSecondsSinceReferenceDate(*at), *value});
    return true;
}

template <class Sample>
bool readList(Reader& r, std::string_view valueKey, std::vector<Sample>& out) {
    // The list is cleared first, so a repeated key replaces it rather than adding to it; null
    // gives an empty list.
    out.clear();
    if (r.isNull()) return true;
    return r.array([&] { return readSample(r, valueKey, out); });
}

bool readEnvelope(Reader& r, BatteryHistories& h) {
    return r.object([&](const std::string& key) {
        if (key == "level") return readList(r, "percentage", h.level);
        if (key == "temperature") return readList(r, "value", h.temperature);
        if (key == "watts") return readList(r, "value", h.watts);
        if (key == "capacity") return readList(r, "value", h.capacity);
        if (key == "cycles") return readList(r, "value", h.cycles);
        return r.skipValue();
    });
}

// to_chars writes the shortest text that reads back to the same double; on an error nothing is
// appended.
void appendNumber(std::string& out, double v) {
    char buffer[32];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, v);
    out.append(buffer, ec == std::errc{} ? end : buffer);
}

template <class Sample, class Value>
void appendList(std::string& out, std::string_view name, const std::vector<Sample>& samples, std::string_view valueKey,
                Value value) {
    out += '"';
    out += name;
    out += "\":[";
    bool first = true;
    for (const Sample& s : samples) {
        if (!first) out += ',';
        first = false;
        out += "{\"at\":";
        appendNumber(out, secondsSinceReferenceDate(s.at));
        out += ",\"";
        out += valueKey;
        out += "\":";
        appendNumber(out, value(s));
        out += '}';
    }
    out += ']';
}

}  // namespace

std::string BatteryHistoryCodec::encode(const BatteryHistories& h) {
    std::string out;
    const std::size_t samples =
        h.level.size() + h.temperature.size() + h.watts.size() + h.capacity.size() + h.cycles.size();
    // Reserves about 48 bytes per sample plus the fixed keys, so the string rarely grows again;
    // 9000 samples reserve 80 + 9000 × 48 = 432,080 bytes.
    out.reserve(80 + samples * 48);
    auto metric = [](const MetricSample& s) { return s.value; };
    out += '{';
    appendList(out, "level", h.level, "percentage", [](const LevelSample& s) { return s.percentage; });
    out += ',';
    appendList(out, "temperature", h.temperature, "value", metric);
    out += ',';
    appendList(out, "watts", h.watts, "value", metric);
    out += ',';
    appendList(out, "capacity", h.capacity, "value", metric);
    out += ',';
    appendList(out, "cycles", h.cycles, "value", metric);
    out += '}';
    return out;
}

std::optional<BatteryHistories> BatteryHistoryCodec::decode(std::string_view text) {
    Reader r(text);
    BatteryHistories h;
    bool ok = false;
    // peek skips leading white space; any other first character leaves ok false.
    switch (r.peek()) {
        case '{': ok = readEnvelope(r, h); break;
        // The older form fills only the level list; the other four stay empty.
        case '[': ok = r.array([&] { return readSample(r, "percentage", h.level); }); break;
        default: break;
    }
    // Any non-space text after the value rejects the file.
    if (!ok || !r.atEnd()) return std::nullopt;
    return h;
}

}  // namespace kelvara::app
