#include "base/PlistLimits.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <vector>

#include "base/BinaryPlistLayout.h"

namespace kelvara {

namespace {

constexpr std::string_view kBinaryMagic = "bplist00";

std::uint64_t saturatingAdd(std::uint64_t a, std::uint64_t b) { return a > UINT64_MAX - b ? UINT64_MAX : a + b; }

// A binary list walked from its root over the object references of its
// arrays, sets and dictionaries (keys too: libplist reads a key whole
// before it checks its kind). Each object is measured once and remembered,
// so shared objects cost one visit, and the walk keeps its own stack.
class BinaryMeasure {
public:
    BinaryMeasure(std::string_view bytes, const PlistLimits& limits) : layout_(bytes), limits_(limits) {}

    std::optional<PlistRefusal> run() {
        if (!layout_.valid) return PlistRefusal::malformed;
        state_.assign(layout_.count, State::unseen);
        depth_.assign(layout_.count, 0);
        weight_.assign(layout_.count, 0);
        if (auto refusal = enter(layout_.root)) return refusal;
        while (!stack_.empty()) {
            Frame& frame = stack_.back();
            if (frame.refsLeft == 0) {
                const Frame done = frame;
                stack_.pop_back();
                state_[done.object] = State::done;
                depth_[done.object] = done.depth + 1;
                weight_[done.object] = done.weight;
                if (stack_.empty()) break;
                if (auto refusal = add(done.object)) return refusal;
                continue;
            }
            const std::uint64_t child = layout_.referenceAt(frame.next);
            frame.next += layout_.refWidth;
            --frame.refsLeft;
            if (child >= layout_.count) return PlistRefusal::malformed;
            if (state_[child] == State::onPath) return PlistRefusal::malformed;
            if (state_[child] == State::unseen) {
                if (auto refusal = enter(child)) return refusal;
                // A container was pushed: its frame is measured first.
                if (state_[child] == State::onPath) continue;
            }
            if (auto refusal = add(child)) return refusal;
        }
        return std::nullopt;
    }

private:
    enum class State : std::uint8_t { unseen, onPath, done };

    struct Frame {
        std::uint64_t object;
        std::uint64_t next;  // the byte of the next reference
        std::uint64_t refsLeft;
        int depth = 0;  // the deepest child's
        std::uint64_t weight = 1;
    };

    // Measures a leaf at once; pushes a container.
    std::optional<PlistRefusal> enter(std::uint64_t object) {
        const auto offset = layout_.offsetOf(object);
        if (!offset) return PlistRefusal::malformed;
        const std::uint64_t at = *offset;
        const unsigned kind = layout_.data[at] >> 4;
        const bool isDict = kind == 0xD;
        if (kind != 0xA && kind != 0xC && !isDict) {
            // Data and strings are copied once per reference: their length
            // counts as often. Their bytes lie within the file, so only
            // sharing makes the weight pass the file's size.
            std::uint64_t weight = 1;
            if (kind == 0x4 || kind == 0x5 || kind == 0x6) {
                auto sized = layout_.countAndBody(at);
                const std::uint64_t unit = kind == 0x6 ? 2 : 1;
                if (!sized || sized->first > (layout_.end - sized->second) / unit) return PlistRefusal::malformed;
                weight += sized->first * unit;
            }
            state_[object] = State::done;
            weight_[object] = weight;
            return std::nullopt;
        }
        auto sized = layout_.countAndBody(at);
        if (!sized) return PlistRefusal::malformed;
        const auto [count, body] = *sized;
        const std::uint64_t room = (layout_.end - body) / layout_.refWidth;
        if (count > (isDict ? room / 2 : room)) return PlistRefusal::malformed;
        if (stack_.size() >= static_cast<std::size_t>(limits_.maxDepth)) return PlistRefusal::tooDeep;
        state_[object] = State::onPath;
        stack_.push_back({object, body, isDict ? count * 2 : count});
        return std::nullopt;
    }

    // A measured child into the container on top; a shared container may be
    // met again deeper than where it was measured.
    std::optional<PlistRefusal> add(std::uint64_t child) {
        Frame& parent = stack_.back();
        if (stack_.size() + static_cast<std::size_t>(depth_[child]) > static_cast<std::size_t>(limits_.maxDepth)) {
            return PlistRefusal::tooDeep;
        }
        parent.depth = std::max(parent.depth, depth_[child]);
        parent.weight = saturatingAdd(parent.weight, weight_[child]);
        if (parent.weight > limits_.maxBytes) return PlistRefusal::unfoldsTooLarge;
        return std::nullopt;
    }

