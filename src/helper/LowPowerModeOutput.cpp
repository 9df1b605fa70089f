/*
 * Parses the power-management tool's text line by line. lowPowerValue splits each line into
 * whitespace-separated words and accepts only a two-word line naming the key with 1 or 0.
 * lowPowerSettings remembers the latest trimmed line ending in ':' as the current section and runs
 * each other line through lowPowerValue, filing a hit under battery or adapter.
 */
#include "helper/LowPowerModeOutput.h"

#include <cctype>
#include <sstream>
#include <vector>

namespace kelvara::helper {

namespace {

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::string line;
    std::istringstream in(text);
    while (std::getline(in, line, '\n')) out.push_back(line);
    return out;
}

std::vector<std::string> words(const std::string& line) {
    std::vector<std::string> out;
    std::string word;
    for (char c : line) {
        // The cast keeps bytes above 127 valid for isspace; such bytes stay inside words.
        if (std::isspace(static_cast<unsigned char>(c))) {
            if (!word.empty()) out.push_back(std::move(word));
            word.clear();
        } else {
            word += c;
        }
    }
    if (!word.empty()) out.push_back(std::move(word));
    return out;
}

std::string trimBlanksAndTabs(const std::string& s) {
    auto first = s.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    auto last = s.find_last_not_of(" \t");
    return s.substr(first, last - first + 1);
}

}  // namespace

std::optional<bool> lowPowerValue(const std::string& text) {
    for (const auto& line : lines(text)) {
        auto pieces = words(line);
        // "lowpowermode 1 2" has three words and is skipped. "lowpowermode yes" passes this check
        // but matches neither value, so the search goes on.
        if (pieces.size() != 2 || pieces[0] != "lowpowermode") continue;
        if (pieces[1] == "1") return true;
        if (pieces[1] == "0") return false;
    }
    return std::nullopt;
}

LowPowerSettings lowPowerSettings(const std::string& text) {
    LowPowerSettings settings;
    std::string section;
    for (const auto& raw : lines(text)) {
        auto line = trimBlanksAndTabs(raw);
        // Any other header, such as one for another section, sends its values nowhere. Lines
        // before the first header have an empty section and are dropped too.
        if (!line.empty() && line.back() == ':') {
            section = line;
            continue;
        }
        auto value = lowPowerValue(line);
        if (!value) continue;
        if (section == "Battery Power:") settings.battery = value;
        if (section == "AC Power:") settings.adapter = value;
    }
    return settings;
}

}  // namespace kelvara::helper
