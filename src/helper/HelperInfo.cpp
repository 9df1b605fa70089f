/*
 * Embeds the helper's information property list as XML text in its own executable section. It
 * reads that text back by parsing the executable file as 64-bit little-endian ELF, finding the
 * section by name through the section-name string table, and converting the libplist tree into
 * platform PropertyValue objects. Parsing is bounded: the text is checked against kPlistLimits
 * first, nesting deeper than maxDepth fails, and any section over 1 MiB is refused. The version
 * query reads the file copy, while the client requirement is parsed straight from the compiled-in
 * string.
 */
#include "helper/HelperInfo.h"

#include <elf.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <vector>

#include <plist/plist.h>

#include "base/PlistText.h"
#include "shared/HelperIdentity.h"

#ifndef KELVARA_HELPER_SHORT_VERSION
#error "the build names the helper's version"
#endif
#ifndef KELVARA_HELPER_BUNDLE_VERSION
#error "the build names the helper's bundle version"
#endif

namespace kelvara::helper {

namespace {

// The code-signing requirement a client must satisfy, assembled at compile time from the build's
// app and team identifiers; it becomes the only SMAuthorizedClients entry in the list below.
#define KELVARA_CLIENT_REQUIREMENT                                                                   \
    "identifier \"" KELVARA_APP_IDENTIFIER "\" and anchor apple generic and "                        \
    "certificate 1[field.1.2.840.113635.100.6.2.6] /* exists */ and "                                \
    "certificate leaf[field.1.2.840.113635.100.6.1.13] /* exists */ and "                            \
    "certificate leaf[subject.OU] = \"" KELVARA_TEAM_IDENTIFIER "\""

// Kept by the linker (used) and found by name in the file.
__attribute__((used, section("__info_plist"))) const char kInfoPlist[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
    "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
    "<plist version=\"1.0\">\n<dict>\n"
    "\t<key>CFBundleDevelopmentRegion</key>\n\t<string>en</string>\n"
    "\t<key>CFBundleExecutable</key>\n\t<string>KelvaraHelper</string>\n"
    "\t<key>CFBundleIdentifier</key>\n\t<string>" KELVARA_HELPER_IDENTIFIER "</string>\n"
    "\t<key>CFBundleInfoDictionaryVersion</key>\n\t<string>6.0</string>\n"
    "\t<key>CFBundleName</key>\n\t<string>KelvaraHelper</string>\n"
    "\t<key>CFBundlePackageType</key>\n\t<string>APPL</string>\n"
    "\t<key>CFBundleShortVersionString</key>\n\t<string>" KELVARA_HELPER_SHORT_VERSION "</string>\n"
    "\t<key>CFBundleSupportedPlatforms</key>\n\t<array>\n\t\t<string>MacOSX</string>\n\t</array>\n"
    "\t<key>CFBundleVersion</key>\n\t<string>" KELVARA_HELPER_BUNDLE_VERSION "</string>\n"
    "\t<key>LSMinimumSystemVersion</key>\n\t<string>12.0</string>\n"
    "\t<key>SMAuthorizedClients</key>\n\t<array>\n\t\t<string>" KELVARA_CLIENT_REQUIREMENT "</string>\n\t</array>\n"
    "</dict>\n</plist>\n";

// Converts one libplist node recursively. An unhandled node type, a string plistString cannot
// read, or a value nested too deep fails the whole conversion rather than being skipped. The root
// is depth 0, so with maxDepth 8 a value nine containers below the root is refused.
std::optional<platform::PropertyValue> convert(plist_t node, int depth = 0) {
    if (!node || depth > HelperInfo::kPlistLimits.maxDepth) return std::nullopt;
    switch (plist_get_node_type(node)) {
    case PLIST_STRING: {
        auto text = plistString(node);
        if (!text) return std::nullopt;
        return platform::PropertyValue::string(std::move(*text));
    }
    case PLIST_BOOLEAN: {
        std::uint8_t b = 0;
        plist_get_bool_val(node, &b);
        return platform::PropertyValue::boolean(b != 0);
    }
    case PLIST_UINT: {
        std::uint64_t v = 0;
        plist_get_uint_val(node, &v);
        return platform::PropertyValue::integer(static_cast<std::int64_t>(v));
    }
    case PLIST_REAL: {
        double v = 0;
        plist_get_real_val(node, &v);
        return platform::PropertyValue::real(v);
    }
    case PLIST_ARRAY: {
        platform::PropertyArray items;
        for (plist_t element : plistItems(node)) {
            auto item = convert(element, depth + 1);
            if (!item) return std::nullopt;
            items.push_back(std::move(*item));
        }
        return platform::PropertyValue::array(std::move(items));
    }
    case PLIST_DICT: {
        platform::PropertyDict entries;
        for (const auto& [keyNode, value] : plistEntries(node)) {
            auto name = plistKey(keyNode);
            // A key that cannot be read is treated like a value that failed to convert, so the
            // whole dictionary is refused.
            auto converted = name ? convert(value, depth + 1) : std::nullopt;
            if (!converted) return std::nullopt;
            entries.emplace(std::move(*name), std::move(*converted));
        }
        return platform::PropertyValue::dict(std::move(entries));
    }
    default:
        // Nothing the helper's dictionary holds.
        return std::nullopt;
    }
}

std::optional<platform::PropertyDict> parseDictionary(const std::string& text) {
    // Text that kPlistLimits.check flags is refused before libplist parses any of it.
    if (HelperInfo::kPlistLimits.check(text)) return std::nullopt;
    // root starts null, so a parse that produces no tree is caught on the next check.
    plist_t root = nullptr;
    plist_from_xml(text.data(), static_cast<std::uint32_t>(text.size()), &root);
    if (!root) return std::nullopt;
    auto value = convert(root);
    // convert builds its own values, so the libplist tree is freed before the result is examined.
    plist_free(root);
    // Only a dictionary at the root is accepted; any other valid property list gives none.
    if (!value || !value->isDict()) return std::nullopt;
    return *value->asDict();
}

// pread may return fewer bytes than asked, so the loop continues from where it stopped. A return
// of 0 (end of file before size bytes) or an error fails the read, so a truncated file is never
// taken as complete.
bool readAt(int fd, std::uint64_t offset, void* out, std::size_t size) {
    auto* p = static_cast<char*>(out);
    while (size > 0) {
        ssize_t n = ::pread(fd, p, size, static_cast<off_t>(offset));
        if (n <= 0) return false;
        p += n;
        offset += static_cast<std::uint64_t>(n);
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// The named section's bytes from a 64-bit little-endian ELF file.
std::optional<std::string> elfSection(const std::filesystem::path& path, const std::string& name) {
    // O_CLOEXEC keeps the descriptor out of child processes; Closer closes it on every return path
    // below.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    // A 1 MiB cap applies to both the name table and the wanted section, so a corrupt header
    // cannot make this allocate an arbitrary size.
    constexpr std::uint64_t kMaxSection = 1 << 20;

    Elf64_Ehdr header;
    // Checks the magic bytes, the 64-bit class, little-endian data and the section-header entry
    // size, so the Elf64_Shdr array read below matches the file's layout. e_shstrndx must index a
    // real header, which also rejects a file with no sections (e_shnum 0).
    if (!readAt(fd, 0, &header, sizeof header) || std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 ||
        header.e_ident[EI_CLASS] != ELFCLASS64 || header.e_ident[EI_DATA] != ELFDATA2LSB ||
        header.e_shentsize != sizeof(Elf64_Shdr) || header.e_shstrndx >= header.e_shnum) {
        return std::nullopt;
    }
    std::vector<Elf64_Shdr> sections(header.e_shnum);
    if (!readAt(fd, header.e_shoff, sections.data(), sections.size() * sizeof(Elf64_Shdr))) return std::nullopt;
    // The section whose index e_shstrndx names holds the zero-separated names that each sh_name
    // points into.
    const Elf64_Shdr& names = sections[header.e_shstrndx];
    if (names.sh_size > kMaxSection) return std::nullopt;
    std::string nameTable(names.sh_size, '\0');
    if (!readAt(fd, names.sh_offset, nameTable.data(), nameTable.size())) return std::nullopt;

    for (const auto& s : sections) {
        // sh_name is an offset into the name table: an offset past its end is skipped, and strcmp
        // stops at the table's next zero. Only the first section with the wanted name is used.
        if (s.sh_name >= nameTable.size() || std::strcmp(nameTable.c_str() + s.sh_name, name.c_str()) != 0) continue;
        // A matching section that has no bytes in the file, or is over the cap, ends the search
        // with none instead of trying later sections.
        if (s.sh_type == SHT_NOBITS || s.sh_size > kMaxSection) return std::nullopt;
        // If the bytes hold no zero, strlen stops at std::string's own terminator, so the whole
        // section is kept.
        std::string bytes(s.sh_size, '\0');
        if (!readAt(fd, s.sh_offset, bytes.data(), bytes.size())) return std::nullopt;
        // The text ends at its terminating zero.
        bytes.resize(std::strlen(bytes.c_str()));
        return bytes;
    }
    return std::nullopt;
}

}  // namespace

const char* HelperInfo::embeddedText() { return kInfoPlist; }

std::optional<platform::PropertyDict> HelperInfo::readInfoDictionary(const std::filesystem::path& executable) {
    auto text = elfSection(executable, kSectionName);
    if (!text) return std::nullopt;
    return parseDictionary(*text);
}

std::optional<platform::PropertyDict> HelperInfo::mainBundleInfoDictionary() {
    // The symbol is referenced so that the section is linked into every
    // program that asks for its bundle dictionary.
    (void)embeddedText();
    // /proc/self/exe is the running program's file, so the dictionary comes from the file on disk,
    // not from the loaded image.
    return readInfoDictionary("/proc/self/exe");
}

std::string HelperInfo::shortVersion() { return shortVersion(mainBundleInfoDictionary()); }

std::string HelperInfo::shortVersion(const std::optional<platform::PropertyDict>& info) {
    if (info) {
        auto it = info->find("CFBundleShortVersionString");
        // A key whose value is not a string also falls through to "unknown".
        if (it != info->end() && it->second.asString()) return *it->second.asString();
    }
    return "unknown";
}

std::optional<std::string> HelperInfo::authorizedClientRequirement() {
    // This is parsed from the compiled-in text, not from the file, so it does not depend on
    // reading /proc/self/exe.
    auto info = parseDictionary(embeddedText());
    if (!info) return std::nullopt;
    auto it = info->find("SMAuthorizedClients");
    // A missing key, a non-array value or an empty array each give none; only the first entry is
    // used, even if more are listed.
    if (it == info->end() || !it->second.asArray() || it->second.asArray()->empty()) return std::nullopt;
    const auto* first = it->second.asArray()->front().asString();
    if (!first) return std::nullopt;
    return *first;
}

}  // namespace kelvara::helper
