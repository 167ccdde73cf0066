// mktranslations: compiles PO catalogs and codepage files into translations.dat.
#include "archive/AtomicFile.h"
#include "driver/Run.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <iostream>
#include <unistd.h>

namespace {

// Opens a closed standard input, output or error on /dev/null, so that no
// file the run opens takes descriptors 0 to 2 and receives messages.
void openClosedStandardDescriptors() {
    for (int fd = 0; fd <= 2; ++fd) {
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF)
            continue;
        // The lowest free descriptor is fd itself, since those below are open.
        int opened = ::open("/dev/null", O_RDWR);
        if (opened >= 0 && opened != fd)
            ::close(opened);
    }
}

} // namespace

int main(int argc, char** argv) {
    openClosedStandardDescriptors();
    // An interrupted run removes its temporary archive.
    mkt::removeTemporaryFileOnSignals();
    // A file-size limit then fails the write like any other error instead of
    // killing the process with its temporary file left behind.
    std::signal(SIGXFSZ, SIG_IGN);
    // Messages are collected and written in a few system calls, not one for
    // every piece of every message; the run flushes them after each file.
    static char messages[64 * 1024];
    std::setvbuf(stderr, messages, _IOFBF, sizeof messages);
    std::cerr.unsetf(std::ios_base::unitbuf);
    return mkt::runCompiler(argc, argv, std::cerr);
}
