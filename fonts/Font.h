// Fonts of the engines that draw the translations: advances per glyph and
// kerning, read from AngelCode BMFont (text and XML), Linux console PSF1 and
// PSF2 (gzip too), BDF and plain width tables, and seen through one 8-bit
// charset as the engine draws its bytes.
#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace mkt::fonts {

// What a font's glyphs are indexed by: the bytes of the text, or Unicode
// code points that the language's charset map gives the bytes.
enum class GlyphIndex { Byte, Unicode };

struct Font {
    std::string kind; // "BMFont", "PSF1", "PSF2", "BDF", "width table"
    GlyphIndex index = GlyphIndex::Unicode;
    std::unordered_map<std::uint32_t, std::int32_t> advances; // glyph -> pixels
    // (first << 32 | second) -> pixels added between the two.
    std::unordered_map<std::uint64_t, std::int32_t> kerning;
};

// Why a font does not read: the line (0 for a binary file or the file as a
// whole) and the reason.
struct FontError {
    long line = 0;
    std::string message;
};

// The font of path, whichever of the formats it is (told by its content);
// nothing, with error set, for a file that does not open or parse.
std::optional<Font> readFont(const std::string& path, FontError& error);
// The same from the file's bytes (gzip data inflated first).
std::optional<Font> parseFont(std::string_view data, FontError& error);

// The byte's code point of a charset, or nothing for a byte it leaves
// undefined.
using CodePoints = std::array<std::optional<std::uint32_t>, 256>;

// A font as an engine with one 8-bit charset draws bytes: the advance of
// each byte's glyph and the kerning between two bytes.
class ByteMetrics {
public:
    // codePoints serves a Unicode-indexed font; a byte-indexed one ignores it.
    ByteMetrics(const Font& font, const CodePoints& codePoints);

    bool hasGlyph(unsigned char c) const { return glyphs_[c]; }
    std::int64_t advance(unsigned char c) const { return advances_[c]; }
    std::int64_t kerning(unsigned char first, unsigned char second) const {
        return kerned_[first] ? kerningOf(first, second) : 0;
    }
    // The width of text drawn on one line: advances plus kerning; a byte
    // without glyph adds nothing.
    std::int64_t width(std::string_view text) const;

private:
    std::bitset<256> glyphs_;
    std::array<std::int32_t, 256> advances_{};
    std::int64_t kerningOf(unsigned char first, unsigned char second) const;

    std::bitset<256> kerned_; // bytes that begin a kerning pair
    // (first * 256 + second, pixels), sorted
    std::vector<std::pair<std::uint16_t, std::int32_t>> kerning_;
};

} // namespace mkt::fonts
