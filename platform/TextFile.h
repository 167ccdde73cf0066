// Buffered line input from a file, with the line-end handling of a text-mode
// stream: a carriage return right before a line feed is removed.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace mkt {

// What one readLine call saw of the line it consumed.
struct LineInfo {
    std::size_t length = 0; // bytes of the line without its line feed, after CR removal
    bool newline = false;   // the line ended with a line feed (not with the end of the file)
    bool mayHoldNul = true; // false when the line is known to hold no NUL byte
};

// Reads a file line by line through one fixed buffer, so that memory stays
// bounded whatever the length of a line. Closes the file when destroyed.
class TextFile {
public:
    // Opens path for reading; returns nothing when it cannot be opened.
    static std::unique_ptr<TextFile> open(const std::string& path);
    // Reads bytes held in memory, line for line as a file holding them; the
    // bytes must outlive it. Such a read never fails.
    static std::unique_ptr<TextFile> fromBytes(std::string_view bytes);

    ~TextFile();
    TextFile(const TextFile&) = delete;
    TextFile& operator=(const TextFile&) = delete;

    // Consumes the next line, up to and including its line feed, and replaces
    // the contents of line with at most maxKeep of its first bytes (without the
    // line feed); the rest of a longer line is skipped, never stored. Returns
    // false, with line empty, when nothing was left to read or a read failed.
    bool readLine(std::string& line, std::size_t maxKeep, LineInfo& info);

    // Consumes the next line exactly like readLine, but hands out the bytes
    // it keeps as a view that stays valid until the next call. The view points
    // into the read buffer; bytes are copied only for a line that runs across
    // the end of one buffer load.
    bool readLineView(std::string_view& line, std::size_t maxKeep, LineInfo& info);

    // A read from the file failed (as opposed to reaching its end).
    bool failed() const { return failed_; }

private:
    struct Key {};

public:
    // Use open() or fromBytes(); the private key keeps construction to them.
    TextFile(Key, int fd, std::string_view bytes = {});

private:
    bool fill();

    static constexpr std::size_t kBufferSize = 64 * 1024;

    int fd_;                  // -1: reading memory_
    std::string_view memory_; // the bytes not yet loaded, when reading memory
    std::unique_ptr<char[]> buffer_;
    std::size_t begin_ = 0;
    std::size_t end_ = 0;
    bool bufferHoldsNul_ = true; // the current buffer load has a NUL byte somewhere
    bool atEnd_ = false;
    bool failed_ = false;
    // The kept bytes of a line that ran across the end of a buffer load.
    std::string spill_;
};

} // namespace mkt
