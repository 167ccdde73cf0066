// Buffered line input with carriage-return removal before line feeds.
#include "platform/TextFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace mkt {

// Splits a file or a block of memory into lines through one 64 KiB buffer. fill loads the buffer
// from either source, and the bytes from begin_ up to end_ are those not yet consumed.
// readLineView serves a line whose line feed is in the current load straight from the buffer and
// leaves the others to readLine, which joins the pieces across loads. After a false result,
// failed() tells a read error from the end of the input.
std::unique_ptr<TextFile> TextFile::open(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    return std::make_unique<TextFile>(Key{}, fd);
}

std::unique_ptr<TextFile> TextFile::fromBytes(std::string_view bytes) {
    return std::make_unique<TextFile>(Key{}, -1, bytes);
}

TextFile::TextFile(Key, int fd, std::string_view bytes)
    : fd_(fd), memory_(bytes), buffer_(std::make_unique_for_overwrite<char[]>(kBufferSize)) {}

TextFile::~TextFile() {
    if (fd_ >= 0)
        ::close(fd_);
}

bool TextFile::fill() {
    begin_ = 0;
    end_ = 0;
    if (atEnd_ || failed_)
        return false;
    if (fd_ < 0) {
        // Memory loads as a file does, one buffer at a time.
        end_ = std::min(kBufferSize, memory_.size());
        if (end_ == 0) {
            atEnd_ = true;
            return false;
        }
        std::memcpy(buffer_.get(), memory_.data(), end_);
        memory_.remove_prefix(end_);
        bufferHoldsNul_ = std::memchr(buffer_.get(), '\0', end_) != nullptr;
        return true;
    }
    for (;;) {
        ssize_t got = ::read(fd_, buffer_.get(), kBufferSize);
        if (got > 0) {
            end_ = static_cast<std::size_t>(got);
            // One scan per load spares every line of a text file its own.
            bufferHoldsNul_ = std::memchr(buffer_.get(), '\0', end_) != nullptr;
            return true;
        }
        if (got == 0) {
            atEnd_ = true;
            return false;
        }
        // An interrupted read is tried again; another error sets failed_, after which fill does
        // not read again.
        if (errno != EINTR) {
            failed_ = true;
            return false;
        }
    }
}

bool TextFile::readLine(std::string& line, std::size_t maxKeep, LineInfo& info) {
    line.clear();
    info = LineInfo{};
    bool consumed = false;
    // A carriage return at the end of a buffer load is held back until the next
    // byte shows whether a line feed follows it.
    bool heldReturn = false;
    // Counts the bytes past maxKeep too, so info.length shows the caller that a line was cut.
    auto keep = [&](const char* bytes, std::size_t count) {
        info.length += count;
        if (line.size() < maxKeep)
            line.append(bytes, std::min(count, maxKeep - line.size()));
    };
    for (;;) {
        if (begin_ == end_ && !fill())
            break;
        consumed = true;
        const char* start = buffer_.get() + begin_;
        std::size_t available = end_ - begin_;
        const char* feed = static_cast<const char*>(std::memchr(start, '\n', available));
        std::size_t count = feed ? static_cast<std::size_t>(feed - start) : available;
        // The loads "ab\r" and "\ncd" give the line "ab", while "ab\r" and "cd\n" give "ab\rcd"
        // with length 5.
        if (heldReturn) {
            heldReturn = false;
            if (!(feed && count == 0))
                keep("\r", 1);
        }
        if (count > 0 && start[count - 1] == '\r') {
            --count;
            if (!feed)
                heldReturn = true;
        }
        keep(start, count);
        if (feed) {
            begin_ += static_cast<std::size_t>(feed - start) + 1;
            info.newline = true;
            return true;
        }
        begin_ = end_;
    }
    // A line cut short by a failed read is discarded, even if some of its bytes were consumed.
    if (failed_) {
        line.clear();
        return false;
    }
    if (heldReturn)
        keep("\r", 1);
    // True for a last line without a line feed; input that ends in a line feed yields no extra
    // empty line.
    return consumed;
}

bool TextFile::readLineView(std::string_view& line, std::size_t maxKeep, LineInfo& info) {
    if (begin_ < end_) {
        const char* start = buffer_.get() + begin_;
        std::size_t available = end_ - begin_;
        if (const void* found = std::memchr(start, '\n', available)) {
            std::size_t count = static_cast<std::size_t>(static_cast<const char*>(found) - start);
            // Must come before the carriage return is taken off count, or begin_ would stop at the
            // line feed.
            begin_ += count + 1;
            if (count > 0 && start[count - 1] == '\r')
                --count;
            info.length = count;
            info.newline = true;
            info.mayHoldNul = bufferHoldsNul_;
            line = std::string_view(start, std::min(count, maxKeep));
            return true;
        }
    }
    // begin_ has not moved, so readLine starts at the same line's first byte. It leaves mayHoldNul
    // true, since bufferHoldsNul_ covers only the latest load.
    bool got = readLine(spill_, maxKeep, info);
    line = spill_;
    return got;
}

} // namespace mkt
