// Tests of replaceFile's removal of the temporary files that dead runs left:
// only those provably no live writer's go.
#include "platform/ReplaceFile.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace mkt {
namespace {

namespace fs = std::filesystem;
using test::entriesOf;
using test::TempDir;

// The ID of a process that has ended and been reaped.
pid_t deadProcessId() {
    pid_t pid = ::fork();
    if (pid == 0)
        ::_exit(0);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return pid;
}

TEST(ReplaceFile, RemovesOnlyTheTemporariesOfDeadWriters) {
    TempDir dir;
    const std::string dead = std::to_string(deadProcessId());
    const std::string alive = std::to_string(::getppid());
    const std::string stale = "out.dat.tmp-" + dead + "-0";
    const std::string staleToo = "out.dat.tmp-" + dead + "-17";
    // Kept: a live process's file, a locked one, one of another output, names
    // that are not "PID-N", a directory and a symbolic link.
    const std::vector<std::string> kept = {
        "out.dat.tmp-" + alive + "-0",
        "out.dat.tmp-" + dead + "-1", // locked below
        "other.dat.tmp-" + dead + "-0",
        "out.dat.tmp-" + dead + "-x",
        "out.dat.tmp-" + dead + "-",
        "out.dat.tmp--0",
        "out.dat.tmp-0-0",
        "out.dat.tmp-99999999999999999999-0",
        "out.dat.tmp-" + dead + "-0-1",
        "out.dat.tmp-" + dead + "-2", // a directory
        "out.dat.tmp-" + dead + "-3", // a symbolic link
        "out.dat",                    // the old file, replaced below
    };
    for (const std::string& name : kept)
        test::writeFile(dir / name, "kept");
    fs::remove(dir / kept[9]);
    fs::create_directory(dir / kept[9]);
    fs::remove(dir / kept[10]);
    fs::create_symlink(dir / kept[0], dir / kept[10]);
    test::writeFile(dir / stale, "stale");
    test::writeFile(dir / staleToo, "stale");
    int locked = ::open((dir / kept[1]).c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(locked, 0);
    ASSERT_EQ(::flock(locked, LOCK_EX | LOCK_NB), 0);

    ASSERT_TRUE(replaceFile((dir / "out.dat").string(),
                            [](const WritePiece& write) { return write("new"); }));
    ::close(locked);
    std::vector<std::string> expected = kept;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(entriesOf(dir.path()), expected);
    EXPECT_EQ(test::readFile(dir / "out.dat"), "new");
    EXPECT_EQ(test::readFile(dir / kept[0]), "kept");
}

TEST(ReplaceFile, FailedWriteStillRemovesStaleTemporaries) {
    TempDir dir;
    test::writeFile(dir / ("out.dat.tmp-" + std::to_string(deadProcessId()) + "-4"), "stale");
    EXPECT_FALSE(replaceFile((dir / "out.dat").string(), [](const WritePiece&) { return false; }));
    EXPECT_EQ(entriesOf(dir.path()), std::vector<std::string>{});
}

} // namespace
} // namespace mkt
