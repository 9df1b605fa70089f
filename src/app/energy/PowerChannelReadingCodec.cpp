/*
 * Turns a classified channel reading into ordered JSON and back. Encoding writes every field in a
 * fixed key order and leaves out "watts" when it is absent. Decoding first checks each key's type
 * and that the category and state texts name a case. Only then does it fill in the reading, so a
 * failed decode returns nothing rather than a partly filled reading.
 */
#include "app/energy/PowerChannelReadingCodec.h"

namespace kelvara::app {

namespace {

// Tries each case from 0 to Count - 1 and returns the first whose raw text equals the input
// exactly; the comparison is case-sensitive.
template <class E, int Count>
std::optional<E> parseRaw(const std::string& text) {
    for (int i = 0; i < Count; ++i) {
        if (text == rawValue(static_cast<E>(i))) return static_cast<E>(i);
    }
    return std::nullopt;
}

// Each count is its last case plus one, which assumes the cases number from 0 with unknown and
// invalid declared last. A case declared after either of them would never decode.
constexpr int kCategoryCount = static_cast<int>(PowerChannelCategory::unknown) + 1;
constexpr int kStateCount = static_cast<int>(PowerChannelState::invalid) + 1;

}  // namespace

nlohmann::ordered_json encodePowerChannelReading(const PowerChannelReading& r) {
    nlohmann::ordered_json json;
    json["id"] = r.id;
    json["name"] = r.name;
    json["category"] = rawValue(r.category);
    if (r.watts) json["watts"] = *r.watts;
    json["state"] = rawValue(r.state);
    json["included"] = r.included;
    json["selectionNote"] = r.selectionNote;
    json["unit"] = r.unit;
    json["normalized"] = r.normalized;
    json["die"] = r.die;
    return json;
}

std::optional<PowerChannelReading> decodePowerChannelReading(const nlohmann::json& json) {
    if (!json.is_object()) return std::nullopt;
    auto text = [&](const char* key) -> std::optional<std::string> {
        auto it = json.find(key);
        if (it == json.end() || !it->is_string()) return std::nullopt;
        return it->get<std::string>();
    };
    PowerChannelReading r;
    auto id = text("id"), name = text("name"), category = text("category"), state = text("state"),
         note = text("selectionNote"), unit = text("unit"), normalized = text("normalized"), die = text("die");
    if (!id || !name || !category || !state || !note || !unit || !normalized || !die) return std::nullopt;
    auto categoryCase = parseRaw<PowerChannelCategory, kCategoryCount>(*category);
    auto stateCase = parseRaw<PowerChannelState, kStateCount>(*state);
    auto included = json.find("included");
    if (!categoryCase || !stateCase || included == json.end() || !included->is_boolean()) return std::nullopt;
    // "watts" may be missing. When it is present, any non-number, null included, rejects the whole
    // object.
    if (auto watts = json.find("watts"); watts != json.end()) {
        if (!watts->is_number()) return std::nullopt;
        r.watts = watts->get<double>();
    }
    r.id = *id;
    r.name = *name;
    r.category = *categoryCase;
    r.state = *stateCase;
    r.included = included->get<bool>();
    r.selectionNote = *note;
    r.unit = *unit;
    r.normalized = *normalized;
    r.die = *die;
    return r;
}

}  // namespace kelvara::app
