// Standard error written in few system calls.
#include "platform/StandardError.h"

#include <cerrno>
#include <unistd.h>

namespace mkt {

int StandardErrorBuffer::sync() {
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

StandardErrorBuffer::int_type StandardErrorBuffer::overflow(int_type c) {
    sync();
    if (traits_type::eq_int_type(c, traits_type::eof()))
        return traits_type::not_eof(c);
    *pptr() = traits_type::to_char_type(c);
    pbump(1);
    return c;
}

} // namespace mkt
