#include "platform/sim/XmlPlistReader.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/PlistText.h"
#include "base/Utf8.h"
#include "platform/sim/XmlElementValue.h"

namespace kelvara::platform::sim {

namespace {

constexpr std::size_t kNone = std::string_view::npos;

// Elements of no value's kind (unknown ones, or any inside a text element)
// are read only to find their end; they may nest this much deeper than the
// containers before the file is refused.
constexpr int kStrayNesting = 16;

bool isAsciiDigit(char c) { return c >= '0' && c <= '9'; }

bool isAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

bool allXmlSpace(std::string_view text) {
    for (char c : text) {
        if (!isXmlSpace(c)) return false;
    }
    return true;
}

// The text an entity or character reference (between "&" and ";") stands
// for; nullopt for one of no text: unknown, NUL, a surrogate, past U+10FFFF.
std::optional<std::string> referencedText(std::string_view name) {
    if (name == "lt") return "<";
    if (name == "gt") return ">";
    if (name == "amp") return "&";
    if (name == "quot") return "\"";
    if (name == "apos") return "'";
    if (!name.starts_with('#')) return std::nullopt;
    name.remove_prefix(1);
    const bool hex = name.starts_with('x');
    if (hex) name.remove_prefix(1);
    if (name.empty()) return std::nullopt;
    std::uint32_t codePoint = 0;
    for (char c : name) {
        int digit = -1;
        if (isAsciiDigit(c)) {
            digit = c - '0';
        } else if (hex && c >= 'a' && c <= 'f') {
            digit = c - 'a' + 10;
        } else if (hex && c >= 'A' && c <= 'F') {
            digit = c - 'A' + 10;
        }
        if (digit < 0) return std::nullopt;
        codePoint = codePoint * (hex ? 16 : 10) + static_cast<std::uint32_t>(digit);
        if (codePoint > 0x10FFFF) return std::nullopt;
    }
    if (codePoint == 0 || (codePoint >= 0xD800 && codePoint <= 0xDFFF)) return std::nullopt;
    std::string text;
    appendUtf8(text, codePoint);
    return text;
}

enum class ElementKind { plist, dict, array, key, string, integer, real, date, data, yes, no, stray };

ElementKind elementKindNamed(std::string_view name) {
    struct Named {
        std::string_view name;
        ElementKind kind;
    };
    static constexpr Named kKinds[] = {
        {"plist", ElementKind::plist},   {"dict", ElementKind::dict},       {"array", ElementKind::array},
        {"key", ElementKind::key},       {"string", ElementKind::string},   {"integer", ElementKind::integer},
        {"real", ElementKind::real},     {"date", ElementKind::date},       {"data", ElementKind::data},
        {"true", ElementKind::yes},      {"false", ElementKind::no},
    };
    for (const auto& known : kKinds) {
        if (known.name == name) return known.kind;
    }
    return ElementKind::stray;
}

bool isContainer(ElementKind kind) { return kind == ElementKind::dict || kind == ElementKind::array; }

// Elements whose content is text: a child element in one is a fault.
bool holdsText(ElementKind kind) {
    return kind != ElementKind::plist && kind != ElementKind::stray && !isContainer(kind);
}

// An element open in the text, with what has been read of its content.
struct OpenElement {
    OpenElement(ElementKind kind, std::string_view name, bool isRoot = false)
        : kind(kind), name(name), isRoot(isRoot) {}

    ElementKind kind;
    std::string_view name;  // as its end tag repeats it
    bool isRoot = false;    // the root dictionary, whose entries are handed over one by one
    // The first fault inside a value, and how much of its text came before it.
    EntryDamage damage = EntryDamage::none;
    std::size_t textBeforeFault = kNone;
    std::string text;
    PropertyArray items;
    PropertyDict entries;
    std::optional<std::string> key;                 // a dictionary's key that waits for its value
    EntryDamage pendingDamage = EntryDamage::none;  // the root's waiting entry's fault
    bool textSinceChild = false;                    // a container's stray text since its last child
    bool holdsRoot = false;                         // <plist> has its dictionary
};

void markFault(OpenElement& element, EntryDamage damage) {
    if (element.damage != EntryDamage::none) return;
    element.damage = damage;
    element.textBeforeFault = element.text.size();
}

// A key's or string's damage: text that is not plist text before the first
// other fault comes first.
EntryDamage textDamage(const OpenElement& element) {
    if (!isPlistText(std::string_view(element.text).substr(0, element.textBeforeFault))) return EntryDamage::text;
    return element.damage;
}

// The text from the start of a tag's name (or an attribute's) to its end.
std::size_t nameEnd(std::string_view text, std::size_t at) {
    while (at < text.size() && !isXmlSpace(text[at]) && std::string_view("/<>=\"'&").find(text[at]) == kNone) ++at;
    return at;
}

// One pass over the text with a stack of the open elements: no recursion,
// and each byte looked at a bounded number of times. A fault in a value
// marks the element it is in and travels up to the root's entry as that
// element closes; a fault in the XML itself ends the reading.
class XmlPlistParse {
    using Value = XmlElementValue;

public:
    XmlPlistParse(std::string_view text, const PlistLimits& limits) : text_(text), limits_(limits) {}

