// A child process of the tests that they can signal while it runs: started
// with a chosen environment, signal dispositions and standard descriptors.
#pragma once

#include <filesystem>
#include <string>
#include <sys/types.h>
#include <vector>

namespace mkt::test {

struct ChildOptions {
    std::filesystem::path workingDirectory; // empty: the current one
    // NAME=VALUE pairs set on top of the tests' own environment.
    std::vector<std::string> environment;
    // Of 0, 1 and 2: closed in the child instead of being captured (standard
    // input otherwise reads /dev/null).
    std::vector<int> closedDescriptors;
    // Of 1 and 2: the writing end of a pipe whose reading end is closed, so
    // that every write to it fails with EPIPE or raises SIGPIPE.
    std::vector<int> brokenPipes;
    // Ignored when the child starts; every other signal is at its default
    // and none is blocked.
    std::vector<int> ignoredSignals;
    // Runs the child with the test's fault library preloaded
    // (tests/support/FaultShim.cpp), configured through environment.
    bool withFaultShim = false;
};

struct ChildResult {
    bool signaled = false; // ended by a signal, not by exit
    int code = 0;          // the exit code, or the signal that ended it
    std::string out;
    std::string err;
};

class ChildProcess {
public:
    // Starts program with args (argv[0] first).
    ChildProcess(const std::string& program, const std::vector<std::string>& args,
                 const ChildOptions& options = {});
    // Kills and reaps a child that was not waited for.
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    void signal(int number);

    // Waits for the end and collects standard output and error.
    ChildResult wait();

private:
    std::filesystem::path capture_;
    pid_t pid_ = -1;
};

} // namespace mkt::test
