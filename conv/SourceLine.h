// The raw lines of a PO file, and a header field's place in them.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace mkt::conv {

// One line of the input: its text and its line end, kept apart.
struct SourceLine {
    std::string_view text;
    std::string_view end; // "\n", "\r\n" or nothing
};

std::vector<SourceLine> splitLines(std::string_view bytes);

// Where a line's text is: [begin, end) of the line's bytes.
struct TextSpan {
    std::size_t begin = 0;
    std::size_t end = 0;
};

// The inside of the first quoted string of a msgstr keyword line or a string
// line (one that starts, after blanks, with "msgstr" or a quote), up to its
// closing quote or the line's end: the only bytes that hold translation
// text. Empty for any other line.
TextSpan stringSpan(std::string_view line);

// The place of the first control byte (0x00-0x1F) other than a tab in text,
// which a PO string cannot hold (a tab is written as \t), or npos.
std::size_t findUnwritableControl(std::string_view text);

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

// The charset that the compiler reads from the header entries of the PO
// text, each given by its msgstr lines (1-based line numbers), in file
// order: the last
// charset= value of their unquoted texts; empty for none.
std::string charsetAsRead(std::string_view text, const std::vector<std::vector<long>>& headers);

} // namespace mkt::conv