    PreferencesRead run() {
        if (text_.starts_with("\xEF\xBB\xBF")) at_ = 3;
        while (at_ < text_.size()) {
            if (auto refusal = step()) return *refusal;
        }
        if (!open_.empty() || !rootClosed_) return PlistRefusal::malformed;
        return std::move(entries_);
    }

private:
    using Refusal = std::optional<PlistRefusal>;

    Refusal step() {
        if (text_[at_] == '<') return markup();
        if (text_[at_] == '&') return reference();
        const std::size_t end = std::min(text_.find_first_of("<&", at_), text_.size());
        const std::string_view run = text_.substr(at_, end - at_);
        at_ = end;
        return characters(run);
    }

    Refusal markup() {
        const std::string_view rest = text_.substr(at_);
        if (rest.starts_with("<!--")) return skipPast("-->", at_ + 4);
        if (rest.starts_with("<?")) return skipPast("?>", at_ + 2);
        if (rest.starts_with("<![CDATA[")) {
            const std::size_t end = text_.find("]]>", at_ + 9);
            if (end == kNone || open_.empty()) return PlistRefusal::malformed;
            const std::string_view section = text_.substr(at_ + 9, end - at_ - 9);
            at_ = end + 3;
            return characters(section);
        }
        if (rest.starts_with("<!DOCTYPE")) return doctype();
        if (rest.starts_with("</")) return endTag();
        if (rest.starts_with("<!")) return PlistRefusal::malformed;
        return startTag();
    }

    Refusal skipPast(std::string_view marker, std::size_t from) {
        const std::size_t end = text_.find(marker, from);
        if (end == kNone) return PlistRefusal::malformed;
        at_ = end + marker.size();
        return std::nullopt;
    }

    // Only in the prolog, once; quoted text and the internal subset's
    // comments and instructions may hold a ">" or "]".
    Refusal doctype() {
        if (!open_.empty() || rootClosed_ || doctypeSeen_) return PlistRefusal::malformed;
        doctypeSeen_ = true;
        bool inSubset = false;
        for (std::size_t at = at_ + 9; at < text_.size(); ++at) {
            const char c = text_[at];
            const std::string_view rest = text_.substr(at);
            std::size_t skipTo = kNone;
            if (c == '"' || c == '\'') {
                skipTo = text_.find(c, at + 1);
            } else if (inSubset && rest.starts_with("<!--")) {
                skipTo = text_.find("-->", at + 4);
                if (skipTo != kNone) skipTo += 2;
            } else if (inSubset && rest.starts_with("<?")) {
                skipTo = text_.find("?>", at + 2);
                if (skipTo != kNone) skipTo += 1;
            } else if (c == '[' || c == ']') {
                inSubset = c == '[';
                continue;
            } else if (!inSubset && c == '>') {
                at_ = at + 1;
                return std::nullopt;
            } else if (!inSubset && c == '<') {
                return PlistRefusal::malformed;
            } else {
                continue;
            }
            if (skipTo == kNone) return PlistRefusal::malformed;
            at = skipTo;
        }
        return PlistRefusal::malformed;
    }

    // Attributes are read only to find the tag's end.
    Refusal startTag() {
        std::size_t at = nameEnd(text_, at_ + 1);
        const std::string_view name = text_.substr(at_ + 1, at - at_ - 1);
        if (name.empty()) return PlistRefusal::malformed;
        bool spaced = false;
        for (;;) {
            if (at >= text_.size()) return PlistRefusal::malformed;
            const char c = text_[at];
            if (isXmlSpace(c)) {
                spaced = true;
                ++at;
                continue;
            }
            if (c == '>' || (c == '/' && text_.substr(at).starts_with("/>"))) {
                at_ = at + (c == '>' ? 1 : 2);
                if (auto refusal = open(name)) return refusal;
                return c == '>' ? std::nullopt : close();
            }
            const std::size_t attributeEnd = nameEnd(text_, at);
            if (!spaced || attributeEnd == at) return PlistRefusal::malformed;
            at = attributeEnd;
            while (at < text_.size() && isXmlSpace(text_[at])) ++at;
            if (at >= text_.size() || text_[at] != '=') return PlistRefusal::malformed;
            ++at;
            while (at < text_.size() && isXmlSpace(text_[at])) ++at;
            if (at >= text_.size() || (text_[at] != '"' && text_[at] != '\'')) return PlistRefusal::malformed;
            const std::size_t quoteEnd = text_.find(text_[at], at + 1);
            if (quoteEnd == kNone || text_.substr(at, quoteEnd - at).find('<') != kNone) {
                return PlistRefusal::malformed;
            }
            at = quoteEnd + 1;
            spaced = false;
        }
    }

