// A library that the end-to-end tests preload into the program under test
// to inject faults and take measurements, set up by environment variables:
//
//   MKT_FAULT_READ_PATH, MKT_FAULT_READ_AFTER
//       reads from the file at that path (absolute, without symbolic links)
//       deliver its first MKT_FAULT_READ_AFTER bytes, then fail with EIO;
//   MKT_FAULT_STALL_WRITE
//       the first write to a file whose path holds this text writes half of
//       its bytes and then waits, up to 20 s, before it returns: time for a
//       test to signal the process in the middle of writing that file;
//   MKT_FAULT_PEAK_FILE
//       at exit, the peak resident memory of the program (VmHWM, in KiB,
//       counted from its start, not from the test process that forked it)
//       is written into this file.
//
// It uses the C library only, so that it adds no runtime of its own.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/types.h>
#include <unistd.h>

namespace {

using ReadFunction = ssize_t (*)(int, void*, size_t);
using WriteFunction = ssize_t (*)(int, const void*, size_t);

// The path of the file open on fd, or false.
bool pathOf(int fd, char* path, size_t size) {
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    ssize_t length = ::readlink(link, path, size - 1);
    if (length < 0)
        return false;
    path[length] = '\0';
    return true;
}

off_t offsetOf(int fd) {
    return ::lseek(fd, 0, SEEK_CUR);
}

bool stalledOnce = false;

__attribute__((destructor)) void reportPeak() {
    const char* target = std::getenv("MKT_FAULT_PEAK_FILE");
    if (!target)
        return;
    FILE* status = std::fopen("/proc/self/status", "r");
    if (!status)
        return;
    char line[256];
    long peak = -1;
    while (std::fgets(line, sizeof line, status))
        if (std::strncmp(line, "VmHWM:", 6) == 0)
            peak = std::strtol(line + 6, nullptr, 10);
    std::fclose(status);
    if (FILE* out = std::fopen(target, "w")) {
        std::fprintf(out, "%ld\n", peak);
        std::fclose(out);
    }
}

} // namespace

extern "C" ssize_t read(int fd, void* buffer, size_t count) {
    static ReadFunction next = reinterpret_cast<ReadFunction>(::dlsym(RTLD_NEXT, "read"));
    const char* target = std::getenv("MKT_FAULT_READ_PATH");
    const char* after = std::getenv("MKT_FAULT_READ_AFTER");
    char path[4096];
    if (target && after && pathOf(fd, path, sizeof path) && std::strcmp(path, target) == 0) {
        off_t limit = static_cast<off_t>(std::strtoll(after, nullptr, 10));
        off_t offset = offsetOf(fd);
        if (offset >= limit) {
            errno = EIO;
            return -1;
        }
        if (static_cast<off_t>(count) > limit - offset)
            count = static_cast<size_t>(limit - offset);
    }
    return next(fd, buffer, count);
}

extern "C" ssize_t write(int fd, const void* buffer, size_t count) {
    static WriteFunction next = reinterpret_cast<WriteFunction>(::dlsym(RTLD_NEXT, "write"));
    const char* stall = std::getenv("MKT_FAULT_STALL_WRITE");
    char path[4096];
    if (!stalledOnce && stall && count > 1 && pathOf(fd, path, sizeof path) &&
        std::strstr(path, stall)) {
        stalledOnce = true;
        ssize_t written = next(fd, buffer, count / 2);
        for (int i = 0; i < 2000; ++i) {
            timespec pause{0, 10 * 1000 * 1000};
            ::nanosleep(&pause, nullptr);
        }
        return written;
    }
    return next(fd, buffer, count);
}
