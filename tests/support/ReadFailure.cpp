// The read() wrapper behind ReadFailure.
#include "tests/support/ReadFailure.h"

#include <cerrno>
#include <sys/types.h>

extern "C" ssize_t __real_read(int fd, void* buffer, std::size_t count);

namespace {

struct Injection {
    bool armed = false;
    int fd = -1; // the descriptor chosen by the first read while armed
    std::size_t left = 0;
    bool struck = false;
};

Injection injection;

} // namespace

extern "C" ssize_t __wrap_read(int fd, void* buffer, std::size_t count) {
    if (!injection.armed)
        return __real_read(fd, buffer, count);
    if (injection.fd < 0)
        injection.fd = fd;
    if (fd != injection.fd)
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
    injection = Injection{true, -1, bytes, false};
}

ReadFailure::~ReadFailure() {
    injection = Injection{};
}

bool ReadFailure::struck() const {
    return injection.struck;
}

} // namespace mkt::test