    Refusal endTag() {
        std::size_t at = nameEnd(text_, at_ + 2);
        const std::string_view name = text_.substr(at_ + 2, at - at_ - 2);
        while (at < text_.size() && isXmlSpace(text_[at])) ++at;
        if (at >= text_.size() || text_[at] != '>') return PlistRefusal::malformed;
        if (open_.empty() || open_.back().name != name) return PlistRefusal::malformed;
        at_ = at + 1;
        return close();
    }

    Refusal open(std::string_view name) {
        ElementKind kind = elementKindNamed(name);
        bool isRoot = false;
        if (open_.empty() || open_.back().kind == ElementKind::plist) {
            if (rootClosed_ || (!open_.empty() && open_.back().holdsRoot)) return PlistRefusal::malformed;
            if (open_.empty() && kind == ElementKind::plist) {
                open_.emplace_back(ElementKind::plist, name);
                return std::nullopt;
            }
            // Preferences are a dictionary.
            if (kind != ElementKind::dict) return PlistRefusal::malformed;
            if (!open_.empty()) open_.back().holdsRoot = true;
            isRoot = true;
        } else {
            OpenElement& parent = open_.back();
            if (holdsText(parent.kind)) markFault(parent, EntryDamage::invalidValue);
            if (holdsText(parent.kind) || parent.kind == ElementKind::stray || kind == ElementKind::plist) {
                kind = ElementKind::stray;
            }
        }
        if (isContainer(kind) && ++containers_ > limits_.maxDepth) return PlistRefusal::tooDeep;
        const bool wrapped = !open_.empty() && open_.front().kind == ElementKind::plist;
        const std::size_t depth = open_.size() - (wrapped ? 1 : 0) + 1;
        if (depth > static_cast<std::size_t>(std::max(limits_.maxDepth, 0)) + kStrayNesting) {
            return PlistRefusal::tooDeep;
        }
        open_.emplace_back(kind, name, isRoot);
        return std::nullopt;
    }

    Refusal close() {
        OpenElement done = std::move(open_.back());
        open_.pop_back();
        if (isContainer(done.kind)) --containers_;
        if (done.kind == ElementKind::plist) {
            if (!done.holdsRoot) return PlistRefusal::malformed;
            rootClosed_ = true;
            return std::nullopt;
        }
        if (done.isRoot) {
            if (done.key) finishRootEntry(done, Value::dropped(EntryDamage::invalidValue));
            rootClosed_ = open_.empty();
            return std::nullopt;
        }
        OpenElement& parent = open_.back();
        parent.textSinceChild = false;
        // A child of a text element or of an unknown one: the fault is marked.
        if (!isContainer(parent.kind)) return std::nullopt;
        if (done.kind == ElementKind::key) {
            takeKey(parent, done);
        } else {
            takeValue(parent, valueOf(done));
        }
        return std::nullopt;
    }

    static Value valueOf(OpenElement& done) {
        if (done.kind == ElementKind::string) {
            const EntryDamage damage = textDamage(done);
            return damage == EntryDamage::none ? Value::kept(PropertyValue::string(std::move(done.text)))
                                               : Value::dropped(damage);
        }
        if (done.kind == ElementKind::dict && done.key) markFault(done, EntryDamage::invalidValue);
        if (done.kind == ElementKind::stray) markFault(done, EntryDamage::invalidValue);
        if (done.damage != EntryDamage::none) return Value::dropped(done.damage);
        switch (done.kind) {
            case ElementKind::dict: return Value::kept(PropertyValue::dict(std::move(done.entries)));
            case ElementKind::array: return Value::kept(PropertyValue::array(std::move(done.items)));
            case ElementKind::integer: return Value::integer(done.text);
            case ElementKind::real: return Value::real(done.text);
            case ElementKind::date: return Value::date(done.text);
            case ElementKind::data: return Value::data(done.text);
            case ElementKind::yes: return Value::kept(PropertyValue::boolean(true));
            case ElementKind::no: return Value::kept(PropertyValue::boolean(false));
            default: return Value::dropped(EntryDamage::invalidValue);
        }
    }

