// mktranslations: compiles PO catalogs and codepage files into translations.dat.
#include "archive/ReplaceFile.h"
#include "driver/Run.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <ostream>
#include <streambuf>
#include <unistd.h>

namespace {

// Standard error, collected and written in a few system calls rather than one
// for every piece of every message; the run flushes it after each file. Not
// std::cerr: setting up the eight standard streams is a tenth of a run's
// start. A message that cannot be written is dropped, as stdio drops it.
class StandardErrorBuffer : public std::streambuf {
public:
    StandardErrorBuffer() { setp(buffer_, buffer_ + sizeof buffer_); }
    StandardErrorBuffer(const StandardErrorBuffer&) = delete;
    StandardErrorBuffer& operator=(const StandardErrorBuffer&) = delete;
    ~StandardErrorBuffer() override { sync(); }

protected:
    int sync() override {
        const char* at = pbase();
        while (at < pptr()) {
            ssize_t written = ::write(2, at, static_cast<std::size_t>(pptr() - at));
            if (written < 0 && errno == EINTR)
                continue;
            if (written <= 0)
                break;
            at += written;
        }
        setp(buffer_, buffer_ + sizeof buffer_);
        return 0;
    }

    int_type overflow(int_type c) override {
        sync();
        if (traits_type::eq_int_type(c, traits_type::eof()))
            return traits_type::not_eof(c);
        *pptr() = traits_type::to_char_type(c);
        pbump(1);
        return c;
    }

private:
    char buffer_[64 * 1024];
};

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
    static StandardErrorBuffer messages;
    std::ostream diag(&messages);
    int status = mkt::runCompiler(argc, argv, diag);
    diag.flush();
    return status;
}
