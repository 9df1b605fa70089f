/*
 * Classifies IOReport energy channels and picks which ones to add up. Each name is upper-cased,
 * split into an optional die prefix and a normalized name, and mapped to a category, while the
 * delta status becomes a channel state. Readings are then grouped by die, and on each die only
 * root channels are marked included, so sub-domains and overlapping candidates are not counted
 * twice. watts sums the included, fresh readings of the requested categories.
 */
#include "app/energy/PowerChannelClassifier.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <initializer_list>
#include <map>
#include <optional>
#include <string_view>
#include <unordered_map>

namespace kelvara::app {

namespace {

constexpr const char* kDefaultNote = "仅分类，测量范围尚未确认";
constexpr const char* kRootNote = "采用根通道，系统能量模型差分";
constexpr const char* kOverlapNote = "子项或重叠候选，不重复累加";
constexpr const char* kDisplayNote = "主机显示控制器，不是某块屏幕的独立功率";
constexpr const char* kPeripheralNote = "主机控制器域，非外设电表";
constexpr const char* kPeripheralOverlapNote = "可能与PCIe根通道重叠，不重复累加";

std::string upper(std::string_view text) {
    std::string out(text);
    // Upper-cases each byte separately; the unsigned cast keeps bytes above 127 valid input for
    // toupper.
    for (auto& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

bool startsWithAny(std::string_view text, std::initializer_list<std::string_view> prefixes) {
    return std::any_of(prefixes.begin(), prefixes.end(), [&](auto p) { return text.starts_with(p); });
}

bool isSeparator(char c) { return c == ' ' || c == '_' || c == ':' || c == '-'; }

// Length of a die prefix "DIE<digits><separators>" or "D<digits><separators>"
// at the start of an upper-cased name; 0 when there is none.
std::size_t diePrefixLength(std::string_view name) {
    // "DIE" is tried before "D": "DIE0_CPU" yields 5 and "D1:GPU" yields 3, while "DISP" (no
    // digits) and "DIE2CPU" (no separator) yield 0.
    for (std::string_view lead : {std::string_view("DIE"), std::string_view("D")}) {
        if (!name.starts_with(lead)) continue;
        std::size_t i = lead.size();
        const std::size_t digitsStart = i;
        while (i < name.size() && std::isdigit(static_cast<unsigned char>(name[i]))) ++i;
        if (i == digitsStart) continue;
        const std::size_t separatorsStart = i;
        while (i < name.size() && isSeparator(name[i])) ++i;
        if (i == separatorsStart) continue;
        return i;
    }
    return 0;
}

std::string trimDie(std::string_view text) {
    auto trimmed = [](char c) { return std::isspace(static_cast<unsigned char>(c)) || c == '_' || c == ':' || c == '-'; };
    while (!text.empty() && trimmed(text.front())) text.remove_prefix(1);
    while (!text.empty() && trimmed(text.back())) text.remove_suffix(1);
    return std::string(text);
}

PowerChannelCategory categoryOfNormalized(std::string_view name) {
    using C = PowerChannelCategory;
    // The first matching test wins. Most tests match by prefix, so "GPU ENERGY" and "GPU0" are
    // both GPU, while the four media names must match exactly. An unmatched name is unknown, and
    // nothing below ever includes it.
    if (startsWithAny(name, {"CPU", "ECPU", "PCPU", "ECPM", "PCPM", "EACC", "PACC"})) return C::cpu;
    if (name.starts_with("GPU")) return C::gpu;
    if (name.starts_with("ANE")) return C::ane;
    if (startsWithAny(name, {"DRAM", "AMCC", "DCS"})) return C::memory;
    if (name.starts_with("DISP")) return C::display;
    if (startsWithAny(name, {"PCIE PORT", "APCIEC"})) return C::peripheral;
    if (name == "ISP" || name == "AVE" || name == "VDEC" || name == "MSR") return C::media;
    if (name.starts_with("SOC_")) return C::system;
    if (startsWithAny(name, {"WIFI", "WLAN", "BLUETOOTH"})) return C::network;
    if (startsWithAny(name, {"AUDIO", "SPEAKER"})) return C::audio;
    if (startsWithAny(name, {"ANS", "NAND", "SSD"})) return C::storage;
    return C::unknown;
}

PowerChannelState stateOf(const PowerChannelEvidence& evidence) {
    const auto& s = evidence.deltaState;
    // Example: an advancing counter reporting 4.5 W is fresh, while one reporting 0 W, a
    // non-finite value or more than kMaxPlausibleWatts is invalid; an unrecognized status is
    // invalid too.
    if (s == "advancedUnvalidated") {
        const auto& w = evidence.watts;
        const bool plausible = w && std::isfinite(*w) && *w > 0 && *w <= PowerChannelClassifier::kMaxPlausibleWatts;
        return plausible ? PowerChannelState::fresh : PowerChannelState::invalid;
    }
    if (s == "noChangeUnvalidated") return PowerChannelState::noChange;
    if (s == "counterReset" || s == "clockOrGapReset") return PowerChannelState::reset;
    if (s == "unsupportedFormat" || s == "unknownUnit") return PowerChannelState::unsupported;
    if (s == "baseline") return PowerChannelState::baseline;
    return PowerChannelState::invalid;
}

// Marks the root channels of one category on one die: the first preferred
// name present, or else every fallback name.
void select(std::vector<PowerChannelReading*>& die, PowerChannelCategory category,
            std::initializer_list<std::string_view> preferred, std::initializer_list<std::string_view> fallback) {
    std::vector<PowerChannelReading*> candidates;
    for (auto* r : die) {
        if (r->category == category) candidates.push_back(r);
    }
    std::vector<std::string_view> chosen;
    // Preferred names are tried in order and only the first one present is chosen: a die with both
    // "GPU ENERGY" and "GPU" includes only "GPU ENERGY".
    for (auto name : preferred) {
        if (std::any_of(candidates.begin(), candidates.end(), [&](auto* r) { return r->normalized == name; })) {
            chosen.push_back(name);
            break;
        }
    }
    // With no preferred name present the fallback list is used as it stands; for GPU, memory and
    // ANE it is empty, so every candidate of that category is then left out.
    if (chosen.empty()) chosen.assign(fallback.begin(), fallback.end());
    for (auto* r : candidates) {
        r->included = std::find(chosen.begin(), chosen.end(), r->normalized) != chosen.end();
        r->selectionNote = r->included ? kRootNote : kOverlapNote;
    }
}

}  // namespace

// Example: "die1_cpu energy" becomes "DIE1_CPU ENERGY" with a prefix length of 5, giving die
// "DIE1" and name "CPU ENERGY"; a name with no prefix has an empty die.
std::pair<std::string, std::string> PowerChannelClassifier::split(const std::string& name) {
    std::string upperName = upper(name);
    const std::size_t length = diePrefixLength(upperName);
    if (length == 0) return {std::string(), std::move(upperName)};
    return {trimDie(std::string_view(upperName).substr(0, length)), upperName.substr(length)};
}

PowerChannelCategory PowerChannelClassifier::category(const std::string& name) {
    return categoryOfNormalized(split(name).second);
}

std::vector<PowerChannelReading> PowerChannelClassifier::classify(const std::vector<PowerChannelEvidence>& evidence) {
    std::unordered_map<std::string, int> counts;
    // Identities are counted first, so every copy of a repeated id, not only the later ones, is
    // marked invalid and given a unique id carrying its index.
    for (const auto& e : evidence) ++counts[e.id];

    std::vector<PowerChannelReading> readings;
    readings.reserve(evidence.size());
    for (std::size_t i = 0; i < evidence.size(); ++i) {
        const auto& e = evidence[i];
        PowerChannelReading r;
        r.name = e.name;
        r.unit = e.unit;
        auto [die, normalized] = split(e.name);
        r.die = std::move(die);
        r.normalized = std::move(normalized);
        r.category = categoryOfNormalized(r.normalized);
        if (counts[e.id] == 1) {
            r.id = e.id;
            r.state = stateOf(e);
            // Only fresh channels carry watts; every other state leaves them empty.
            if (r.state == PowerChannelState::fresh) r.watts = e.watts;
        } else {
            r.id = e.id + "|duplicate" + std::to_string(i);
            r.state = PowerChannelState::invalid;
        }
        r.included = false;
        r.selectionNote = kDefaultNote;
        readings.push_back(std::move(r));
    }

    std::map<std::string, std::vector<PowerChannelReading*>> dies;
    // Readings with no die prefix share the empty die. The pointers stay valid because readings is
    // no longer resized, and the sort comes only after their last use.
    for (auto& r : readings) dies[r.die].push_back(&r);
    using C = PowerChannelCategory;
    for (auto& [dieName, die] : dies) {
        // Example: a die with "CPU ENERGY", "ECPU" and "PCPU" includes only "CPU ENERGY"; without
        // it, both "ECPU" and "PCPU" are included, while a name such as "ECPU0" stays out.
        select(die, C::cpu, {"CPU ENERGY"}, {"ECPU", "PCPU"});
        select(die, C::gpu, {"GPU ENERGY", "GPU"}, {});
        select(die, C::memory, {"DRAM ENERGY", "DRAM"}, {});
        select(die, C::ane, {"ANE ENERGY", "ANE"}, {});
        for (auto* r : die) {
            // Among display channels only the exact names "DISP" and "DISPEXT" are included; the
            // others keep the default note and stay out.
            if (r->category == C::display && (r->normalized == "DISP" || r->normalized == "DISPEXT")) {
                r->included = true;
                r->selectionNote = kDisplayNote;
            }
        }
        const bool hasPort =
            std::any_of(die.begin(), die.end(), [](auto* r) { return r->normalized.starts_with("PCIE PORT"); });
        for (auto* r : die) {
            if (r->category != C::peripheral) continue;
            // When the die has any "PCIE PORT" channel, only those ports count and APCIEC channels
            // are marked as overlaps; without ports, every peripheral channel on the die is
            // included.
            r->included = r->normalized.starts_with("PCIE PORT") || !hasPort;
            r->selectionNote = r->included ? kPeripheralNote : kPeripheralOverlapNote;
        }
    }

    // The final order is by id alone, whatever die each reading came from.
    std::stable_sort(readings.begin(), readings.end(), [](const auto& a, const auto& b) { return a.id < b.id; });
    return readings;
}

double PowerChannelClassifier::watts(const std::vector<PowerChannelReading>& readings,
                                     const std::set<PowerChannelCategory>& categories) {
    double sum = 0;
    for (const auto& r : readings) {
        // Channels that are excluded, not fresh, or outside the requested categories add nothing;
        // with no match the result is 0.
        if (r.included && r.state == PowerChannelState::fresh && r.watts && categories.count(r.category)) sum += *r.watts;
    }
    return sum;
}

}  // namespace kelvara::app
