// Atomic file replacement through a temporary file and rename.
#include "archive/AtomicFile.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace mkt {

namespace {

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

bool replaceFile(const std::string& path, std::string_view bytes) {
    std::string name;
    int fd = createTemporary(path, name);
    if (fd < 0)
        return false;
    bool ok = writeAll(fd, bytes);
    ok = (::close(fd) == 0) && ok;
    ok = ok && ::rename(name.c_str(), path.c_str()) == 0;
    if (!ok)
        ::unlink(name.c_str());
    return ok;
}

} // namespace mkt
