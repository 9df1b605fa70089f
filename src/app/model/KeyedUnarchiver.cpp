/*
 * Opens a keyed archive, a plist dictionary with "$objects" and "$top", and decodes a root array
 * of one class. rootArrayObjects first walks the whole graph reachable from the root with
 * GraphCheck. The walk accepts only plain values, NSArray or NSMutableArray objects and objects of
 * the requested class, and refuses cycles, out-of-range UIDs and depth beyond kMaxDepth. Only then
 * does it wrap the root's elements as KeyedArchiveCoder. The coders point into the plist that the
 * unarchiver's destructor frees.
 */
#include "app/model/KeyedUnarchiver.h"

#include <cstdlib>

#include <plist/plist.h>

#include "base/PlistText.h"

namespace kelvara::app {

using platform::PropertyValue;

namespace {

const char* kArrayClasses[] = {"NSArray", "NSMutableArray"};

// A UID node, or the XML spelling of one (a dictionary holding only
// "CF$UID").
std::optional<std::uint64_t> uidOf(plist_t node) {
    if (!node) return std::nullopt;
    std::uint64_t v = 0;
    if (plist_get_node_type(node) == PLIST_UID) {
        plist_get_uid_val(node, &v);
        return v;
    }
    // The XML form must hold exactly one entry, an unsigned "CF$UID".
    if (plist_get_node_type(node) != PLIST_DICT || plist_dict_get_size(node) != 1) return std::nullopt;
    plist_t inner = plist_dict_get_item(node, "CF$UID");
    if (!inner || plist_get_node_type(inner) != PLIST_UINT) return std::nullopt;
    plist_get_uint_val(inner, &v);
    return v;
}

// A string that is not plist text is no plain value: the graph that holds
// it is refused.
bool isPlain(plist_t node) {
    switch (plist_get_node_type(node)) {
        case PLIST_BOOLEAN:
        case PLIST_UINT:
        case PLIST_REAL:
        case PLIST_DATE:
        case PLIST_DATA: return true;
        // A string counts as plain only when plistString can convert it.
        case PLIST_STRING: return plistString(node).has_value();
        default: return false;
    }
}

std::optional<PropertyValue> plainValue(plist_t node) {
    switch (plist_get_node_type(node)) {
        case PLIST_BOOLEAN: {
            std::uint8_t b = 0;
            plist_get_bool_val(node, &b);
            return PropertyValue::boolean(b != 0);
        }
        case PLIST_UINT: {
            std::uint64_t u = 0;
            plist_get_uint_val(node, &u);
            return PropertyValue::integer(static_cast<std::int64_t>(u));
        }
        case PLIST_REAL: {
            double d = 0;
            plist_get_real_val(node, &d);
            return PropertyValue::real(d);
        }
        case PLIST_STRING: {
            auto text = plistString(node);
            if (!text) return std::nullopt;
            return PropertyValue::string(std::move(*text));
        }
        case PLIST_DATA: {
            char* bytes = nullptr;
            std::uint64_t length = 0;
            plist_get_data_val(node, &bytes, &length);
            // The data is copied before the libplist buffer is freed.
            platform::PropertyData data(reinterpret_cast<std::uint8_t*>(bytes),
                                        reinterpret_cast<std::uint8_t*>(bytes) + length);
            std::free(bytes);
            return PropertyValue::data(std::move(data));
        }
        default: return std::nullopt;
    }
}

// Walks the graph from one object, depth first, refusing what the archive
// may not hold. `done` spares shared objects a second walk, so a graph of
// many references to one object costs no more than the object once.
class GraphCheck {
public:
    GraphCheck(const std::vector<plist_t>& objects, std::string className)
        : objects_(objects), className_(std::move(className)), state_(objects.size(), State::unseen) {}

    bool object(std::uint64_t uid, int depth) {
        // Depth is 0 at the root and grows by one per reference followed.
        if (uid >= state_.size() || depth > KeyedUnarchiver::kMaxDepth) return false;
        if (state_[uid] == State::done) return true;
        // Reaching an object still on the current path means a cycle, so A→B→A fails when B refers
        // back to A.
        if (state_[uid] == State::onPath) return false;
        state_[uid] = State::onPath;
        const bool ok = contents(objects_[uid], depth);
        // Marking a failed object done is harmless, because any false ends the whole check at
        // once.
        state_[uid] = State::done;
        return ok;
    }

    // The class name of an archived object (a dictionary with "$class").
    std::optional<std::string> classNameOf(plist_t node) const {
        if (plist_get_node_type(node) != PLIST_DICT) return std::nullopt;
        auto uid = uidOf(plist_dict_get_item(node, "$class"));
        if (!uid || *uid >= state_.size()) return std::nullopt;
        plist_t cls = objects_[*uid];
        if (plist_get_node_type(cls) != PLIST_DICT) return std::nullopt;
        // The class reference must lead to a dictionary whose "$classname" is plist text.
        return plistString(plist_dict_get_item(cls, "$classname"));
    }

    static bool isArrayClass(const std::string& name) {
        for (const char* c : kArrayClasses) {
            if (name == c) return true;
        }
        return false;
    }

private:
    enum class State { unseen, onPath, done };

