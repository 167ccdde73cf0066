// Helpers for the test suites: temporary folders, files and running programs.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace mkt::test {

// A fresh folder under the system's temporary folder, removed with its
// contents on destruction.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

void writeFile(const std::filesystem::path& path, const std::string& bytes);
std::string readFile(const std::filesystem::path& path);

// The names of the entries of dir, sorted.
std::vector<std::string> entriesOf(const std::filesystem::path& dir);

struct RunResult {
    int exitCode = -1; // the process's exit code, or 128 + signal number
    std::string out;
    std::string err;
    long peakKilobytes = 0; // the child's peak resident memory (ru_maxrss)
    double seconds = 0;     // wall time from start to end, for the record
};

struct RunOptions {
    std::filesystem::path workingDirectory;         // empty: the current one
    std::optional<unsigned long> fileSizeLimit;     // RLIMIT_FSIZE in bytes
    std::optional<unsigned long> addressSpaceLimit; // RLIMIT_AS in bytes
};

// Runs program with args (argv[0] is program) and collects its output.
RunResult runProgram(const std::string& program, const std::vector<std::string>& args,
                     const RunOptions& options = {});

// Runs the built mktranslations with args in directory.
RunResult runCompiler(const std::filesystem::path& directory, const std::vector<std::string>& args);

// The folder of real-world catalogs, or nothing when it is not beside the
// repository (tests then skip).
std::optional<std::filesystem::path> corpusDir();
// The folder the build was configured to look in for it.
std::string configuredCorpusDir();

// Bytes given as hexadecimal pairs, white space ignored: "54 52 0a".
std::string hexBytes(const std::string& hex);

// A readable hex dump for failure messages.
std::string toHex(const std::string& bytes);

// The arguments of a corpus set (sets/NAME.txt): each listed path under the
// corpus folder, in the file's order.
std::vector<std::string> setArguments(const std::filesystem::path& corpus,
                                      const std::filesystem::path& set);

// An executable of that name on PATH, or empty.
std::string findOnPath(const std::string& name);

// A locale in which glibc's gettext translates, for comparisons with it:
// C.UTF-8 where that works, else en_US.UTF-8 made by localedef under dir.
// translates(locale, locpath) tells whether a candidate works (locpath empty
// for the system's locales). Sets both and returns true, or returns false
// when no candidate works.
bool findTranslatingLocale(
    const std::filesystem::path& dir,
    const std::function<bool(const std::string&, const std::string&)>& translates,
    std::string& locale, std::string& locpath);

// Why findTranslatingLocale found nothing, for a skipped test.
inline constexpr const char* kNoTranslatingLocale =
    "no locale in which ngettext translates (C.UTF-8 does not, and localedef could not make "
    "en_US.UTF-8: install the locales package)";

} // namespace mkt::test

// Skips the current test when the real-world corpus is absent.
#define MKT_REQUIRE_CORPUS(dir)                                                                    \
    auto dir##Optional = ::mkt::test::corpusDir();                                                 \
    if (!dir##Optional)                                                                            \
        GTEST_SKIP() << "corpus folder not found beside the repository: "                          \
                     << ::mkt::test::configuredCorpusDir();                                        \
    const std::filesystem::path& dir = *dir##Optional
