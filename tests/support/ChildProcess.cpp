// Starting, signalling and reaping child processes for tests.
#include "tests/support/ChildProcess.h"

#include "tests/support/TestSupport.h"

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <stdexcept>
#include <string_view>
#include <sys/wait.h>
#include <unistd.h>

// Runs a program in a forked child whose environment, standard descriptors and signal dispositions
// are picked by the caller, with its output captured in files of a private folder. The constructor
// builds the strings and pointer arrays before the fork, so that the child needs no heap
// allocation on its way to execve. pid_ ties the methods together: it is positive while the child
// has not been reaped, wait sets it to -1, and signal and the destructor act only on a positive
// one.
extern char** environ;

namespace mkt::test {

namespace {

// The tests' environment with the given NAME=VALUE pairs put over it.
std::vector<std::string> childEnvironment(std::vector<std::string> additions) {
    std::vector<std::string> result;
    auto nameOf = [](std::string_view pair) { return pair.substr(0, pair.find('=')); };
    for (char** entry = environ; *entry; ++entry) {
        std::string_view pair(*entry);
        // An inherited entry gives way to an addition of the same name: with LANG=C added, an
        // inherited LANG=de_DE is left out.
        bool replaced = std::any_of(additions.begin(), additions.end(), [&](const auto& added) {
            return nameOf(added) == nameOf(pair);
        });
        if (!replaced)
            result.emplace_back(pair);
    }
    result.insert(result.end(), additions.begin(), additions.end());
    return result;
}

std::filesystem::path newCaptureDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "mkt-child-XXXXXX").string();
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error("cannot create a capture folder");
    // mkdtemp has written the chosen name over the X's in pattern itself.
    return pattern;
}

} // namespace

ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& args,
                           const ChildOptions& options)
    : capture_(newCaptureDir()) {
    std::vector<std::string> environment = options.environment;
    if (options.withFaultShim) {
        environment.push_back(std::string("LD_PRELOAD=") + MKT_FAULT_SHIM);
        // A sanitized program wants its runtime first; the shim comes first.
        const char* asan = std::getenv("ASAN_OPTIONS");
        // An inherited detect_leaks=0 becomes detect_leaks=0:verify_asan_link_order=0; an unset or
        // empty value adds no colon.
        environment.push_back(std::string("ASAN_OPTIONS=") + (asan && *asan ? asan : "") +
                              (asan && *asan ? ":" : "") + "verify_asan_link_order=0");
    }
    std::vector<std::string> envStrings = childEnvironment(environment);
    std::vector<std::string> argStrings = args;
    std::vector<char*> argv;
    for (std::string& arg : argStrings)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (std::string& pair : envStrings)
        envp.push_back(pair.data());
    envp.push_back(nullptr);
    std::string outPath = (capture_ / "stdout").string();
    std::string errPath = (capture_ / "stderr").string();
    auto closed = [&](int fd) {
        return std::find(options.closedDescriptors.begin(), options.closedDescriptors.end(), fd) !=
               options.closedDescriptors.end();
    };

    pid_ = ::fork();
    if (pid_ < 0)
        throw std::runtime_error("fork failed");
    // The parent is done. Everything below runs in the child and must end in execve or _exit,
    // which leaves alone the exit handlers and buffered output copied from the test process.
    if (pid_ != 0)
        return;
    int in = ::open("/dev/null", O_RDONLY);
    int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (in < 0 || out < 0 || err < 0)
        ::_exit(126);
    const int sources[] = {in, out, err};
    for (int fd = 0; fd <= 2; ++fd) {
        if (closed(fd))
            ::close(fd);
        else
            ::dup2(sources[fd], fd);
    }
    for (int source : sources)
        if (source > 2)
            ::close(source);
    // Comes after the capture files are in place, so that the pipe replaces the file on that
    // descriptor.
    for (int fd : options.brokenPipes) {
        int ends[2];
        if (::pipe(ends) != 0)
            ::_exit(126);
        ::close(ends[0]);
        ::dup2(ends[1], fd);
        ::close(ends[1]);
    }
    // execve resets handlers but passes on ignored signals and the blocked mask, so both are
    // cleared here. The requested ones are ignored afterwards, or this loop would undo them.
    for (int number = 1; number < NSIG; ++number)
        std::signal(number, SIG_DFL);
    for (int number : options.ignoredSignals)
        std::signal(number, SIG_IGN);
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    if (!options.workingDirectory.empty() && ::chdir(options.workingDirectory.c_str()) != 0)
        ::_exit(126);
    ::execve(program.c_str(), argv.data(), envp.data());
    ::_exit(127);
}

ChildProcess::~ChildProcess() {
    if (pid_ > 0) {
        ::kill(pid_, SIGKILL);
        int status = 0;
        ::waitpid(pid_, &status, 0);
    }
    std::error_code ignored;
    std::filesystem::remove_all(capture_, ignored);
}

void ChildProcess::signal(int number) {
    if (pid_ > 0)
        ::kill(pid_, number);
}

ChildResult ChildProcess::wait() {
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0) {
    }
    pid_ = -1;
    ChildResult result;
    result.signaled = WIFSIGNALED(status);
    // Death by SIGTERM gives 15 with signaled set, while exit(15) gives 15 without it.
    result.code = result.signaled ? WTERMSIG(status) : WEXITSTATUS(status);
    result.out = readFile(capture_ / "stdout");
    result.err = readFile(capture_ / "stderr");
    return result;
}

} // namespace mkt::test
