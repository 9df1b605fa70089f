// The readers of outside property lists on a file at each one's own size
// limit, shaped to be slowest: one flat array, one flat dictionary, and
// arrays shared from level to level. Each must read in a small fraction of a
// second: a walk by index over a libplist array takes the square of its
// length.
#include <benchmark/benchmark.h>

#include <plist/plist.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <unistd.h>

#include "app/model/KeyedUnarchiver.h"
#include "app/model/PowerdChargePolicy.h"
#include "base/Log.h"
#include "platform/sim/PlistUserDefaults.h"
#include "support/PlistBytes.h"

namespace {

using namespace kelvara;
using platform::sim::PlistUserDefaults;

std::string binary(plist_t root) {
    char* bytes = nullptr;
    std::uint32_t length = 0;
    plist_to_bin(root, &bytes, &length);
    std::string out(bytes, length);
    plist_to_bin_free(bytes);
    plist_free(root);
    return out;
}

// The file of the largest count that the limits still accept.
std::string largestAccepted(const PlistLimits& limits, const std::function<std::string(int)>& file) {
    int low = 1;
    int high = static_cast<int>(limits.maxBytes);
    while (low < high) {
        const int mid = low + (high - low + 1) / 2;
        if (limits.check(file(mid))) {
            high = mid - 1;
        } else {
            low = mid;
        }
    }
    return file(low);
}

std::string flatArray(int count) {
    plist_t items = plist_new_array();
    for (int i = 0; i < count; ++i) plist_array_append_item(items, plist_new_bool(1));
    plist_t root = plist_new_dict();
    plist_dict_set_item(root, "unknown", items);
    return binary(root);
}

std::string flatDictionary(int count) {
    plist_t root = plist_new_dict();
    for (int i = 0; i < count; ++i) plist_dict_set_item(root, std::to_string(i).c_str(), plist_new_bool(1));
    return binary(root);
}

std::string flatXmlArray(int count) {
    std::string body = "<key>unknown</key><array>";
    for (int i = 0; i < count; ++i) body += "<true/>";
    return test_support::xmlPlist(body + "</array>");
}

// Under "unknown", `levels` arrays, each holding the next twice.
std::string sharedArrays(int levels) {
    std::vector<std::string> objects{"\xD1" + test_support::plistRef(1) + test_support::plistRef(2), "\x57" "unknown"};
    for (int level = 0; level < levels; ++level) {
        const auto next = test_support::plistRef(static_cast<std::uint64_t>(level) + 3);
        objects.push_back(level + 1 < levels ? "\xA2" + next + next : std::string("\xA0"));
    }
    return test_support::binaryPlistOf(objects);
}

void readPreferences(benchmark::State& state, const std::string& file) {
    const auto path =
        std::filesystem::temp_directory_path() / ("kelvara-bench-prefs-" + std::to_string(::getpid()) + ".plist");
    std::ofstream(path, std::ios::binary) << file;
    for (auto _ : state) {
        PlistUserDefaults defaults("com.example.bench", path);
        benchmark::DoNotOptimize(defaults.dictionaryRepresentation().size());
    }
    state.counters["bytes"] = static_cast<double>(file.size());
    std::filesystem::remove(path);
}

void BM_PreferencesFlatArray(benchmark::State& state) {
    readPreferences(state, largestAccepted(PlistUserDefaults::kLimits, flatArray));
}
void BM_PreferencesFlatXmlArray(benchmark::State& state) {
    readPreferences(state, largestAccepted(PlistUserDefaults::kLimits, flatXmlArray));
}
void BM_PreferencesFlatDictionary(benchmark::State& state) {
    readPreferences(state, largestAccepted(PlistUserDefaults::kLimits, flatDictionary));
}
void BM_PreferencesSharedArrays(benchmark::State& state) {
    // Fifteen levels under the root dictionary: the deepest it reads.
    const std::string file = sharedArrays(PlistUserDefaults::kLimits.maxDepth - 1);
    if (PlistUserDefaults::kLimits.check(file)) state.SkipWithError("refused");
    readPreferences(state, file);
}

// Files within the limits that could not be written back within them, and
// where each entry is dropped with a log line: the start must not encode
// the domain once for each.
void BM_PreferencesGrowingXml(benchmark::State& state) {
    Log::setStderrEnabled(false);
    readPreferences(state, test_support::xmlGrowingWhenWritten());
}
void BM_PreferencesAsciiHoldingUtf8(benchmark::State& state) {
    Log::setStderrEnabled(false);
    readPreferences(state, test_support::binaryAsciiHoldingUtf8());
}

// An archive of a root array of policies: `elements` references to one
// policy, or one policy holding `fields` entries.
std::string policyArchive(int elements, int fields) {
    plist_t objects = plist_new_array();
    plist_array_append_item(objects, plist_new_string("$null"));
    plist_t root = plist_new_dict();
    plist_t items = plist_new_array();
    for (int i = 0; i < elements; ++i) plist_array_append_item(items, plist_new_uid(3));
    plist_dict_set_item(root, "NS.objects", items);
    plist_dict_set_item(root, "$class", plist_new_uid(2));
    plist_array_append_item(objects, root);
    plist_t arrayClass = plist_new_dict();
    plist_dict_set_item(arrayClass, "$classname", plist_new_string("NSArray"));
    plist_array_append_item(objects, arrayClass);
    plist_t policy = plist_new_dict();
    plist_dict_set_item(policy, "$class", plist_new_uid(4));
    plist_dict_set_item(policy, "soclimit", plist_new_uint(80));
    for (int i = 0; i < fields; ++i) plist_dict_set_item(policy, ("f" + std::to_string(i)).c_str(), plist_new_bool(1));
    plist_array_append_item(objects, policy);
    plist_t policyClass = plist_new_dict();
    plist_dict_set_item(policyClass, "$classname", plist_new_string(app::PowerdChargePolicy::archivedClassName));
    plist_array_append_item(objects, policyClass);
    plist_t top = plist_new_dict();
    plist_dict_set_item(top, "root", plist_new_uid(1));
    plist_t archive = plist_new_dict();
    plist_dict_set_item(archive, "$objects", objects);
    plist_dict_set_item(archive, "$top", top);
    return binary(archive);
}

void readArchive(benchmark::State& state, const std::string& file) {
    const std::vector<std::uint8_t> data(file.begin(), file.end());
    std::size_t decoded = 0;
    for (auto _ : state) {
        auto archive = app::KeyedUnarchiver::open(data);
        auto policies = archive ? archive->decodeRootArray<app::PowerdChargePolicy>(
                                      app::PowerdChargePolicy::archivedClassName)
                                : std::nullopt;
        decoded = policies ? policies->size() : 0;
        benchmark::DoNotOptimize(decoded);
    }
    if (decoded == 0) state.SkipWithError("nothing decoded");
    state.counters["bytes"] = static_cast<double>(file.size());
    state.counters["policies"] = static_cast<double>(decoded);
}

void BM_PolicyArchiveFlatArray(benchmark::State& state) {
    readArchive(state, largestAccepted(app::KeyedUnarchiver::kLimits, [](int n) { return policyArchive(n, 0); }));
}
void BM_PolicyArchiveFlatDictionary(benchmark::State& state) {
    readArchive(state, largestAccepted(app::KeyedUnarchiver::kLimits, [](int n) { return policyArchive(1, n); }));
}

BENCHMARK(BM_PreferencesFlatArray)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PreferencesFlatXmlArray)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PreferencesFlatDictionary)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PreferencesSharedArrays)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PreferencesGrowingXml)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PreferencesAsciiHoldingUtf8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PolicyArchiveFlatArray)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PolicyArchiveFlatDictionary)->Unit(benchmark::kMillisecond);

}  // namespace
