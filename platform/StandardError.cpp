// Standard error written in few system calls.
#include "platform/StandardError.h"

#include <cerrno>
#include <unistd.h>

namespace mkt {

// Writes the collected bytes, resuming after a partial write, until none are left or a write
// fails, and empties the buffer either way; overflow calls it to make room for one more byte.
int DescriptorBuffer::sync() {
    const char* at = pbase();
    while (at < pptr()) {
        ssize_t written = ::write(fd_, at, static_cast<std::size_t>(pptr() - at));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            failed_ = true;
            break;
        }
        at += written;
    }
    setp(buffer_, buffer_ + sizeof buffer_);
    return failed_ && onFailure_ == OnFailure::Report ? -1 : 0;
}

DescriptorBuffer::int_type DescriptorBuffer::overflow(int_type c) {
    if (sync() != 0)
        return traits_type::eof();
    // An eof argument asks for the flush alone, so nothing is stored.
    if (traits_type::eq_int_type(c, traits_type::eof()))
        return traits_type::not_eof(c);
    *pptr() = traits_type::to_char_type(c);
    pbump(1);
    return c;
}

} // namespace mkt
