/*
 * Checks that the first AtomicFile::write into a folder removes leftover temporaries from earlier
 * writers that have exited, and only those. The test forks one child that exits and is reaped and
 * one that stays alive. It then names files after both pids and after its own, writes, and lists
 * what is left. Finally it kills the waiting child and removes the folder before checking the
 * results.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "base/AtomicFile.h"

using namespace kelvara;

TEST(AtomicFile, FirstWriteRemovesOnlyTheTemporariesOfWritersThatAreGone) {
    std::string pattern = (std::filesystem::temp_directory_path() / "kelvara-atomic-XXXXXX").string();
    ASSERT_TRUE(::mkdtemp(pattern.data()));
    const std::filesystem::path folder = pattern;

    // A reaped child's pid names no process, while one kept waiting does.
    const pid_t dead = ::fork();
    // The child exits at once, and waitpid reaps it, so its pid names no process during the write.
    if (dead == 0) ::_exit(0);
    ASSERT_EQ(::waitpid(dead, nullptr, 0), dead);
    const pid_t live = ::fork();
    // This child blocks in pause until it is killed after the listing, so its pid stays alive
    // throughout the write.
    if (live == 0) {
        ::pause();
        ::_exit(0);
    }
    ASSERT_GT(live, 0);
    const std::string gone = std::to_string(dead);

    enum class Kind { file, folder, symlink };
    struct Case {
        std::string name;
        Kind kind;
        bool removed;
    };
    // Only a regular file named exactly prefs.plist.tmp.<gone pid>.<number> is expected to go. A
    // different prefix, an extra suffix, a missing number, stray characters, an oversized pid, a
    // folder or a symlink is kept.
    const std::vector<Case> cases = {
        {"prefs.plist.tmp." + gone + ".0", Kind::file, true},
        {"prefs.plist.tmp." + gone + ".17", Kind::file, true},
        {"prefs.plist.tmp." + std::to_string(live) + ".0", Kind::file, false},
        {"prefs.plist.tmp." + std::to_string(::getpid()) + ".900", Kind::file, false},
        {"old-prefs.plist.tmp." + gone + ".0", Kind::file, false},
        {"prefs.plist.tmp." + gone + ".0.bak", Kind::file, false},
        {"prefs.plist.tmp." + gone, Kind::file, false},
        {"prefs.plist.tmp.x" + gone + ".0", Kind::file, false},
        {"prefs.plist.tmp.." + gone, Kind::file, false},
        // Cut to 32 bits it would be the dead pid.
        {"prefs.plist.tmp." + std::to_string((std::int64_t{1} << 32) + dead) + ".0", Kind::file, false},
        {"prefs.plist.tmp." + gone + ".1", Kind::folder, false},
        {"prefs.plist.tmp." + gone + ".2", Kind::symlink, false},
    };
    // The symlink case points here, so the write must remove neither the link nor its target.
    std::ofstream(folder / "target") << "kept";
    std::set<std::string> expected = {"prefs.plist", "target"};
    for (const auto& c : cases) {
        if (c.kind == Kind::file) std::ofstream(folder / c.name) << "half a save";
        if (c.kind == Kind::folder) std::filesystem::create_directory(folder / c.name);
        if (c.kind == Kind::symlink) std::filesystem::create_symlink(folder / "target", folder / c.name);
        if (!c.removed) expected.insert(c.name);
    }

    const auto failure = AtomicFile::write(folder / "prefs.plist", "saved");
    std::set<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) left.insert(entry.path().filename());
    ::kill(live, SIGKILL);
    ::waitpid(live, nullptr, 0);
    // The folder is removed before the expectations run, so a failing check leaves nothing behind
    // in the temporary directory.
    std::filesystem::remove_all(folder);

    // A returned value holds the failure text, and none is expected.
    EXPECT_FALSE(failure) << *failure;
    EXPECT_EQ(left, expected);
}
