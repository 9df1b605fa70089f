/*
 * Loads the history file through a size-capped read and the codec, and saves by encoding the
 * histories and writing them through AtomicFile. When load cannot use the file, it moves the file
 * aside with a .corrupt suffix. If that move fails while the file still exists, mustNotOverwrite_
 * blocks every later save, so the damaged original stays on disk.
 */
#include "app/model/BatteryHistoryFile.h"

#include <unistd.h>

#include <fstream>
#include <string>
#include <system_error>

#include "app/model/BatteryHistoryCodec.h"
#include "base/AtomicFile.h"
#include "base/Log.h"

namespace kelvara::app {

namespace {

constexpr const char* kLog = "BatteryService";

// False when the file cannot be read or holds more than the cap.
bool readCapped(const std::filesystem::path& file, std::uintmax_t cap, std::string& out) {
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(file, ec);
    if (ec || size > cap) return false;
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    out.reserve(static_cast<std::size_t>(size));
    char buffer[64 * 1024];
    // The size may have changed since it was asked.
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
        out.append(buffer, static_cast<std::size_t>(in.gcount()));
        // Checked as the text grows, so a file that grew past the cap after file_size is still
        // refused.
        if (out.size() > cap) return false;
    }
    // End of file sets failbit, not badbit, so a complete read returns true.
    return !in.bad();
}

}  // namespace

std::optional<BatteryHistories> BatteryHistoryFile::load() {
    std::error_code ec;
    // The error-code overload keeps a folder that cannot be made from throwing; load goes on
    // regardless.
    std::filesystem::create_directories(file_.parent_path(), ec);
    if (!std::filesystem::exists(file_, ec)) return std::nullopt;

    std::string bytes;
    if (readCapped(file_, kMaxReadSize, bytes)) {
        if (auto histories = BatteryHistoryCodec::decode(bytes)) return histories;
    }
    const auto aside = AtomicFile::moveAside(file_, ".corrupt", ec);
    if (!aside && std::filesystem::exists(file_)) {
        mustNotOverwrite_ = true;
        Log::writef(kLog, "历史记录文件无法读取，也无法另存（%s），本次运行不写入：%s", ec.message().c_str(),
                    file_.c_str());
    } else if (aside) {
        Log::writef(kLog, "历史记录文件无法读取，已另存为 %s，从空记录开始", aside->c_str());
    }
    return std::nullopt;
}

bool BatteryHistoryFile::save(const BatteryHistories& histories) const {
    if (mustNotOverwrite_) return false;
    // write's result is false on success, hence the negation.
    return !AtomicFile::write(file_, BatteryHistoryCodec::encode(histories));
}

}  // namespace kelvara::app
