// The read() wrapper behind ReadFailure.
#include "tests/support/ReadFailure.h"

#include <cerrno>
#include <sys/stat.h>
#include <sys/types.h>

extern "C" ssize_t __real_read(int fd, void* buffer, std::size_t count);

namespace {

struct Injection {
    bool armed = false;
    // The file chosen by the first read while armed, by device and inode,
    // since a later file may get the same descriptor number.
    bool chosen = false;
    dev_t device = 0;
    ino_t inode = 0;
    std::size_t left = 0;
    bool struck = false;
};

Injection injection;

bool isChosen(int fd) {
    struct stat info {};
    if (::fstat(fd, &info) != 0)
        return false;
    if (!injection.chosen) {
        injection.chosen = true;
        injection.device = info.st_dev;
        injection.inode = info.st_ino;
    }
    return info.st_dev == injection.device && info.st_ino == injection.inode;
}

} // namespace

extern "C" ssize_t __wrap_read(int fd, void* buffer, std::size_t count) {
    if (!injection.armed || !isChosen(fd))
        return __real_read(fd, buffer, count);
    if (injection.left == 0) {
        injection.struck = true;
        errno = EIO;
        return -1;
    }
    ssize_t got = __real_read(fd, buffer, count < injection.left ? count : injection.left);
    if (got > 0)
        injection.left -= static_cast<std::size_t>(got);
    return got;
}

namespace mkt::test {

ReadFailure::ReadFailure(std::size_t bytes) {
    injection = Injection{};
    injection.armed = true;
    injection.left = bytes;
}

ReadFailure::~ReadFailure() {
    injection = Injection{};
}

bool ReadFailure::struck() const {
    return injection.struck;
}

} // namespace mkt::test