    const BinaryPlistLayout layout_;
    const PlistLimits& limits_;
    std::vector<State> state_;
    std::vector<int> depth_;
    std::vector<std::uint64_t> weight_;
    std::vector<Frame> stack_;
};

bool startsWith(std::string_view text, std::size_t at, std::string_view prefix) {
    return at <= text.size() && text.substr(at).starts_with(prefix);
}

// The deepest nesting of arrays and dictionaries in the tree libplist's XML
// reader builds, counting a tree it builds before an error too (it frees
// that one recursively as well). The text is scanned as the reader scans
// it, stretch by stretch, so that what it skips (a processing instruction,
// a comment, a DOCTYPE with its internal subset, a tag's attributes, the
// text of a value with its comments and CDATA) ends where the reader ends
// it; the reader knows only double quotes. The scan stops where the reader
// stops. It checks less than the reader does (keys, content), so it can
// only go on where the reader gave up: higher on odd input, never lower.
class XmlMeasure {
public:
    explicit XmlMeasure(std::string_view text) : text_(text) {}

    int run() {
        while (at_ < text_.size()) {
            skipSpace();
            if (at_ >= text_.size()) break;
            if (text_[at_] != '<' || ++at_ >= text_.size()) break;
            if (text_[at_] == '?') {
                const std::size_t end = findOutsideQuotes(at_, "?>");
                if (end == kNone) break;
                at_ = end + 2;
            } else if (text_[at_] == '!') {
                if (!skipDeclaration()) break;
            } else if (!element()) {
                break;
            }
        }
        return deepest_;
    }

private:
    static constexpr std::size_t kNone = std::string_view::npos;

    void skipSpace() {
        while (at_ < text_.size() && std::string_view(" \t\r\n").find(text_[at_]) != kNone) ++at_;
    }

    // Where the first of `chars` stands from `at`; a double-quoted stretch
    // is passed over whole when quotes are skipped.
    std::size_t findAny(std::size_t at, std::string_view chars, bool skipQuotes) const {
        for (; at < text_.size(); ++at) {
            if (skipQuotes && text_[at] == '"') {
                at = text_.find('"', at + 1);
                if (at == kNone) return kNone;
            } else if (chars.find(text_[at]) != kNone) {
                return at;
            }
        }
        return kNone;
    }

    std::size_t findOutsideQuotes(std::size_t at, std::string_view marker) const {
        for (; at + marker.size() <= text_.size(); ++at) {
            if (text_.substr(at, marker.size()) == marker) return at;
            if (text_[at] == '"') {
                at = text_.find('"', at + 1);
                if (at == kNone) return kNone;
            }
        }
        return kNone;
    }

    // A comment or a DOCTYPE, from its "!"; any other declaration stops
    // the reader.
    bool skipDeclaration() {
        if (text_.size() - at_ > 3 && startsWith(text_, at_, "!--")) {
            const std::size_t end = text_.find("-->", at_ + 3);
            if (end == kNone) return false;
            at_ = end + 3;
            return true;
        }
        if (text_.size() - at_ <= 8 || !startsWith(text_, at_, "!DOCTYPE")) return false;
        at_ += 8;
        while (at_ < text_.size()) {
            at_ = findAny(at_, " \t\r\n[>", true);
            if (at_ == kNone) return false;
            if (text_[at_] == '[') {
                const std::size_t end = findOutsideQuotes(at_, "]>");
                if (end == kNone) return false;
                at_ = end + 2;
                return true;
            }
            if (text_[at_] == '>') {
                ++at_;
                return true;
            }
            skipSpace();
        }
        return true;
    }

