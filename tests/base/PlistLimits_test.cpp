/*
 * Checks that PlistLimits measures a property list's byte size and container nesting, in binary
 * and XML form, before libplist reads it. When a limit is passed or the data is malformed, it
 * refuses with a PlistRefusal. Helpers build the inputs: settings like the application's, a
 * daemon's XML, arrays shared many times or met at two depths, closing tags hidden where libplist
 * does not read them, and binary lists with one corrupted trailer field. Each case goes through
 * both check and parse, and every accepted tree is measured again after libplist builds it. File
 * reading is checked for stopping at the size limit and for refusing anything but a regular file.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/PlistLimits.h"
#include "support/PlistBytes.h"

using namespace kelvara;
using namespace kelvara::test_support;

namespace {

// Containers on the deepest path of what libplist built.
int treeDepth(plist_t node) {
    // Scalars count 0, and an array or dictionary counts one more than its deepest child, so an
    // empty container counts 1.
    int deepest = 0;
    if (plist_get_node_type(node) == PLIST_ARRAY) {
        for (std::uint32_t i = 0; i < plist_array_get_size(node); ++i) {
            deepest = std::max(deepest, treeDepth(plist_array_get_item(node, i)));
        }
        return deepest + 1;
    }
    // Anything that is neither an array nor a dictionary adds no depth.
    if (plist_get_node_type(node) != PLIST_DICT) return 0;
    // libplist allocates the iterator, and it is freed below with std::free once the loop ends.
    plist_dict_iter it = nullptr;
    plist_dict_new_iter(node, &it);
    // value is reset before each call, so a null after plist_dict_next_item means the dictionary
    // has no more items.
    for (plist_t value = nullptr;; value = nullptr) {
        plist_dict_next_item(node, it, nullptr, &value);
        if (!value) break;
        deepest = std::max(deepest, treeDepth(value));
    }
    std::free(it);
    return deepest + 1;
}

// Settings as the application writes them: plain values, a list, a few
// dictionaries in an array.
std::string settingsFile() {
    plist_t root = plist_new_dict();
    plist_dict_set_item(root, "chargeLimit", plist_new_uint(80));
    plist_dict_set_item(root, "appearance", plist_new_string("dark"));
    plist_t order = plist_new_array();
    // The order list repeats battery, so duplicate strings are among the accepted inputs.
    for (const char* item : {"battery", "power", "battery"}) plist_array_append_item(order, plist_new_string(item));
    plist_dict_set_item(root, "menubarItemOrder", order);
    plist_t tasks = plist_new_array();
    for (int i = 0; i < 3; ++i) {
        plist_t task = plist_new_dict();
        plist_dict_set_item(task, "limit", plist_new_uint(70));
        plist_dict_set_item(task, "days", plist_new_data("\x01\x02", 2));
        plist_array_append_item(tasks, task);
    }
    plist_dict_set_item(root, "tasks", tasks);
    return binaryPlist(root);
}

// The daemon list has a comment, CDATA holding closing tags, and an empty self-closing array, and
// none of these may change the measured depth.
const char kDaemon[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
	<!-- the helper -->
	<key>Label</key><string>com.kelvara.helper</string>
	<key>MachServices</key><dict><key>com.kelvara.helper</key><true/></dict>
	<key>ProgramArguments</key><array><string>/Library/PrivilegedHelperTools/helper</string></array>
	<key>Note</key><string><![CDATA[<array></array></dict>]]></string>
	<key>Empty</key><array/>
</dict>
</plist>
)";

// Arrays each holding the next one eight times: 8^levels arrays unfolded.
std::string unfoldingArrays(int levels) {
    // Object i holds eight references to object i + 1, and the last is empty. With 7 levels the
    // deepest level unfolds 8^6 = 262144 times, while 4 levels give only 8^3 = 512.
    std::vector<std::string> objects;
    for (int i = 0; i < levels; ++i) {
        std::string next;
        for (int k = 0; k < 8; ++k) next += plistRef(static_cast<std::uint64_t>(i) + 1);
        objects.push_back(i + 1 < levels ? "\xA8" + next : std::string("\xA0"));
    }
    return binaryPlistOf(objects);
}

// Root [chain, shared]: the shared chain of `sharedDepth` arrays is met
// first right under the root, then again under `chainDepth` more arrays.
std::string sharedMetDeeper(int chainDepth, int sharedDepth) {
    // With chainDepth 10 and sharedDepth 10, the shared chain starts at object 11 and sits at
    // depths 2 to 11 under the root. Reached through the ten-array chain, it reaches depths 12 to
    // 21, past 16. With 7 and 7 it ends at depth 15.
    const int sharedAt = 1 + chainDepth;
    std::vector<std::string> objects{"\xA2" + plistRef(sharedAt) + plistRef(1)};
    for (int i = 1; i <= chainDepth; ++i) objects.push_back("\xA1" + plistRef(i + 1));
    for (int i = 0; i < sharedDepth; ++i) {
        const int at = sharedAt + i;
        objects.push_back(i + 1 < sharedDepth ? "\xA1" + plistRef(at + 1) : std::string("\xA0"));
    }
    return binaryPlistOf(objects);
}

std::string times(std::string_view text, int count) {
    std::string out;
    for (int i = 0; i < count; ++i) out += text;
    return out;
}

// Arrays a dozen at a time, each dozen's closing tags inside a stretch that
// opens with `from` and ends with `to`.
std::string closesInside(std::string_view from, std::string_view to) {
    // If the hidden closes counted, nesting would never pass 12 arrays. Since they do not, the two
    // dozens nest 24 deep until the real closes at the end.
    const std::string dozen = times("<array>", 12) + std::string(from) + times("</array>", 12) + std::string(to);
    return xmlPlist("<key>a</key>" + times(dozen, 2) + times("</array>", 24));
}

// A valid nested list with one field of its trailer replaced.
std::string withTrailerField(std::size_t offsetFromEnd, std::size_t width, std::uint64_t value) {
    // Writes value big-endian over width bytes, starting offsetFromEnd bytes before the end, with
    // the most significant byte first.
    std::string bytes = nestedBinaryPlist(3);
    for (std::size_t i = 0; i < width; ++i) {
        bytes[bytes.size() - offsetFromEnd + i] = static_cast<char>(value >> (8 * (width - 1 - i)) & 0xFF);
    }
    return bytes;
}

TEST(PlistLimits, MeasuresSizeAndNestingOfBothFormatsBeforeLibplistReadsThem) {
    // 64 KiB and 16 containers deep.
    constexpr PlistLimits limits{64 * 1024, 16};
    struct Case {
        const char* name;
        std::string bytes;
        std::optional<PlistRefusal> refusal;
    };
    // Root dictionary + 15 arrays = 16 containers: the deepest accepted.
    const Case cases[] = {
        {"our settings", settingsFile(), std::nullopt},
        {"a daemon's XML", kDaemon, std::nullopt},
        {"binary at the limit", nestedBinaryPlist(15), std::nullopt},
        {"XML at the limit", nestedXmlPlist(15), std::nullopt},
        {"binary one deeper", nestedBinaryPlist(16), PlistRefusal::tooDeep},
        {"XML one deeper", nestedXmlPlist(16), PlistRefusal::tooDeep},
        {"binary 30,000 deep", nestedBinaryPlist(30000), PlistRefusal::tooLarge},
        {"binary 5,000 deep", nestedBinaryPlist(5000), PlistRefusal::tooDeep},
        {"XML 3,000 deep", nestedXmlPlist(3000), PlistRefusal::tooDeep},
        {"one byte too large", std::string(64 * 1024 + 1, ' '), PlistRefusal::tooLarge},
        {"many empty containers side by side", xmlPlist("<key>a</key><array>" + std::string(2000, ' ') +
                                                        [] {
                                                            // Five hundred empty arrays and dictionaries side by
                                                            // side add breadth, not depth, so the list stays
                                                            // under the limit.
                                                            std::string s;
                                                            for (int i = 0; i < 500; ++i) s += "<array/><dict />";
                                                            return s;
                                                        }() + "</array>"),
         std::nullopt},
        // Tags libplist does not see, in the stretches it skips, do not count.
        {"closes hidden in comments", xmlPlist([] {
             std::string s = "<key>a</key>";
             // Each close sits inside a comment, so all twenty arrays stay open and pass 16.
             for (int i = 0; i < 20; ++i) s += "<array><!-- </array> -->";
             return s;
         }()),
         PlistRefusal::tooDeep},
        {"closes hidden in CDATA and quotes", xmlPlist([] {
             std::string s = "<key>a</key>";
             // The closes in attribute quotes and in CDATA are not real. The dictionaries' closes
             // sit in a processing instruction and a DOCTYPE subset, so twenty containers stay
             // open.
             for (int i = 0; i < 10; ++i) s += "<array a=\"</array>\"><string><![CDATA[</array>]]></string>";
             for (int i = 0; i < 10; ++i) s += "<dict><?pi </dict>?><!DOCTYPE x [</dict>]><key>k</key>";
             return s;
         }()),
         PlistRefusal::tooDeep},
        // libplist skips a quoted stretch whole, and knows only double quotes.
        {"closes in an instruction, past a quoted end", closesInside("<?x \"?>\"", "\"\"?>"), PlistRefusal::tooDeep},
        {"closes in a DOCTYPE's subset, past a quoted end", closesInside("<!DOCTYPE x [\"]>\"", "]>"),
         PlistRefusal::tooDeep},
        {"closes in a tag, past a single-quoted double quote",
         xmlPlist("<key>a</key>" + times("<array ' \" ' > </array> \" >", 16) + times("</array>", 16)),
         PlistRefusal::tooDeep},
        // libplist copies a tag's name up to its first NUL.
        {"a NUL ending a tag's name",
         xmlPlist("<key>a</key>" + times(std::string("<array\0>", 8), 16) + times("</array>", 16)),
         PlistRefusal::tooDeep},
        {"opens hidden in a comment", xmlPlist([] {
             // All seventeen opens sit inside one comment, so nothing nests and the list is
             // accepted.
             std::string s = "<!--";
             for (int i = 0; i < 17; ++i) s += "<array>";
             return s + "-->";
         }()),
         std::nullopt},
        {"an empty root takes in what follows", [] {
             // Without the xmlPlist wrapper, the empty root is expected to take in the sixteen
             // opens after it, making 17.
             std::string s = "<array/>";
             for (int i = 0; i < 16; ++i) s += "<array>";
             return s;
         }(),
         PlistRefusal::tooDeep},
        {"self-closing behind a quote", xmlPlist([] {
             std::string s;
             // The /> sits inside quotes, so each tag still opens an array, and seventeen nest.
             for (int i = 0; i < 17; ++i) s += "<array a=\"/>\">";
             return s;
         }()),
         PlistRefusal::tooDeep},
        {"shared arrays unfolding", unfoldingArrays(7), PlistRefusal::unfoldsTooLarge},
        {"shared arrays within the size", unfoldingArrays(4), std::nullopt},
        {"a shared chain met deeper than measured", sharedMetDeeper(10, 10), PlistRefusal::tooDeep},
        {"a shared chain deep enough both ways", sharedMetDeeper(7, 7), std::nullopt},
        {"an array inside itself", binaryPlistOf({"\xA1" + plistRef(0)}), PlistRefusal::malformed},
        {"a cycle below the root", binaryPlistOf({"\xA1" + plistRef(1), "\xA1" + plistRef(2), "\xA1" + plistRef(1)}),
         PlistRefusal::malformed},
        {"a reference past the objects", binaryPlistOf({"\xA1" + plistRef(7)}), PlistRefusal::malformed},
        {"a count past the end", binaryPlistOf({"\xAF\x13\x7F\xFF\xFF\xFF\xFF\xFF\xFF\xFF"}), PlistRefusal::malformed},
        {"a bad count marker", binaryPlistOf({"\xAF\x17\x01"}), PlistRefusal::malformed},
        {"a string's length past the end", binaryPlistOf({"\x5F\x13\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF"}),
         PlistRefusal::malformed},
        {"an offset table past the objects", withTrailerField(8, 8, 0xFFFFFFFFFFFFFFF0ull), PlistRefusal::malformed},
        {"an object past the objects", [] {
             // The last byte locates the offset table in this small list, and the four bytes at
             // table + 8 are overwritten with an offset beyond the object data.
             std::string bytes = nestedBinaryPlist(3);
             const std::size_t table = static_cast<unsigned char>(bytes[bytes.size() - 1]);
             bytes.replace(table + 4 * 2, 4, "\xFF\xFF\xFF\x00");
             return bytes;
         }(),
         PlistRefusal::malformed},
        {"object count beyond the table", withTrailerField(24, 8, 0x2000000000000000ull), PlistRefusal::malformed},
        {"root beyond the objects", withTrailerField(16, 8, 99), PlistRefusal::malformed},
        {"no offset width", withTrailerField(26, 1, 0), PlistRefusal::malformed},
        {"references nine bytes wide", withTrailerField(25, 1, 9), PlistRefusal::malformed},
        {"only a header", "bplist00" + std::string(20, '\0'), PlistRefusal::malformed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // check and parse must agree: parse reports the same refusal through its out parameter and
        // returns null whenever it refuses.
        EXPECT_EQ(limits.check(c.bytes), c.refusal);
        std::optional<PlistRefusal> refusal;
        plist_t root = limits.parse(c.bytes, &refusal);
        EXPECT_EQ(refusal, c.refusal);
        if (c.refusal) {
            EXPECT_FALSE(root);
        } else {
            // Every list passed here is one libplist reads, no deeper than measured.
            ASSERT_TRUE(root);
            // Measures the tree libplist actually built, so any input the limits measured as
            // shallower than libplist reads would show here.
            EXPECT_LE(treeDepth(root), limits.maxDepth);
            plist_free(root);
        }
    }
}

TEST(PlistLimits, ReadsAFileOnlyFarEnoughToSeeItIsTooLarge) {
    // A 16-byte limit, with a depth of 4.
    constexpr PlistLimits limits{16, 4};
    const auto file = std::filesystem::temp_directory_path() / "kelvara-plist-limits-test";
    {
        std::ofstream out(file, std::ios::binary);
        out << std::string(1000, 'x');
    }
    // With a 16-byte limit, readFile stops at 17 bytes, one past the limit, which is enough for
    // check to report tooLarge without reading all 1000.
    EXPECT_EQ(limits.readFile(file)->size(), 17u);
    EXPECT_EQ(limits.check(*limits.readFile(file)), PlistRefusal::tooLarge);
    std::filesystem::remove(file);
    // Once the file is removed, readFile returns nothing.
    EXPECT_FALSE(limits.readFile(file));
}

TEST(PlistLimits, ReadsOnlyARegularFile) {
    constexpr PlistLimits limits{16, 4};
    char pattern[] = "/tmp/kelvara-plist-limits-XXXXXX";
    ASSERT_TRUE(::mkdtemp(pattern));
    const std::filesystem::path folder = pattern;
    std::ofstream(folder / "file", std::ios::binary) << "bytes";
    ASSERT_EQ(::mkfifo((folder / "fifo").c_str(), 0600), 0);
    std::filesystem::create_symlink(folder / "file", folder / "link");
    std::filesystem::create_symlink(folder / "fifo", folder / "link to fifo");

    // A symlink to a regular file is followed and read.
    EXPECT_EQ(limits.readFile(folder / "link"), "bytes");
    // Nothing ever opens the FIFO to write: a blocking open would not return.
    EXPECT_FALSE(limits.readFile(folder / "fifo"));
    EXPECT_FALSE(limits.readFile(folder / "link to fifo"));
    // A folder and a character device are refused as well.
    EXPECT_FALSE(limits.readFile(folder));
    EXPECT_FALSE(limits.readFile("/dev/zero"));
    std::filesystem::remove_all(folder);
}

}  // namespace
