#pragma once
// What the system tells about processes: whether low-power mode is on for
// this process (the setting of the power source in use; a change is
// announced as SystemEvent::PowerStateChanged), and the process list with
// each process's resource usage, executable path and name, in the shape of
// the system's process-information calls.
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace kelvara::platform {

// The version 4 resource-usage record: 296 bytes; the fields used here are
// unsigned 64-bit at these offsets.
struct RusageInfoV4 {
    static constexpr int kFlavor = 4;
    static constexpr std::size_t kSize = 296;
    static constexpr std::size_t kUserTime = 16;     // nanoseconds
    static constexpr std::size_t kSystemTime = 24;   // nanoseconds
    static constexpr std::size_t kStartTime = 80;    // process start, nanoseconds since 1970
    static constexpr std::size_t kBilledEnergy = 264;
    static constexpr std::size_t kServicedEnergy = 272;

    // The field at OFFSET of a record, which need not be aligned.
    static std::uint64_t read(const unsigned char* record, std::size_t offset) {
        std::uint64_t value = 0;
        std::memcpy(&value, record + offset, sizeof value);
        return value;
    }
};

class ProcessInfo {
public:
    virtual ~ProcessInfo() = default;
    virtual bool isLowPowerModeEnabled() = 0;

    // proc_listallpids: with a null buffer the number of processes; else
    // fills at most bufferBytes of process ids and returns how many it
    // wrote. Below 1: failure.
    virtual int listAllPids(std::int32_t* buffer, int bufferBytes) = 0;
    // proc_pid_rusage: fills `size` bytes of the record of this flavour
    // (only the version 4 record is known); 0 on success, -1 on failure.
    virtual int pidRusage(std::int32_t pid, int flavor, void* buffer, std::size_t size) = 0;
    // proc_pidpath and proc_name: the text's length (not terminated beyond
    // the buffer), 0 when the process has none or is gone.
    virtual int pidPath(std::int32_t pid, char* buffer, std::uint32_t size) = 0;
    virtual int name(std::int32_t pid, char* buffer, std::uint32_t size) = 0;
    virtual std::int32_t ownPid() = 0;

    // The process-wide instance; null until main() (or a test) installs it.
    static ProcessInfo* current();
    static void setCurrent(ProcessInfo* processInfo);
};

}  // namespace kelvara::platform
