// Measuring against a width, with and without wrapping.
#include "fonts/Measure.h"

#include <charconv>
#include <string>

namespace mkt::fonts {

namespace {

// Caps both numbers parseWidthLimit accepts, the pixels and the line count, far below the 64-bit
// maximum, so findOverflow has room to add the width of the remaining text to the limit.
constexpr std::int64_t kWidthLimit = std::int64_t{1} << 40;

// The first byte of line whose glyph ends past pixels, or nothing.
std::optional<std::size_t> firstPast(const ByteMetrics& metrics, std::string_view line,
                                     std::int64_t pixels) {
    std::int64_t total = 0;
    for (std::size_t i = 0; i < line.size(); ++i) {
        auto c = static_cast<unsigned char>(line[i]);
        // Kerning goes in before the advance, so a pair's adjustment counts towards its second
        // glyph. With advances of 8, no kerning and 20 pixels the totals run 8, 16, 24 and the
        // result is 2; a total equal to pixels still fits.
        if (i > 0)
            total += metrics.kerning(static_cast<unsigned char>(line[i - 1]), c);
        total += metrics.advance(c);
        if (total > pixels)
            return i;
    }
    return std::nullopt;
}

// A line that is too wide, at start in the text.
std::optional<Overflow> tooWide(const ByteMetrics& metrics, std::string_view text,
                                std::size_t start, std::size_t end, std::int64_t pixels) {
    std::string_view line = text.substr(start, end - start);
    std::optional<std::size_t> past = firstPast(metrics, line, pixels);
    if (!past)
        return std::nullopt;
    Overflow overflow;
    overflow.offset = start + *past;
    // The width of the whole line, not of the part up to the offset; negative advances or kerning
    // can make it smaller than the limit.
    overflow.width = metrics.width(line);
    overflow.limit = pixels;
    return overflow;
}

} // namespace

std::optional<WidthLimit> parseWidthLimit(std::string_view text) {
    auto whole = [](std::string_view digits, std::int64_t& value) {
        auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
        // Comparing end rejects trailing characters, so "40:2:3" fails on "2:3"; from_chars
        // accepts a minus sign, hence the lower bound.
        return !digits.empty() && error == std::errc() && end == digits.data() + digits.size() &&
               value >= 0 && value <= kWidthLimit;
    };
    WidthLimit limit;
    std::size_t colon = text.find(':');
    // Without a colon, npos as the count takes the whole text.
    if (!whole(text.substr(0, colon), limit.pixels))
        return std::nullopt;
    if (colon == std::string_view::npos)
        return limit;
    std::int64_t lines = 0;
    if (!whole(text.substr(colon + 1), lines) || lines < 1)
        return std::nullopt;
    limit.lines = static_cast<std::size_t>(lines);
    return limit;
}

std::optional<Overflow> findOverflow(const ByteMetrics& metrics, std::string_view text,
                                     const WidthLimit& limit) {
    std::int64_t pixels = limit.pixels;
    std::size_t lines = 0;
    std::optional<std::size_t> excess; // the first byte of the first line too many
    // Start may equal the size, so empty text is one line and a final line feed opens another
    // empty one.
    for (std::size_t start = 0; start <= text.size();) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        if (!limit.lines) {
            if (auto overflow = tooWide(metrics, text, start, end, pixels))
                return overflow;
        } else {
            // Greedy wrap: a line takes words while they fit.
            std::size_t lineStart = start;
            std::size_t at = start;
            bool lineHasWord = false;
            auto newLine = [&](std::size_t from) {
                ++lines;
                if (lines > *limit.lines && !excess)
                    excess = from;
                lineStart = from;
            };
            // Even an empty line takes up one of the allowed lines.
            newLine(start);
            while (at < end && !excess) {
                std::size_t wordStart = at;
                while (wordStart < end && text[wordStart] == ' ')
                    ++wordStart;
                if (wordStart == end)
                    break;
                std::size_t wordEnd = text.find(' ', wordStart);
                // The search runs over the whole text, so the space found may lie beyond this
                // line's feed.
                if (wordEnd == std::string_view::npos || wordEnd > end)
                    wordEnd = end;
                // A first word never wraps, since a new line would give it no more room. At 8
                // pixels a glyph and a limit of 40, "ab cd" fits exactly and "ef" after it starts
                // a new line.
                if (lineHasWord &&
                    metrics.width(text.substr(lineStart, wordEnd - lineStart)) > pixels)
                    newLine(wordStart);
                // Running out of lines is reported ahead of a word that is itself too wide.
                if (excess)
                    break;
                if (auto overflow = tooWide(metrics, text, lineStart, wordEnd, pixels)) {
                    overflow->lines = lines;
                    return overflow;
                }
                lineHasWord = true;
                at = wordEnd;
            }
        }
        if (end == text.size() || excess)
            break;
        start = end + 1;
    }
    if (!excess)
        return std::nullopt;
    std::string rest(text.substr(*excess));
    for (char& c : rest)
        if (c == '\n')
            c = ' ';
    Overflow overflow;
    overflow.offset = *excess;
    overflow.limit = pixels;
    overflow.width = pixels + metrics.width(rest);
    // Counting stopped at the first excess line, so this is the allowed number plus one.
    overflow.lines = lines;
    overflow.tooManyLines = true;
    return overflow;
}

} // namespace mkt::fonts
