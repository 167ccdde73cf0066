// Standard error as a stream buffer of its own.
#pragma once

#include <streambuf>

namespace mkt {

// Standard error, collected and written in a few system calls rather than one
// for every piece of every message; its user flushes it after each file. Not
// std::cerr: setting up the eight standard streams is a tenth of a run's
// start. A message that cannot be written (EPIPE, a full disk, a closed
// descriptor) is dropped, as stdio drops it, and the stream stays usable.
class StandardErrorBuffer : public std::streambuf {
public:
    StandardErrorBuffer() { setp(buffer_, buffer_ + sizeof buffer_); }
    StandardErrorBuffer(const StandardErrorBuffer&) = delete;
    StandardErrorBuffer& operator=(const StandardErrorBuffer&) = delete;
    ~StandardErrorBuffer() override { sync(); }

protected:
    int sync() override;
    int_type overflow(int_type c) override;

private:
    char buffer_[64 * 1024];
};

} // namespace mkt
