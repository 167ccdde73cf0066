// Temporary folders, file helpers and child processes for tests.
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace mkt::test {

// Gives tests scratch folders, whole-file reads and writes, hex conversion, and a way to run a
// program to its end and look at what it did. runProgram is the centre: it forks, sends the
// child's output to files in a TempDir of its own, waits, and reads them back before that folder
// goes away. runCompiler and findTranslatingLocale start their programs through it. The corpus
// helpers find the configured folder and turn a set file into program arguments.
TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "mkt-test-XXXXXX").string();
    // mkdtemp overwrites the X's in place, so it gets a writable, null-terminated copy.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (!::mkdtemp(name.data()))
        throw std::runtime_error("cannot create a temporary folder");
    path_ = name.data();
}

TempDir::~TempDir() {
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

void writeFile(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Also catches a file that could not be opened, since the stream then stays failed through the
    // write.
    if (!out)
        throw std::runtime_error("cannot write " + path.string());
}

// A file that cannot be opened reads as an empty string, the same as an empty file.
std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream contents;
    contents << in.rdbuf();
    return contents.str();
}

std::vector<std::string> entriesOf(const std::filesystem::path& dir) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        names.push_back(entry.path().filename().string());
    // directory_iterator promises no order; sorting lets tests compare against a fixed list.
    std::sort(names.begin(), names.end());
    return names;
}

RunResult runProgram(const std::string& program, const std::vector<std::string>& args,
                     const RunOptions& options) {
    // Files rather than pipes take the output: a pipe could fill up and block the child while the
    // parent only waits.
    TempDir capture;
    std::filesystem::path outPath = capture / "stdout";
    std::filesystem::path errPath = capture / "stderr";
    std::vector<std::string> argvStrings = args;
    if (argvStrings.empty())
        argvStrings.push_back(program);
    std::vector<char*> argv;
    for (std::string& arg : argvStrings)
        argv.push_back(arg.data());
    argv.push_back(nullptr);

    auto start = std::chrono::steady_clock::now();
    pid_t child = ::fork();
    if (child < 0)
        throw std::runtime_error("fork failed");
    if (child == 0) {
        int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        int in = ::open("/dev/null", O_RDONLY);
        if (out < 0 || err < 0 || in < 0)
            ::_exit(126);
        ::dup2(in, 0);
        ::dup2(out, 1);
        ::dup2(err, 2);
        if (!options.workingDirectory.empty() && ::chdir(options.workingDirectory.c_str()) != 0)
            ::_exit(126);
        // Set in the child, the limits survive execv and leave the test process unrestricted. This
        // one also covers the captured output, which goes to regular files.
        if (options.fileSizeLimit) {
            rlimit limit{*options.fileSizeLimit, *options.fileSizeLimit};
            ::setrlimit(RLIMIT_FSIZE, &limit);
        }
        if (options.addressSpaceLimit) {
            rlimit limit{*options.addressSpaceLimit, *options.addressSpaceLimit};
            ::setrlimit(RLIMIT_AS, &limit);
        }
        ::execv(program.c_str(), argv.data());
        ::_exit(127);
    }
    int status = 0;
    rusage usage{};
    // wait4 reports the usage of this one child, where RUSAGE_CHILDREN would mix in earlier ones.
    // The loop retries when a signal interrupts the wait.
    while (::wait4(child, &status, 0, &usage) < 0) {
    }
    RunResult result;
    result.seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    result.peakKilobytes = usage.ru_maxrss;
    // A child killed by SIGKILL gives 128 + 9 = 137, which a plain exit(137) would give too.
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    result.out = readFile(outPath);
    result.err = readFile(errPath);
    return result;
}

RunResult runCompiler(const std::filesystem::path& directory,
                      const std::vector<std::string>& args) {
    std::vector<std::string> argv{MKT_EXECUTABLE};
    argv.insert(argv.end(), args.begin(), args.end());
    RunOptions options;
    options.workingDirectory = directory;
    return runProgram(MKT_EXECUTABLE, argv, options);
}

std::string configuredCorpusDir() {
    return MKT_CORPUS_DIR;
}

std::optional<std::filesystem::path> corpusDir() {
    std::filesystem::path dir = MKT_CORPUS_DIR;
    std::error_code ignored;
    // The folder counts as present only if it has a po subfolder.
    if (!std::filesystem::is_directory(dir / "po", ignored))
        return std::nullopt;
    return std::filesystem::canonical(dir, ignored);
}

std::string hexBytes(const std::string& hex) {
    std::string bytes;
    // The high digit waiting for its partner, or -1 between bytes. For "54" it holds 5, then 5 *
    // 16 + 4 = 84 is appended. Other characters are skipped even inside a pair, and an odd last
    // digit is dropped.
    int pending = -1;
    for (char c : hex) {
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            continue;
        if (pending < 0) {
            pending = digit;
        } else {
            bytes.push_back(static_cast<char>(pending * 16 + digit));
            pending = -1;
        }
    }
    return bytes;
}

std::string toHex(const std::string& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // Through unsigned char, byte E4 splits into 14 and 4; a negative char would index before
        // the table.
        unsigned char c = static_cast<unsigned char>(bytes[i]);
        // Separators go before a byte, not after it, so lines hold 16 bytes and the dump has no
        // trailing blank.
        if (i > 0)
            hex.push_back(i % 16 == 0 ? '\n' : ' ');
        hex.push_back(digits[c >> 4]);
        hex.push_back(digits[c & 15]);
    }
    return hex;
}

std::vector<std::string> setArguments(const std::filesystem::path& corpus,
                                      const std::filesystem::path& set) {
    std::ifstream in(set);
    std::vector<std::string> args;
    for (std::string line; std::getline(in, line);)
        if (!line.empty())
            args.push_back((corpus / line).string());
    return args;
}

std::string findOnPath(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::istringstream folders(path ? path : "");
    for (std::string folder; std::getline(folders, folder, ':');) {
        // An empty PATH entry means the current folder.
        std::filesystem::path candidate =
            std::filesystem::path(folder.empty() ? "." : folder) / name;
        std::error_code ignored;
        // Folders can pass the X_OK test as well, hence the check for a regular file.
        if (std::filesystem::is_regular_file(candidate, ignored) &&
            access(candidate.c_str(), X_OK) == 0)
            return candidate.string();
    }
    return {};
}

bool findTranslatingLocale(
    const std::filesystem::path& dir,
    const std::function<bool(const std::string&, const std::string&)>& translates,
    std::string& locale, std::string& locpath) {
    // C.UTF-8 translates in recent glibc; else a locale of our own.
    if (translates("C.UTF-8", "")) {
        locale = "C.UTF-8";
        locpath.clear();
        return true;
    }
    std::string localedef = findOnPath("localedef");
    if (localedef.empty())
        return false;
    std::filesystem::path where = dir / "locales";
    std::filesystem::create_directories(where);
    // The output name contains a slash, which makes localedef write into that folder instead of
    // the system's locale archive.
    RunResult made = runProgram(
        localedef, {localedef, "-i", "en_US", "-f", "UTF-8", (where / "en_US.UTF-8").string()});
    // localedef exits with 1 when it gave warnings but still wrote the locale, so only higher
    // codes count as failure and translates has the last word.
    if (made.exitCode > 1 || !translates("en_US.UTF-8", where.string()))
        return false;
    locale = "en_US.UTF-8";
    locpath = where.string();
    return true;
}

} // namespace mkt::test