    // A dictionary's key waits for its value; the root's is named even when
    // its entry is lost.
    void takeKey(OpenElement& parent, OpenElement& key) {
        const EntryDamage damage = textDamage(key);
        if (parent.isRoot) {
            if (parent.key) finishRootEntry(parent, Value::dropped(EntryDamage::invalidValue));
            // A key that is not text is named by what reads of it.
            parent.key = damage == EntryDamage::none
                             ? std::move(key.text)
                             : std::string(validTextPrefix(std::string_view(key.text).substr(0, key.textBeforeFault)));
            parent.pendingDamage = damage;
            return;
        }
        // A key in an array, or one after a key without its value.
        if (parent.kind == ElementKind::array || parent.key) markFault(parent, EntryDamage::invalidValue);
        if (damage != EntryDamage::none) markFault(parent, damage);
        // Two keys must not become one.
        if (parent.entries.contains(key.text)) markFault(parent, EntryDamage::invalidValue);
        if (parent.kind == ElementKind::dict) parent.key = std::move(key.text);
    }

    void takeValue(OpenElement& parent, Value value) {
        if (parent.isRoot) {
            if (parent.key) {
                finishRootEntry(parent, std::move(value));
            } else {
                entries_.push_back({{}, std::nullopt, EntryDamage::invalidValue});
            }
            return;
        }
        if (parent.kind == ElementKind::dict && !parent.key) markFault(parent, EntryDamage::invalidValue);
        if (value.damage != EntryDamage::none) markFault(parent, value.damage);
        if (parent.damage != EntryDamage::none) return;
        if (parent.kind == ElementKind::dict) {
            parent.entries.emplace(std::move(*parent.key), std::move(*value.value));
            parent.key.reset();
        } else {
            parent.items.push_back(std::move(*value.value));
        }
    }

    void finishRootEntry(OpenElement& root, Value value) {
        PreferencesEntry entry{std::move(*root.key), std::nullopt, root.pendingDamage};
        if (entry.damage == EntryDamage::none) entry.damage = value.damage;
        if (entry.damage == EntryDamage::none) entry.value = std::move(value.value);
        entries_.push_back(std::move(entry));
        root.key.reset();
        root.pendingDamage = EntryDamage::none;
    }

    // Character data, from the text, CDATA or a reference.
    Refusal characters(std::string_view run) {
        if (open_.empty() || open_.back().kind == ElementKind::plist) {
            return allXmlSpace(run) ? std::nullopt : Refusal(PlistRefusal::malformed);
        }
        OpenElement& element = open_.back();
        if (isContainer(element.kind)) {
            if (!allXmlSpace(run)) strayText(element);
        } else if (element.kind == ElementKind::yes || element.kind == ElementKind::no) {
            if (!allXmlSpace(run)) markFault(element, EntryDamage::invalidValue);
        } else if (element.kind != ElementKind::stray) {
            element.text += run;
        }
        return std::nullopt;
    }

    // One fault for each stretch of text between a container's children.
    void strayText(OpenElement& container) {
        if (container.textSinceChild) return;
        container.textSinceChild = true;
        if (!container.isRoot) {
            markFault(container, EntryDamage::invalidValue);
        } else if (!container.key) {
            entries_.push_back({{}, std::nullopt, EntryDamage::invalidValue});
        } else if (container.pendingDamage == EntryDamage::none) {
            container.pendingDamage = EntryDamage::invalidValue;
        }
    }

    // From "&": the name runs to ";". A "&" that starts no reference of
    // text faults the text as an unknown one does.
    Refusal reference() {
        if (open_.empty() || open_.back().kind == ElementKind::plist) return PlistRefusal::malformed;
        std::size_t end = at_ + 1;
        const auto inName = [](char c) { return isAsciiDigit(c) || isAsciiLetter(c) || c == '#'; };
        while (end < text_.size() && inName(text_[end])) ++end;
        std::optional<std::string> referenced;
        if (end < text_.size() && text_[end] == ';') {
            referenced = referencedText(text_.substr(at_ + 1, end - at_ - 1));
            ++end;
        }
        at_ = end;
        if (referenced) return characters(*referenced);
        OpenElement& element = open_.back();
        if (isContainer(element.kind)) {
            strayText(element);
        } else if (element.kind == ElementKind::key || element.kind == ElementKind::string) {
            markFault(element, EntryDamage::text);
        } else if (element.kind != ElementKind::stray) {
            markFault(element, EntryDamage::invalidValue);
        }
        return std::nullopt;
    }

    std::string_view text_;
    const PlistLimits& limits_;
    std::size_t at_ = 0;
    std::vector<OpenElement> open_;
    int containers_ = 0;
    bool doctypeSeen_ = false;
    bool rootClosed_ = false;
    std::vector<PreferencesEntry> entries_;
};

}  // namespace

PreferencesRead XmlPlistReader::read(std::string_view bytes, const PlistLimits& limits) {
    return XmlPlistParse(bytes, limits).run();
}

}  // namespace kelvara::platform::sim
