#include "base/LoggedText.h"

namespace kelvara {

namespace {

bool isContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// A UTF-8 character is at most four bytes; longer runs of continuation
// bytes are malformed and count once per four bytes.
constexpr std::size_t kMaxCharacterBytes = 4;

}  // namespace

std::string loggedText(std::string_view text, std::size_t limit) {
    std::size_t characters = 0;
    std::size_t run = kMaxCharacterBytes;  // the first byte starts one, whatever it is
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        const bool starts = !isContinuation(byte) || run == kMaxCharacterBytes;
        if (starts) {
            if (characters == limit) {
                return std::string(text.substr(0, i)) + "…[cut, " + std::to_string(text.size()) + " bytes]";
            }
            ++characters;
            run = 0;
        }
        ++run;
    }
    return std::string(text);
}

}  // namespace kelvara
