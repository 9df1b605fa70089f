/*
 * Stores SMCSavedValues as one JSON object with a uint8 map, a uint16 map and a written array.
 * load decodes strictly: a wrong shape, a key that is not four characters, or a number too large
 * for its map rejects the whole record, which is then moved aside and treated as empty. save
 * rebuilds the object from the values and passes it to AtomicFile::write, and remove deletes the
 * file.
 */
#include "helper/SMCSavedValuesFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <limits>
#include <optional>
#include <sstream>

#include <nlohmann/json.hpp>

#include "base/AtomicFile.h"
#include "base/Log.h"

namespace kelvara::helper {

namespace {

constexpr const char* kSavedValuesComponent = "SMCController";

using nlohmann::json;

// Only the length is checked, so any four-character name is accepted, including one with a space.
bool isKey(const std::string& key) { return key.size() == 4; }

template <class T>
bool readValues(const json& j, std::map<std::string, T>& out) {
    if (!j.is_object()) return false;
    for (auto it = j.begin(); it != j.end(); ++it) {
        const json& value = it.value();
        if (!isKey(it.key()) || !value.is_number_unsigned()) return false;
        auto number = value.get<std::uint64_t>();
        // Checked before the cast, so 300 in the uint8 map fails the record instead of wrapping to
        // 44.
        if (number > std::numeric_limits<T>::max()) return false;
        out[it.key()] = static_cast<T>(number);
    }
    return true;
}

std::optional<SMCSavedValues> decode(const std::string& text) {
    // Parsed with exceptions off, so bad text yields a discarded value that fails is_object
    // instead of throwing. All three members must be present, even when empty.
    json j = json::parse(text, nullptr, false);
    if (!j.is_object() || !j.contains("uint8") || !j.contains("uint16") || !j.contains("written")) return std::nullopt;
    SMCSavedValues values;
    if (!readValues(j["uint8"], values.uint8) || !readValues(j["uint16"], values.uint16)) return std::nullopt;
    if (!j["written"].is_array()) return std::nullopt;
    for (const auto& key : j["written"]) {
        if (!key.is_string() || !isKey(key.get<std::string>())) return std::nullopt;
        values.written.insert(key.get<std::string>());
    }
    return values;
}

}  // namespace

SMCSavedValues SMCSavedValuesFile::load() const {
    std::error_code ec;
    // A missing file means nothing has been changed yet. An error while checking for the file is
    // also read as missing.
    if (!std::filesystem::exists(file_, ec)) return {};
    std::ifstream in(file_, std::ios::binary);
    if (!in) {
        Log::writef(kSavedValuesComponent, "无法读取 SMC 原值记录 %s", file_.c_str());
        return {};
    }
    std::ostringstream text;
    text << in.rdbuf();
    if (auto values = decode(text.str())) return *values;

    // Kept for a look later; the helper goes on as if it had changed nothing.
    auto aside = AtomicFile::moveAside(file_, ".damaged", ec);
    if (!aside) {
        Log::writef(kSavedValuesComponent, "SMC 原值记录已损坏且无法移开（%s），按空记录处理", ec.message().c_str());
    } else {
        Log::writef(kSavedValuesComponent, "SMC 原值记录已损坏，已另存为 %s，按空记录处理", aside->c_str());
    }
    return {};
}

bool SMCSavedValuesFile::save(const SMCSavedValues& values) const {
    json j{{"uint8", values.uint8}, {"uint16", values.uint16}, {"written", values.written}};
    const std::string text = j.dump() + "\n";
    if (auto error = AtomicFile::write(file_, text)) {
        Log::writef(kSavedValuesComponent, "无法写入 SMC 原值记录 %s：%s", file_.c_str(), error->c_str());
        return false;
    }
    return true;
}

// std::filesystem::remove reports no error for a file that is already gone, so this returns true
// in that case too.
bool SMCSavedValuesFile::remove() const {
    std::error_code ec;
    std::filesystem::remove(file_, ec);
    return !ec;
}

}  // namespace kelvara::helper
