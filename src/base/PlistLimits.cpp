#include "base/PlistLimits.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <vector>

namespace kelvara {

namespace {

constexpr std::string_view kBinaryMagic = "bplist00";
constexpr std::size_t kTrailerBytes = 32;

std::uint64_t bigEndian(const unsigned char* p, std::size_t width) {
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < width; ++i) value = value << 8 | p[i];
    return value;
}

std::uint64_t saturatingAdd(std::uint64_t a, std::uint64_t b) { return a > UINT64_MAX - b ? UINT64_MAX : a + b; }

// A binary list walked from its root over the object references of its
// arrays, sets and dictionaries (keys too: libplist reads a key whole
// before it checks its kind). Each object is measured once and remembered,
// so shared objects cost one visit, and the walk keeps its own stack.
class BinaryMeasure {
public:
    BinaryMeasure(std::string_view bytes, const PlistLimits& limits)
        : data_(reinterpret_cast<const unsigned char*>(bytes.data())), limits_(limits) {
        if (bytes.size() < kBinaryMagic.size() + kTrailerBytes) return;
        end_ = bytes.size() - kTrailerBytes;
        const unsigned char* trailer = data_ + end_;
        offsetWidth_ = trailer[6];
        refWidth_ = trailer[7];
        count_ = bigEndian(trailer + 8, 8);
        root_ = bigEndian(trailer + 16, 8);
        table_ = bigEndian(trailer + 24, 8);
        // As libplist checks them, and the table inside the bytes before
        // the trailer, so count_ is bounded by the file's size.
        valid_ = offsetWidth_ >= 1 && offsetWidth_ <= 8 && refWidth_ >= 1 && refWidth_ <= 8 && count_ > 0 &&
                 root_ < count_ && table_ >= kBinaryMagic.size() && table_ < end_ &&
                 count_ <= (end_ - table_) / offsetWidth_;
    }