    // A tag, from the character after its "<".
    bool element() {
        const std::size_t nameEnd = findAny(at_, " \r\n\t<>", false);
        if (nameEnd == kNone) return false;
        const std::size_t close = text_[nameEnd] == '>' ? nameEnd : findAny(nameEnd, "<>", true);
        if (close == kNone || text_[close] != '>') return false;
        const bool empty = text_[close - 1] == '/';
        // The reader copies the name with strncpy, so a NUL ends it; a "/"
        // right before the ">" is cut from it.
        const std::string_view raw = text_.substr(at_, nameEnd - at_);
        std::string_view name = raw.substr(0, raw.find('\0'));
        if (empty && close == nameEnd) name = name.substr(0, raw.size() - 1);
        at_ = close + 1;

        if (name == "plist") {
            // A second top-level plist ends the reading.
            if (empty || (rooted_ && stack_.empty())) return false;
            stack_.push_back("plist");
            return true;
        }
        if (name.starts_with('/')) {
            if (stack_.empty() || name.substr(1) != stack_.back()) return false;
            const bool container = stack_.back() != "plist";
            stack_.pop_back();
            // The root closed: the reader is done.
            return !container || --parentDepth_ > 0;
        }
        if (name == "array" || name == "dict") {
            const int depth = parentDepth_ + 1;
            deepest_ = std::max(deepest_, depth);
            // An empty container is a level too; an empty root takes in
            // what follows it.
            if (!empty) stack_.push_back(name == "array" ? "array" : "dict");
            if (!empty || !rooted_) parentDepth_ = depth;
            rooted_ = true;
            return true;
        }
        for (std::string_view value : {"key", "string", "integer", "real", "true", "false", "data", "date"}) {
            if (name != value) continue;
            if (!empty && !skipText(name, raw.size())) return false;
            // A root that is no container is the whole list.
            if (!rooted_) return false;
            return true;
        }
        return false;
    }

    // A value's text and its closing tag, which must repeat the name as
    // the reader compares it: strncmp over the name's raw length, NULs
    // after the copied name included.
    bool skipText(std::string_view name, std::size_t rawLength) {
        while (true) {
            const std::size_t open = text_.find('<', at_);
            if (open == kNone || open + 1 >= text_.size()) return false;
            at_ = open + 1;
            if (text_[at_] == '/') break;
            if (text_[at_] != '!' || ++at_ + 1 >= text_.size()) return false;
            std::size_t end = kNone;
            if (text_[at_] == '-' && text_[at_ + 1] == '-') {
                end = text_.find("-->", at_ + 2);
            } else if (text_[at_] == '[' && ++at_ + 8 < text_.size() && startsWith(text_, at_, "CDATA[")) {
                end = text_.find("]]>", at_ + 6);
            }
            if (end == kNone) return false;
            at_ = end + 3;
        }
        ++at_;
        if (at_ + rawLength >= text_.size() || text_.substr(at_, name.size()) != name) return false;
        if (name.size() < rawLength && text_[at_ + name.size()] != '\0') return false;
        at_ += rawLength;
        skipSpace();
        if (at_ >= text_.size() || text_[at_] != '>') return false;
        ++at_;
        return true;
    }

    std::string_view text_;
    std::size_t at_ = 0;
    std::vector<std::string_view> stack_;  // the reader's open plist, array and dict tags
    bool rooted_ = false;                  // the reader has its root
    int parentDepth_ = 0;                  // of the container new values go into
    int deepest_ = 0;
};

}  // namespace

std::optional<PlistRefusal> PlistLimits::check(std::string_view bytes) const {
    if (bytes.size() > maxBytes) return PlistRefusal::tooLarge;
    if (startsWith(bytes, 0, kBinaryMagic)) return BinaryMeasure(bytes, *this).run();
    // An XML tree is no larger than its text.
    if (XmlMeasure(bytes).run() > maxDepth) return PlistRefusal::tooDeep;
    return std::nullopt;
}

plist_t PlistLimits::parse(std::string_view bytes, std::optional<PlistRefusal>* refusal) const {
    auto found = check(bytes);
    if (refusal) *refusal = found;
    if (found) return nullptr;
    plist_t root = nullptr;
    plist_from_memory(bytes.data(), static_cast<std::uint32_t>(bytes.size()), &root);
    return root;
}

std::optional<std::string> PlistLimits::readFile(const std::filesystem::path& path) const {
    // Without blocking: a FIFO in the file's place would hold the reader
    // until something wrote to it.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat status{};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) return std::nullopt;
    std::string bytes(maxBytes + 1, '\0');
    std::size_t got = 0;
    while (got < bytes.size()) {
        const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return std::nullopt;
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    bytes.resize(got);
    return bytes;
}

}  // namespace kelvara
