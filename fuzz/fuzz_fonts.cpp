// Fuzzes the font readers: the input is a font file (BMFont, PSF, BDF, a
// width table, or any of them gzip-compressed). A refusal has a message; a
// font has glyphs; the same bytes wrapped in a stored gzip member read
// alike; measuring a text in the font ends inside the text, and too many
// lines are more than the limit's.
#include "fonts/Font.h"
#include "fonts/Inflate.h"
#include "fonts/Measure.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

using namespace mkt::fonts;

void require(bool condition) {
    if (!condition)
        std::abort();
}

void appendWord(std::string& out, std::uint32_t value) {
    for (int i = 0; i < 4; ++i)
        out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

// data as one gzip member of stored blocks.
std::string storedGzip(std::string_view data) {
    std::string out("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\x03", 10);
    std::size_t at = 0;
    do {
        std::size_t length = std::min<std::size_t>(data.size() - at, 65535);
        bool last = at + length == data.size();
        out += static_cast<char>(last ? 1 : 0);
        out += static_cast<char>(length & 0xFF);
        out += static_cast<char>(length >> 8);
        out += static_cast<char>(~length & 0xFF);
        out += static_cast<char>((~length >> 8) & 0xFF);
        out.append(data.substr(at, length));
        at += length;
    } while (at < data.size());
    appendWord(out, crc32(data));
    appendWord(out, static_cast<std::uint32_t>(data.size()));
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    std::string_view data(reinterpret_cast<const char*>(bytes), size);
    FontError error;
    std::optional<Font> font = parseFont(data, error);
    if (!font) {
        require(!error.message.empty());
        return 0;
    }
    require(!font->advances.empty());
    if (!isGzip(data)) {
        FontError again;
        std::optional<Font> wrapped = parseFont(storedGzip(data), again);
        require(wrapped && wrapped->advances == font->advances &&
                wrapped->kerning == font->kerning && wrapped->index == font->index);
    }
    CodePoints identity;
    for (unsigned b = 0; b < 256; ++b)
        identity[b] = b;
    ByteMetrics metrics(*font, identity);
    const std::string text = "Save all files now\nand \xe9 then %s quit";
    for (const char* limitText : {"0", "7", "40", "40:1", "40:2", "100:3"}) {
        std::optional<WidthLimit> limit = parseWidthLimit(limitText);
        require(limit.has_value());
        std::optional<Overflow> overflow = findOverflow(metrics, text, *limit);
        if (!overflow)
            continue;
        require(overflow->offset < text.size());
        require(overflow->limit == limit->pixels);
        // Advances and kerning may be negative, so a line can end narrower
        // than the point where it first passed the limit.
        if (overflow->tooManyLines)
            require(limit->lines && overflow->lines > *limit->lines);
    }
    return 0;
}