    std::optional<PlistRefusal> run() {
        if (!valid_) return PlistRefusal::malformed;
        state_.assign(count_, State::unseen);
        depth_.assign(count_, 0);
        weight_.assign(count_, 0);
        if (auto refusal = enter(root_)) return refusal;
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
            const std::uint64_t child = bigEndian(data_ + frame.next, refWidth_);
            frame.next += refWidth_;
            --frame.refsLeft;
            if (child >= count_) return PlistRefusal::malformed;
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

    // The count or length an object's marker announces, and where its body
    // starts; nullopt when it runs past the objects.
    std::optional<std::pair<std::uint64_t, std::uint64_t>> sizeAndBody(std::uint64_t at) const {
        std::uint64_t size = data_[at] & 0x0F;
        std::uint64_t body = at + 1;
        if (size != 0x0F) return std::pair{size, body};
        if (body >= end_) return std::nullopt;
        const unsigned char marker = data_[body];
        if ((marker & 0xF0) != 0x10 || (marker & 0x0F) > 3) return std::nullopt;
        const std::uint64_t width = std::uint64_t{1} << (marker & 0x0F);
        if (width > end_ - body - 1) return std::nullopt;
        return std::pair{bigEndian(data_ + body + 1, width), body + 1 + width};
    }

    // Measures a leaf at once; pushes a container.
    std::optional<PlistRefusal> enter(std::uint64_t object) {
        const std::uint64_t at = bigEndian(data_ + table_ + object * offsetWidth_, offsetWidth_);
        if (at < kBinaryMagic.size() || at >= end_) return PlistRefusal::malformed;
        const unsigned kind = data_[at] >> 4;
        const bool isDict = kind == 0xD;
        if (kind != 0xA && kind != 0xC && !isDict) {
            // Data and strings are copied once per reference: their length
            // counts as often. Their bytes lie within the file, so only
            // sharing makes the weight pass the file's size.
            std::uint64_t weight = 1;
            if (kind == 0x4 || kind == 0x5 || kind == 0x6) {
                auto sized = sizeAndBody(at);
                const std::uint64_t unit = kind == 0x6 ? 2 : 1;
                if (!sized || sized->first > (end_ - sized->second) / unit) return PlistRefusal::malformed;
                weight += sized->first * unit;
            }
            state_[object] = State::done;
            weight_[object] = weight;
            return std::nullopt;
        }
        auto sized = sizeAndBody(at);
        if (!sized) return PlistRefusal::malformed;
        const auto [count, body] = *sized;
        const std::uint64_t room = (end_ - body) / refWidth_;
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

    const unsigned char* data_;
    const PlistLimits& limits_;
    std::uint64_t end_ = 0;  // where the trailer starts
    unsigned offsetWidth_ = 0;
    unsigned refWidth_ = 0;
    std::uint64_t count_ = 0;
    std::uint64_t root_ = 0;
    std::uint64_t table_ = 0;
    bool valid_ = false;
    std::vector<State> state_;
    std::vector<int> depth_;
    std::vector<std::uint64_t> weight_;
    std::vector<Frame> stack_;
};

bool startsWith(std::string_view text, std::size_t at, std::string_view prefix) {
    return at <= text.size() && text.substr(at).starts_with(prefix);
}

// Whether a container's name ("array", "dict") starts at `at` and ends
// where libplist ends a tag's name.
bool containerNameAt(std::string_view text, std::size_t at) {
    for (std::string_view name : {std::string_view("array"), std::string_view("dict")}) {
        if (!startsWith(text, at, name)) continue;
        const std::size_t after = at + name.size();
        return after == text.size() || std::strchr(" \t\r\n/<>", text[after]) != nullptr;
    }
    return false;
}

// The deepest nesting of arrays and dictionaries in XML, counted so that it
// is never below libplist's: an opening tag counts wherever it stands, even
// in a comment or a quoted value, unless it plainly closes itself ("/>"
// with no quote or "<" before it), while a closing tag counts only outside
// comments, CDATA, processing instructions, declarations and quotes.
int xmlDepth(std::string_view text) {
    enum class Skip { none, tag, comment, cdata, instruction, declaration, subset };
    Skip skip = Skip::none;
    std::size_t hold = 0;  // characters of a marker the skipping has read already
    char quote = 0;
    int depth = 0;
    int deepest = 0;
    bool pending = false;  // an opening tag whose ">" is still ahead
    bool pendingPlain = false;
    auto open = [&] {
        if (!pending) return;
        pending = false;
        deepest = std::max(deepest, ++depth);
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (pending && (c == '"' || c == '\'' || c == '<')) pendingPlain = false;
        if (c == '<' && i + 1 < text.size() && containerNameAt(text, i + 1)) {
            open();
            pending = true;
            pendingPlain = true;
        } else if (c == '>' && pending) {
            // An empty container is a level too; an empty root takes in
            // what follows it.
            if (!pendingPlain || text[i - 1] != '/' || depth == 0) {
                open();
            } else {
                pending = false;
                deepest = std::max(deepest, depth + 1);
            }
        }
        if (hold > 0) {
            --hold;
            continue;
        }
        switch (skip) {
            case Skip::none:
                if (c != '<') break;
                if (startsWith(text, i, "<!--")) {
                    skip = Skip::comment;
                    hold = 3;
                } else if (startsWith(text, i, "<![CDATA[")) {
                    skip = Skip::cdata;
                    hold = 8;
                } else if (startsWith(text, i, "<?")) {
                    skip = Skip::instruction;
                    hold = 1;
                } else if (startsWith(text, i, "<!")) {
                    skip = Skip::declaration;
                    hold = 1;
                } else {
                    if (startsWith(text, i, "</") && containerNameAt(text, i + 2)) {
                        open();
                        depth = std::max(depth - 1, 0);
                    }
                    skip = Skip::tag;
                }
                break;
            case Skip::tag:
            case Skip::declaration:
                if (quote) {
                    if (c == quote) quote = 0;
                } else if (c == '"' || c == '\'') {
                    quote = c;
                } else if (c == '[' && skip == Skip::declaration) {
                    skip = Skip::subset;
                } else if (c == '>') {
                    skip = Skip::none;
                }
                break;
            case Skip::comment:
            case Skip::cdata:
            case Skip::instruction:
            case Skip::subset: {
                const std::string_view end = skip == Skip::comment ? "-->"
                                             : skip == Skip::cdata ? "]]>"
                                             : skip == Skip::instruction ? "?>"
                                                                         : "]>";
                if (startsWith(text, i, end)) {
                    skip = Skip::none;
                    hold = end.size() - 1;
                }
                break;
            }
        }
    }
    open();
    return deepest;
}

}  // namespace

std::optional<PlistRefusal> PlistLimits::check(std::string_view bytes) const {
    if (bytes.size() > maxBytes) return PlistRefusal::tooLarge;
    if (startsWith(bytes, 0, kBinaryMagic)) return BinaryMeasure(bytes, *this).run();
    // An XML tree is no larger than its text.
    if (xmlDepth(bytes) > maxDepth) return PlistRefusal::tooDeep;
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
