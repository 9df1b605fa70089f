/*
 * Looks keys up in a fixed table and fills printf-style placeholders in one left-to-right scan.
 * localized returns the entry, or the key itself. localizedFormat copies plain characters and
 * turns "%%" into '%'. For any other '%' it asks placeholderAt for the length and argument index;
 * an unrecognised sequence leaves the '%' as an ordinary character.
 */
#include "app/ui/StringTable.h"

#include <unordered_map>

namespace kelvara::ui {

namespace {

// Entries for the keys that are not their own text.
const std::unordered_map<std::string_view, std::string_view>& table() {
    // The function-local static is built once, on the first call. Its views point into string
    // literals, which last for the whole program.
    static const std::unordered_map<std::string_view, std::string_view> entries = {
        // The USB-C ports widget.
        {"ports.title", "端口与线缆"},
        {"ports.technicalDetails", "技术细节"},
        {"ports.noConnectedPorts", "没有端口连接着设备"},
        {"ports.column.port", "端口"},
        {"ports.power", "功率"},
        {"ports.data", "数据"},
        {"ports.protocol", "协议"},
        {"ports.displayRunning", "显示器正在运行"},
        {"ports.powerFlowing", "正在传输电力"},
        {"ports.section.measured", "实测"},
        {"ports.negotiated", "协商的供电合约：%@"},
        {"ports.noContract", "没有协商的供电合约"},
        {"ports.dpVideo", "DisplayPort 视频输出"},
        {"ports.dataBullet", "数据连接：%@"},
        {"ports.pdBullet", "USB PD 版本：%@"},
        {"ports.section.known", "已知身份"},
        {"ports.madeBy", "制造商：%@（厂商 ID %d）"},
        {"ports.madeByWithPid", "制造商：%@（厂商 ID %d，产品 ID %d）"},
        {"ports.section.charger", "充电器"},
        {"ports.chargerMax", "声明的最大功率：%@ W"},
        {"ports.section.pdProfiles", "供电档位"},
        {"ports.current", "当前"},
        {"ports.noEmarker", "线缆没有报告 e-marker 芯片，其能力无法确认。"},
    };
    return entries;
}

// The placeholder at format[i] ('%' there): its length, and the argument
// it takes (positional index from 0, or -1 for the next one).
struct Placeholder {
    std::size_t length = 0;
    int position = -1;
};

Placeholder placeholderAt(std::string_view format, std::size_t i) {
    std::size_t j = i + 1;
    int position = -1;
    // digits moves past a run of decimal digits. Only one or two digits followed by '$' count as a
    // position, so "%3$@" takes index 2. In "%123$@" nothing matches after the '%', so the whole
    // sequence is copied as text.
    std::size_t digits = j;
    while (digits < format.size() && format[digits] >= '0' && format[digits] <= '9') ++digits;
    if (digits > j && digits < format.size() && format[digits] == '$' && digits - j <= 2) {
        // "%0$@" yields position -1, which localizedFormat treats as the next argument.
        position = std::stoi(std::string(format.substr(j, digits - j))) - 1;
        j = digits + 1;
    }
    for (std::string_view conversion : {"@", "lld", "ld", "d", "u"}) {
        if (format.substr(j, conversion.size()) == conversion) {
            // The length runs from the '%' through the conversion: "%2$d" gives 4 and "%@" gives
            // 2.
            return {j + conversion.size() - i, position};
        }
    }
    return {};
}

}  // namespace

std::string localized(std::string_view key) {
    auto it = table().find(key);
    return std::string(it == table().end() ? key : it->second);
}

std::string localizedFormat(std::string_view key, const std::vector<std::string>& arguments) {
    const std::string format = localized(key);
    std::string out;
    std::size_t next = 0;
    for (std::size_t i = 0; i < format.size();) {
        if (format[i] != '%') {
            out += format[i++];
            continue;
        }
        if (i + 1 < format.size() && format[i + 1] == '%') {
            out += '%';
            i += 2;
            continue;
        }
        Placeholder p = placeholderAt(format, i);
        if (p.length == 0) {
            out += format[i++];
            continue;
        }
        // Positional placeholders do not advance next, so in "%2$@ %@" the second argument comes
        // first, then the first.
        std::size_t index = p.position >= 0 ? static_cast<std::size_t>(p.position) : next++;
        if (index < arguments.size()) out += arguments[index];
        // A placeholder without an argument is still skipped by its full length, so nothing of it
        // reaches the output.
        i += p.length;
    }
    return out;
}

}  // namespace kelvara::ui
