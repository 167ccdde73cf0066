// Standard error (and output) as a stream buffer of its own.
#pragma once

#include <streambuf>

namespace mkt {

// A descriptor's output, collected and written in a few system calls rather
// than one for every piece of every message; its user flushes it after each
// file. Not std::cerr or std::cout: setting up the eight standard streams is
// a tenth of a run's start.
class DescriptorBuffer : public std::streambuf {
public:
    // What a write that fails (EPIPE, a full disk, a closed descriptor) does:
    // Drop loses the bytes, as stdio drops a message, and the stream stays
    // usable; Report makes this and every later flush fail, so that the
    // stream's state tells the caller.
    enum class OnFailure { Drop, Report };

    DescriptorBuffer(int fd, OnFailure onFailure) : fd_(fd), onFailure_(onFailure) {
        setp(buffer_, buffer_ + sizeof buffer_);
    }
    DescriptorBuffer(const DescriptorBuffer&) = delete;
    DescriptorBuffer& operator=(const DescriptorBuffer&) = delete;
    ~DescriptorBuffer() override { sync(); }

protected:
    int sync() override;
    int_type overflow(int_type c) override;

private:
    int fd_;
    OnFailure onFailure_;
    bool failed_ = false;
    char buffer_[64 * 1024];
};

// Standard error; a message that cannot be written is dropped.
class StandardErrorBuffer : public DescriptorBuffer {
public:
    StandardErrorBuffer() : DescriptorBuffer(2, OnFailure::Drop) {}
};

} // namespace mkt
