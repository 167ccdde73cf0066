// The raw lines of a PO file, and a header field's place in them.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace mkt::conv {

// One line of the input: its text and its line end, kept apart.
struct SourceLine {
    std::string_view text;
    std::string_view end; // "\n", "\r\n" or nothing
};

std::vector<SourceLine> splitLines(std::string_view bytes);

// A header field's value in one raw line: [begin, end) of the line's bytes.
struct FieldSpot {
    long line = 0; // 0: not found
    std::size_t begin = 0;
    std::size_t end = 0;
};

// The value of the field key ("charset=", "Language:") in the first of the
// lines entryLines (1-based numbers into lines) whose string holds it.
FieldSpot findField(const std::vector<SourceLine>& lines, const std::vector<long>& entryLines,
                    std::string_view key);

} // namespace mkt::conv