    bool contents(plist_t node, int depth) {
        // Plain values need no class.
        if (isPlain(node)) return true;
        auto name = classNameOf(node);
        if (!name) return false;
        if (isArrayClass(*name)) {
            plist_t items = plist_dict_get_item(node, "NS.objects");
            // An array needs an "NS.objects" array, and every item in it must be a UID to a valid
            // object.
            if (!items || plist_get_node_type(items) != PLIST_ARRAY) return false;
            for (plist_t item : plistItems(items)) {
                auto uid = uidOf(item);
                if (!uid || !object(*uid, depth + 1)) return false;
            }
            return true;
        }
        // Any class other than the arrays and the requested one refuses the graph.
        if (*name != className_) return false;
        for (const auto& [keyNode, value] : plistEntries(node)) {
            auto key = plistKey(keyNode);
            if (!key) return false;
            // "$class" points at the class dictionary, which is neither plain nor of the requested
            // class, so it is skipped. Inline plain values pass, and every other value must be a
            // reference that is walked in turn.
            if (*key == "$class" || isPlain(value)) continue;
            auto uid = uidOf(value);
            if (!uid || !object(*uid, depth + 1)) return false;
        }
        return true;
    }

    const std::vector<plist_t>& objects_;
    std::string className_;
    std::vector<State> state_;
};

}  // namespace

std::unique_ptr<KeyedUnarchiver> KeyedUnarchiver::open(const std::vector<std::uint8_t>& data) {
    plist_t root = kLimits.parse(std::string_view(reinterpret_cast<const char*>(data.data()), data.size()));
    if (!root) return nullptr;
    // The archive owns the root before the type checks, so every early return frees it through the
    // destructor.
    std::unique_ptr<KeyedUnarchiver> archive(new KeyedUnarchiver(root));
    if (plist_get_node_type(root) != PLIST_DICT) return nullptr;
    plist_t objects = plist_dict_get_item(root, "$objects");
    archive->top_ = plist_dict_get_item(root, "$top");
    if (!objects || plist_get_node_type(objects) != PLIST_ARRAY || !archive->top_ ||
        plist_get_node_type(archive->top_) != PLIST_DICT) {
        return nullptr;
    }
    // The object list is taken once, and UIDs index into it.
    archive->objects_ = plistItems(objects);
    return archive;
}

KeyedUnarchiver::KeyedUnarchiver(void* plist) : plist_(plist) {}

KeyedUnarchiver::~KeyedUnarchiver() { plist_free(plist_); }

void* KeyedUnarchiver::resolve(void* reference) const {
    auto uid = uidOf(reference);
    if (!uid || *uid >= objects_.size()) return nullptr;
    return objects_[*uid];
}

std::optional<std::vector<KeyedArchiveCoder>> KeyedUnarchiver::rootArrayObjects(const std::string& className) const {
    // The root must be a UID reference under "$top".
    auto rootUid = uidOf(plist_dict_get_item(top_, "root"));
    GraphCheck check(objects_, className);
    // The whole graph is checked before any element is touched.
    if (!rootUid || !check.object(*rootUid, 0)) return std::nullopt;
    plist_t root = resolve(plist_dict_get_item(top_, "root"));
    auto rootClass = check.classNameOf(root);
    if (!rootClass || !GraphCheck::isArrayClass(*rootClass)) return std::nullopt;
    // NS.objects exists here, because GraphCheck already required it for an array class.
    plist_t items = plist_dict_get_item(root, "NS.objects");
    std::vector<KeyedArchiveCoder> out;
    for (plist_t item : plistItems(items)) {
        plist_t element = resolve(item);
        // Each element must be of the requested class, so a plain value or a nested array in the
        // root array refuses everything.
        if (check.classNameOf(element) != className) return std::nullopt;
        out.push_back(KeyedArchiveCoder(*this, element));
    }
    return out;
}

std::optional<PropertyValue> KeyedArchiveCoder::decodeObject(const std::string& key) const {
    plist_t target = archive_.resolve(plist_dict_get_item(static_cast<plist_t>(object_), key.c_str()));
    // Index 0 is the archive's null ("$null").
    if (!target || target == archive_.objects_.front() || !isPlain(target)) return std::nullopt;
    return plainValue(target);
}

std::int64_t KeyedArchiveCoder::decodeInteger(const std::string& key) const {
    plist_t node = plist_dict_get_item(static_cast<plist_t>(object_), key.c_str());
    // Only an inline unsigned integer is read. A missing key or any other type gives 0.
    if (!node || plist_get_node_type(node) != PLIST_UINT) return 0;
    std::uint64_t u = 0;
    plist_get_uint_val(node, &u);
    return static_cast<std::int64_t>(u);
}

bool KeyedArchiveCoder::decodeBool(const std::string& key) const {
    plist_t node = plist_dict_get_item(static_cast<plist_t>(object_), key.c_str());
    // Only an inline boolean is read. A missing key or any other type gives false.
    if (!node || plist_get_node_type(node) != PLIST_BOOLEAN) return false;
    std::uint8_t b = 0;
    plist_get_bool_val(node, &b);
    return b != 0;
}

}  // namespace kelvara::app
