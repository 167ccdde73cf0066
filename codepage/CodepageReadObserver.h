// What the codepage file reader does with each line, for tools that explain it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace mkt {

// Where the scan of a mapping line stopped and why it failed.
struct MappingScanDetail {
    std::size_t end = 0;     // offset just past the last number read
    bool outOfRange = false; // a number lies outside the signed 32-bit range
};

// Told by readCodepageFile what it decides, in reading order. Views are valid
// only during the call. The reader makes no call when given no observer.
// Like the PO reader's observer, the one exception to plain classes without
// virtuals (see PoReadObserver).
class CodepageReadObserver {
public:
    virtual ~CodepageReadObserver() = default;

    // The next line as the reader looks at it; lineFeed is false for a last
    // line that the end of the file ends.
    virtual void lineRead(std::string_view /*text*/, bool /*lineFeed*/) {}
    // The line just read is a mapping line: numbers read by the scan (0: the
    // line is malformed and the file rejected), and the word it gives.
    virtual void mappingScanned(int /*numbers*/, const MappingScanDetail& /*detail*/,
                                std::uint32_t /*word*/) {}
    // A read failed before the end of the file.
    virtual void readFailed() {}
    // Reading stopped, with count mappings gathered.
    virtual void readingEnded(std::uint32_t /*count*/) {}
};

} // namespace mkt
