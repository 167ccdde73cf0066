// Where a character of a field's unquoted text stands in the raw lines of a
// PO file, for tools that point at a place inside a string.
#pragma once

#include <cstddef>
#include <string_view>
#include <utility>
#include <vector>

namespace mkt {

// The raw lines of one field, and where its text of interest begins: line
// index first, byte offset in that line (inside the quotes) second.
struct PoTextStart {
    std::size_t line = 0;
    std::size_t offset = 0;
};

// Walks skip characters of unquoted text from start through lines, as the
// reader unquotes them (an escape is two bytes for one character; a closing
// quote moves on to the next line's opening quote), and returns the line
// index and the 0-based byte offset reached. Past the text's end it stops at
// the last closing quote (or the end of the last line).
inline std::pair<std::size_t, std::size_t> rawPlaceOf(const std::vector<std::string_view>& lines,
                                                      PoTextStart start, std::size_t skip) {
    std::size_t line = start.line;
    std::size_t at = start.offset;
    while (line < lines.size()) {
        std::string_view text = lines[line];
        while (at < text.size() && text[at] != '"') {
            if (skip == 0)
                return {line, at};
            at += text[at] == '\\' && at + 1 < text.size() ? std::size_t{2} : std::size_t{1};
            --skip;
        }
        if (skip == 0 || line + 1 == lines.size())
            return {line, at};
        ++line;
        std::size_t quote = lines[line].find('"');
        at = quote == std::string_view::npos ? lines[line].size() : quote + 1;
    }
    return {start.line, start.offset};
}

} // namespace mkt
