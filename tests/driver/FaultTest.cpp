// Whole runs of the built mktranslations under faults: read errors in PO
// files, signals during the write, closed standard descriptors, and input
// lines far longer than anything a reader keeps.
#include "tests/support/ChildProcess.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace mkt {
namespace {

namespace fs = std::filesystem;
using test::ChildOptions;
using test::ChildProcess;
using test::ChildResult;
using test::entriesOf;
using test::TempDir;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

constexpr int kExitFailure = 255; // the status -1 as a process exit code
const std::string kOldArchive = "an earlier archive";

ChildResult runIn(const TempDir& dir, const std::vector<std::string>& args,
                  ChildOptions options = {}) {
    // A preloaded library cannot enter a static executable: with the shim,
    // the run is made by its twin linked against the shared C library.
    std::string program = options.withFaultShim ? MKT_PRELOADABLE_EXECUTABLE : MKT_EXECUTABLE;
    std::vector<std::string> argv{program};
    argv.insert(argv.end(), args.begin(), args.end());
    options.workingDirectory = dir.path();
    return ChildProcess(program, argv, options).wait();
}

// A catalog of count entries with a header naming charset.
std::string catalogPo(int count, const std::string& charset = "ascii") {
    std::string po =
        "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=" + charset + "\\n\"\n";
    for (int i = 0; i < count; ++i)
        po += "\nmsgid \"message " + std::to_string(1000 + i) + "\"\nmsgstr \"translation " +
              std::to_string(i) + "\"\n";
    return po;
}

const std::string kEscapeWarning =
    "Unsupported special character \"\\q\" in string. Please contact Korvane developers.\n";

// A PO file whose reading fails after it was opened is reported, and the run
// reads on but ends with -1 before the charset check, writing nothing.
TEST(RunFaults, PoReadErrorEndsTheRunWithoutTouchingTheArchive) {
    struct Case {
        const char* what;
        bool directory;        // fr.po is a directory, not an injected error
        std::size_t failAfter; // bytes of fr.po read before reads fail
    };
    const Case cases[] = {
        {"a directory named fr.po", true, 0},
        {"an I/O error at the first read", false, 0},
        {"an I/O error after 1000 bytes", false, 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        test::writeFile(dir / "translations.dat", kOldArchive);
        test::writeFile(dir / "de.po", catalogPo(3));
        // Read after the failure: its warning is printed, and its charset,
        // which no map serves, is never checked.
        test::writeFile(dir / "ru.po", catalogPo(1, "KOI8-R") + "msgid \"x\"\nmsgstr \"\\q\"\n");
        test::writeFile(dir / "bad.cp", "junk\n");
        ChildOptions options;
        if (c.directory) {
            fs::create_directory(dir / "fr.po");
        } else {
            std::string po = catalogPo(100);
            ASSERT_GT(po.size(), 1000u);
            test::writeFile(dir / "fr.po", po);
            options.withFaultShim = true;
            options.environment = {"MKT_FAULT_READ_PATH=" + fs::canonical(dir / "fr.po").string(),
                                   "MKT_FAULT_READ_AFTER=" + std::to_string(c.failAfter)};
        }
        ChildResult result =
            runIn(dir, {"de.po", "fr.po", "ru.po", "bad.cp", "missing.po"}, options);
        EXPECT_FALSE(result.signaled);
        EXPECT_EQ(result.code, kExitFailure);
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.err, "ERROR: Reading from file \"fr.po\" failed!\n" + kEscapeWarning +
                                  "ERROR: Line \"junk\" is malformed!");
        EXPECT_EQ(test::readFile(dir / "translations.dat"), kOldArchive);
        EXPECT_EQ(entriesOf(dir.path()), (std::vector<std::string>{"bad.cp", "de.po", "fr.po",
                                                                   "ru.po", "translations.dat"}));
    }
}

TEST(RunFaults, InjectedErrorBeyondTheEndChangesNothing) {
    // The shim itself does not disturb a run whose reads all succeed.
    TempDir dir;
    test::writeFile(dir / "fr.po", catalogPo(100));
    ChildResult plain = runIn(dir, {"fr.po"});
    ASSERT_EQ(plain.code, 0) << plain.err;
    std::string expected = test::readFile(dir / "translations.dat");
    fs::remove(dir / "translations.dat");
    ChildOptions options;
    options.withFaultShim = true;
    options.environment = {"MKT_FAULT_READ_PATH=" + fs::canonical(dir / "fr.po").string(),
                           "MKT_FAULT_READ_AFTER=1000000"};
    ChildResult shimmed = runIn(dir, {"fr.po"}, options);
    EXPECT_EQ(shimmed.code, 0) << shimmed.err;
    EXPECT_EQ(shimmed.err, "");
    EXPECT_EQ(test::readFile(dir / "translations.dat"), expected);
}

// Waits until the temporary archive exists and holds bytes, that is until
// the run is in the middle of writing it; false when it never appears.
bool waitForTemporaryArchive(const fs::path& dir) {
    for (int i = 0; i < 20000; ++i) {
        for (const auto& entry : fs::directory_iterator(dir)) {
            std::error_code error;
            if (entry.path().filename().string().starts_with("translations.dat.tmp-") &&
                fs::file_size(entry.path(), error) > 0 && !error)
                return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

struct Interrupted {
    ChildResult result;
    bool hit = false; // the signals were sent while the archive was being written
};

// Runs de.po with the write of the archive stalled half-way, sends signals
// then, and waits for the end.
Interrupted interruptWrite(const TempDir& dir, const std::vector<int>& signals,
                           std::vector<int> ignored = {}) {
    ChildOptions options;
    options.workingDirectory = dir.path();
    options.withFaultShim = true;
    options.environment = {"MKT_FAULT_STALL_WRITE=translations.dat.tmp-"};
    options.ignoredSignals = std::move(ignored);
    ChildProcess child(MKT_PRELOADABLE_EXECUTABLE, {MKT_PRELOADABLE_EXECUTABLE, "de.po"}, options);
    Interrupted interrupted;
    interrupted.hit = waitForTemporaryArchive(dir.path());
    for (int number : signals)
        child.signal(number);
    interrupted.result = child.wait();
    return interrupted;
}

TEST(RunFaults, SignalDuringTheWriteRemovesTheTemporaryArchive) {
    for (int number : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(strsignal(number));
        TempDir dir;
        test::writeFile(dir / "translations.dat", kOldArchive);
        test::writeFile(dir / "de.po", catalogPo(50) + "msgid \"x\"\nmsgstr \"\\q\"\n");
        Interrupted interrupted = interruptWrite(dir, {number});
        EXPECT_TRUE(interrupted.hit) << "the temporary archive never appeared";
        EXPECT_TRUE(interrupted.result.signaled);
        EXPECT_EQ(interrupted.result.code, number);
        // What was said about the files before the write is not lost.
        EXPECT_EQ(interrupted.result.err, kEscapeWarning);
        EXPECT_EQ(test::readFile(dir / "translations.dat"), kOldArchive);
        EXPECT_EQ(entriesOf(dir.path()), (std::vector<std::string>{"de.po", "translations.dat"}));
    }
}

TEST(RunFaults, SignalIgnoredAtStartStaysIgnored) {
    // A background job of a shell starts with SIGINT ignored. SIGINT is
    // discarded at once; had it been caught, it would have ended the run
    // before the SIGTERM that follows it.
    TempDir dir;
    test::writeFile(dir / "translations.dat", kOldArchive);
    test::writeFile(dir / "de.po", catalogPo(50));
    Interrupted interrupted = interruptWrite(dir, {SIGINT, SIGTERM}, {SIGINT});
    EXPECT_TRUE(interrupted.hit) << "the temporary archive never appeared";
    EXPECT_TRUE(interrupted.result.signaled);
    EXPECT_EQ(interrupted.result.code, SIGTERM);
    EXPECT_EQ(test::readFile(dir / "translations.dat"), kOldArchive);
    EXPECT_EQ(entriesOf(dir.path()), (std::vector<std::string>{"de.po", "translations.dat"}));
}

// The names in dir that are temporary archives.
std::vector<std::string> temporariesIn(const fs::path& dir) {
    std::vector<std::string> names;
    for (const std::string& name : entriesOf(dir))
        if (name.starts_with("translations.dat.tmp-"))
            names.push_back(name);
    return names;
}

// A run killed by SIGKILL leaves its temporary archive; a later run in the
// same folder removes it, but leaves alone that of a run still writing.
TEST(RunFaults, LaterRunRemovesTheTemporaryOfAKilledRunOnly) {
    TempDir dir;
    test::writeFile(dir / "de.po", catalogPo(50));
    ChildOptions options;
    options.workingDirectory = dir.path();
    options.withFaultShim = true;
    options.environment = {"MKT_FAULT_STALL_WRITE=translations.dat.tmp-"};
    ChildProcess stalled(MKT_PRELOADABLE_EXECUTABLE, {MKT_PRELOADABLE_EXECUTABLE, "de.po"},
                         options);
    ASSERT_TRUE(waitForTemporaryArchive(dir.path())) << "the temporary archive never appeared";
    const std::vector<std::string> live = temporariesIn(dir.path());
    ASSERT_EQ(live.size(), 1u);

    ChildResult during = runIn(dir, {"de.po"});
    EXPECT_EQ(during.code, 0) << during.err;
    EXPECT_EQ(temporariesIn(dir.path()), live) << "a live run's temporary archive was touched";

    stalled.signal(SIGKILL);
    ChildResult killed = stalled.wait();
    EXPECT_TRUE(killed.signaled);
    EXPECT_EQ(temporariesIn(dir.path()), live);

    ChildResult after = runIn(dir, {"de.po"});
    EXPECT_EQ(after.code, 0) << after.err;
    EXPECT_EQ(entriesOf(dir.path()), (std::vector<std::string>{"de.po", "translations.dat"}));
}

// Runs at once in one folder all write the same archive, and none removes
// another's temporary file while it writes.
TEST(RunFaults, ConcurrentRunsInOneFolderAllSucceed) {
    TempDir reference;
    const std::string po = catalogPo(1000);
    test::writeFile(reference / "de.po", po);
    ASSERT_EQ(runIn(reference, {"de.po"}).code, 0);
    const std::string expected = test::readFile(reference / "translations.dat");

    TempDir dir;
    test::writeFile(dir / "de.po", po);
    ChildOptions options;
    options.workingDirectory = dir.path();
    for (int round = 0; round < 5; ++round) {
        std::vector<std::unique_ptr<ChildProcess>> runs;
        for (int i = 0; i < 8; ++i)
            runs.push_back(std::make_unique<ChildProcess>(
                MKT_EXECUTABLE, std::vector<std::string>{MKT_EXECUTABLE, "de.po"}, options));
        for (auto& run : runs) {
            ChildResult result = run->wait();
            EXPECT_FALSE(result.signaled);
            EXPECT_EQ(result.code, 0) << result.err;
        }
        EXPECT_EQ(test::readFile(dir / "translations.dat"), expected);
        EXPECT_EQ(entriesOf(dir.path()), (std::vector<std::string>{"de.po", "translations.dat"}));
    }
}

TEST(RunFaults, ClosedOrBrokenStandardDescriptorsWriteTheNormalArchive) {
    // Many messages, more than the message buffer holds, while the PO file
    // is open, and a codepage map whose file is read too.
    std::string po = catalogPo(20);
    for (int i = 0; i < 2000; ++i)
        po += "msgid \"w" + std::to_string(i) + "\"\nmsgstr \"\\q\"\n";
    std::string map;
    for (int i = 0; i < 256; ++i)
        map += "-1 0\n";
    TempDir reference;
    test::writeFile(reference / "de.po", po);
    test::writeFile(reference / "x.cp", map);
    ChildResult normal = runIn(reference, {"de.po", "x.cp"});
    ASSERT_EQ(normal.code, 0);
    ASSERT_GT(normal.err.size(), 64u * 1024);
    const std::string expected = test::readFile(reference / "translations.dat");

    // A pipe whose reader is gone, as under "2>&1 | head -n 1": the messages
    // are lost, the archive is not, whether SIGPIPE was ignored at start or
    // at its default.
    struct Case {
        const char* what;
        std::vector<int> closed;
        std::vector<int> brokenPipes;
        std::vector<int> ignoredSignals;
    };
    const Case cases[] = {
        {"standard error closed", {2}, {}, {}},
        {"standard input and output closed", {0, 1}, {}, {}},
        {"all three closed", {0, 1, 2}, {}, {}},
        {"standard error a broken pipe", {}, {2}, {}},
        {"output and error a broken pipe", {}, {1, 2}, {}},
        {"standard error a broken pipe, SIGPIPE ignored", {}, {2}, {SIGPIPE}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        test::writeFile(dir / "de.po", po);
        test::writeFile(dir / "x.cp", map);
        ChildOptions options;
        options.closedDescriptors = c.closed;
        options.brokenPipes = c.brokenPipes;
        options.ignoredSignals = c.ignoredSignals;
        ChildResult result = runIn(dir, {"de.po", "x.cp"}, options);
        EXPECT_FALSE(result.signaled);
        EXPECT_EQ(result.code, 0);
        EXPECT_EQ(test::readFile(dir / "translations.dat"), expected);
        EXPECT_EQ(test::readFile(dir / "de.po"), po);
        EXPECT_EQ(test::readFile(dir / "x.cp"), map);
        EXPECT_EQ(entriesOf(dir.path()),
                  (std::vector<std::string>{"de.po", "translations.dat", "x.cp"}));
    }
}

// Writes a file of head, then size bytes of filler, then tail, without
// holding it in memory.
void writeLongLineFile(const fs::path& path, const std::string& head, std::size_t size,
                       const std::string& tail) {
    std::ofstream out(path, std::ios::binary);
    out << head;
    const std::string chunk(1 << 20, 'z');
    for (std::size_t written = 0; written < size; written += chunk.size())
        out.write(chunk.data(),
                  static_cast<std::streamsize>(std::min(chunk.size(), size - written)));
    out << tail;
    ASSERT_TRUE(out.good());
}

// The run's peak resident memory in KiB, measured inside the run.
long peakOf(const TempDir& dir, const std::vector<std::string>& args, ChildResult& result) {
    ChildOptions options;
    options.withFaultShim = true;
    options.environment = {"MKT_FAULT_PEAK_FILE=" + (dir / "peak").string()};
    result = runIn(dir, args, options);
    std::string peak = test::readFile(dir / "peak");
    fs::remove(dir / "peak");
    return peak.empty() ? -1 : std::stol(peak);
}

TEST(RunFaults, HugeLinesAreReadInBoundedMemory) {
    constexpr std::size_t kLine = 100u << 20; // 100 MiB
    constexpr long kLimitKiB = 10 * 1024;
    std::string identity;
    for (int i = 0; i < 255; ++i)
        identity += "-1 0\n";
    struct Case {
        const char* what;
        const char* file;
        std::string head;
        std::string tail;
        std::string err;
    };
    const Case cases[] = {
        {"a codepage mapping line", "x.cp", "-1 0 ", "\n" + identity, ""},
        {"a malformed codepage line", "x.cp", "bad ", "\n",
         "ERROR: Line \"bad " + std::string(1019, 'z') + "\" is malformed!"},
        {"a PO line", "de.po", "msgid \"\"\nmsgstr \"charset=ascii\\n\"\nmsgid \"a\"\nmsgstr \"",
         "\"\n",
         "WARNING: Line 4 of \"de.po\" holds text longer than 1023 characters; its entry is "
         "dropped.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        ChildResult small;
        writeLongLineFile(dir / c.file, c.head, 2000, c.tail);
        long baseline = peakOf(dir, {c.file}, small);
        ASSERT_GT(baseline, 0) << "no peak reported";
        writeLongLineFile(dir / c.file, c.head, kLine, c.tail);
        ChildResult result;
        long peak = peakOf(dir, {c.file}, result);
        EXPECT_EQ(result.code, 0);
        EXPECT_EQ(result.err, c.err);
        EXPECT_EQ(small.err, c.err);
        // The sanitizers' own memory is no part of the run's; there only the
        // growth over the short line counts.
        if (!kSanitized) {
            EXPECT_LT(peak, kLimitKiB) << "peak " << peak << " KiB";
        }
        EXPECT_LT(peak - baseline, kLimitKiB)
            << "peak " << peak << " KiB, " << baseline << " KiB with a short line";
    }
}

} // namespace
} // namespace mkt
