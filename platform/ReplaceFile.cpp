// Atomic file replacement through a temporary file and rename.
#include "platform/ReplaceFile.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <signal.h>
#include <string>
#include <unistd.h>

namespace mkt {

namespace {

constexpr int kCleanupSignals[] = {SIGINT, SIGTERM, SIGHUP};

// The temporary file that a signal must remove, or null. It is set and
// cleared only while the cleanup signals are blocked, so a handler never sees
// it half-changed, and it points into a string that outlives the setting.
const char* volatile pendingTemporary = nullptr;

// Blocks the cleanup signals for its lifetime. Creating the temporary file
// and noting its name, like renaming it and forgetting the name, happen under
// it, so that no signal falls between the two.
class CleanupSignalsBlocked {
public:
    CleanupSignalsBlocked() {
        sigset_t set;
        sigemptyset(&set);
        for (int signal : kCleanupSignals)
            sigaddset(&set, signal);
        ::sigprocmask(SIG_BLOCK, &set, &previous_);
    }
    ~CleanupSignalsBlocked() { ::sigprocmask(SIG_SETMASK, &previous_, nullptr); }
    CleanupSignalsBlocked(const CleanupSignalsBlocked&) = delete;
    CleanupSignalsBlocked& operator=(const CleanupSignalsBlocked&) = delete;

private:
    sigset_t previous_;
};

// Async-signal-safe: unlink, sigaction, sigprocmask and raise only.
extern "C" void removeTemporaryAndRaise(int signal) {
    if (const char* name = pendingTemporary)
        ::unlink(name);
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    ::sigaction(signal, &action, nullptr);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, signal);
    ::sigprocmask(SIG_UNBLOCK, &set, nullptr);
    ::raise(signal);
    ::_exit(128 + signal); // not reached: the default action ends the process
}

bool writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

// Creates a new file beside path under a name nobody else holds, with the
// mode a plain create gives (0666 less the umask); -1 when that fails.
int createTemporary(const std::string& path, std::string& name) {
    static unsigned attempt = 0;
    for (int tries = 0; tries < 100; ++tries) {
        name = path + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(attempt++);
        int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

} // namespace

bool replaceFile(const std::string& path, const std::function<bool(const WritePiece&)>& produce) {
    std::string name;
    int fd = -1;
    {
        CleanupSignalsBlocked blocked;
        fd = createTemporary(path, name);
        if (fd >= 0)
            pendingTemporary = name.c_str();
    }
    if (fd < 0)
        return false;
    bool ok = produce([fd](std::string_view piece) { return writeAll(fd, piece); });
    ok = (::close(fd) == 0) && ok;
    CleanupSignalsBlocked blocked;
    ok = ok && ::rename(name.c_str(), path.c_str()) == 0;
    if (!ok)
        ::unlink(name.c_str());
    pendingTemporary = nullptr;
    return ok;
}

void removeTemporaryFileOnSignals() {
    for (int signal : kCleanupSignals) {
        struct sigaction current {};
        if (::sigaction(signal, nullptr, &current) != 0 || current.sa_handler == SIG_IGN)
            continue;
        struct sigaction action {};
        action.sa_handler = removeTemporaryAndRaise;
        sigemptyset(&action.sa_mask);
        for (int other : kCleanupSignals)
            sigaddset(&action.sa_mask, other);
        ::sigaction(signal, &action, nullptr);
    }
}

} // namespace mkt
