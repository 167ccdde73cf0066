// Whether a text fits a width in pixels, on one line per line feed or
// wrapped at spaces into a number of lines.
#pragma once

#include "fonts/Font.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace mkt::fonts {

// PX, or PX:LINES: the width of a line, and how many lines the text may
// take when it wraps.
struct WidthLimit {
    std::int64_t pixels = 0;
    std::optional<std::size_t> lines;
};

// "PX" or "PX:LINES" with whole numbers, LINES at least 1; nothing for other
// text.
std::optional<WidthLimit> parseWidthLimit(std::string_view text);

struct Overflow {
    std::size_t offset = 0; // the first byte of text past the limit
    std::int64_t width = 0; // the pixels the text needs (see findOverflow)
    std::int64_t limit = 0; // the limit's pixels
    std::size_t lines = 0;  // with a line limit: the lines the text takes
    bool tooManyLines = false;
};

// Where text does not fit limit, drawn with metrics; nothing when it fits.
// Lines end at line feeds. Without a line count each line is measured as
// written: the first line wider than the limit overflows, at the byte whose
// glyph ends past the limit, and width is that line's. With a line count the
// text wraps greedily at spaces (a space at a break is not drawn); a word
// wider than the limit overflows as a line does, and text that needs more
// lines overflows at the first byte of the first line too many, with width
// the limit plus the width of the rest of the text (line feeds measured as
// spaces) from there.
std::optional<Overflow> findOverflow(const ByteMetrics& metrics, std::string_view text,
                                     const WidthLimit& limit);

} // namespace mkt::fonts
