// Atomic file replacement through a temporary file and rename.
#include "platform/ReplaceFile.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <signal.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace mkt {

namespace {

constexpr int kCleanupSignals[] = {SIGINT, SIGTERM, SIGHUP};

// The temporary files that a signal must remove, null in a free slot (more
// than one while a replaceFile runs inside another's beforeRename). A slot is
// set and cleared only while the cleanup signals are blocked, so a handler
// never sees it half-changed, and it points into a string that outlives the
// setting.
constexpr std::size_t kPendingSlots = 4;
const char* volatile pendingTemporaries[kPendingSlots] = {};

// Notes name in a free slot; the slot, or kPendingSlots when none is free
// (the file is then not removed on a signal). Under CleanupSignalsBlocked.
std::size_t notePending(const char* name) {
    for (std::size_t slot = 0; slot < kPendingSlots; ++slot) {
        if (!pendingTemporaries[slot]) {
            pendingTemporaries[slot] = name;
            return slot;
        }
    }
    return kPendingSlots;
}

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
    for (const char* volatile& slot : pendingTemporaries)
        if (const char* name = slot)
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
// mode a plain create gives (0666 less the umask), and locks it for as long
// as the process keeps it open; -1 when that fails. A file system without
// locks leaves the file unlocked, and no run removes it then (see
// removeStaleTemporaries).
int createTemporary(const std::string& path, std::string& name) {
    static unsigned attempt = 0;
    for (int tries = 0; tries < 100; ++tries) {
        name = path + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(attempt++);
        int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0)
            ::flock(fd, LOCK_EX | LOCK_NB);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

// The process ID in a temporary file's name after its prefix: "PID-N" with
// both numbers in decimal digits and nothing else; nothing otherwise.
std::optional<pid_t> writerOf(std::string_view rest) {
    std::size_t dash = rest.find('-');
    if (dash == std::string_view::npos || dash == 0 || dash + 1 == rest.size())
        return std::nullopt;
    for (std::size_t i = 0; i < rest.size(); ++i)
        if (i != dash && (rest[i] < '0' || rest[i] > '9'))
            return std::nullopt;
    pid_t pid = 0;
    auto [end, error] = std::from_chars(rest.data(), rest.data() + dash, pid);
    if (error != std::errc() || end != rest.data() + dash || pid <= 0)
        return std::nullopt;
    return pid;
}

struct DirCloser {
    void operator()(DIR* dir) const { ::closedir(dir); }
};

// Removes the temporary files of path left by runs that died before they
// could (SIGKILL, a crash, a power cut). Only a file that is provably no live
// writer's goes: a regular file whose name is path's with ".tmp-PID-N", whose
// PID names no process here (a live writer's does, also in the moment
// between creating and locking its file), and whose lock this run takes at
// once (a writer holds it while it lives, also one on another machine or in
// another PID namespace). Anything else, or anything uncertain, stays.
void removeStaleTemporaries(const std::string& path) {
    std::size_t slash = path.rfind('/');
    std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
    std::string prefix = (slash == std::string::npos ? path : path.substr(slash + 1)) + ".tmp-";
    std::unique_ptr<DIR, DirCloser> dir(::opendir(folder.c_str()));
    if (!dir)
        return;
    const int dirFd = ::dirfd(dir.get());
    while (const dirent* entry = ::readdir(dir.get())) {
        std::string_view name(entry->d_name);
        if (!name.starts_with(prefix))
            continue;
        std::optional<pid_t> writer = writerOf(name.substr(prefix.size()));
        if (!writer || *writer == ::getpid() || ::kill(*writer, 0) == 0 || errno != ESRCH)
            continue;
        int fd = ::openat(dirFd, entry->d_name, O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
        if (fd < 0)
            continue;
        struct stat opened {};
        struct stat named {};
        // Unlinked only while locked, and only when the name still is the
        // file that was locked.
        if (::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) &&
            ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
            ::fstatat(dirFd, entry->d_name, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
            named.st_dev == opened.st_dev && named.st_ino == opened.st_ino)
            ::unlinkat(dirFd, entry->d_name, 0);
        ::close(fd);
    }
}

} // namespace

bool replaceFile(const std::string& path, const std::function<bool(const WritePiece&)>& produce,
                 int* failure, const std::function<bool()>& beforeRename) {
    int error = 0;
    std::string name;
    int fd = -1;
    std::size_t slot = kPendingSlots;
    {
        CleanupSignalsBlocked blocked;
        fd = createTemporary(path, name);
        if (fd >= 0)
            slot = notePending(name.c_str());
        else
            error = errno;
    }
    if (fd < 0) {
        if (failure)
            *failure = error;
        return false;
    }
    bool ok = produce([fd, &error](std::string_view piece) {
        if (writeAll(fd, piece))
            return true;
        if (error == 0)
            error = errno;
        return false;
    });
    // A second descriptor keeps the lock past the checked close, up to the
    // rename.
    int lock = ::dup(fd);
    if (::close(fd) != 0) {
        if (ok)
            error = errno;
        ok = false;
    }
    ok = ok && (!beforeRename || beforeRename());
    {
        CleanupSignalsBlocked blocked;
        if (ok && ::rename(name.c_str(), path.c_str()) != 0) {
            error = errno;
            ok = false;
        }
        if (!ok)
            ::unlink(name.c_str());
        if (slot < kPendingSlots)
            pendingTemporaries[slot] = nullptr;
    }
    if (lock >= 0)
        ::close(lock);
    removeStaleTemporaries(path);
    if (failure)
        *failure = ok ? 0 : error;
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
