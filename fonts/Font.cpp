// The font readers, one small parser per format, and the byte view.
#include "fonts/Font.h"

#include "fonts/Inflate.h"
#include "text/Utf8.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <limits>

namespace mkt::fonts {

namespace {

// Fonts are small; a larger file, or one that inflates larger, is no font.
constexpr std::size_t kFontSizeLimit = 16 * 1024 * 1024;
// An advance or kerning beyond this is no pixel count.
constexpr std::int64_t kPixelLimit = 1 << 20;

// Packs an ordered pair into one map key, first in the upper 32 bits: 65 and 86 give 65 * 2^32 +
// 86, which differs from the key of 86 and 65. The ByteMetrics constructor unpacks it the same
// way.
std::uint64_t pairKey(std::uint32_t first, std::uint32_t second) {
    return (std::uint64_t{first} << 32) | second;
}

// Compares characters directly, so the result depends on no locale, and bytes above 127 are never
// spaces even where char is signed.
bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

std::string_view trim(std::string_view text) {
    while (!text.empty() && isSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isSpace(text.back()))
        text.remove_suffix(1);
    return text;
}

// A whole decimal number, or "0x" and hex digits when hex is allowed.
std::optional<std::int64_t> number(std::string_view text, bool hex = false) {
    // The sign is taken off first so that a hex prefix may follow it: "-0x10" is -16 when hex is
    // allowed.
    bool negative = !text.empty() && text.front() == '-';
    if (negative)
        text.remove_prefix(1);
    int base = 10;
    // At least one character must follow the prefix; a bare "0x" stays decimal and fails below
    // because the x is left over.
    if (hex && text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        text.remove_prefix(2);
        base = 16;
    }
    std::int64_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    // from_chars stops at the first character that is no digit, so the end test is what refuses
    // "12px". A value too large for 64 bits arrives as an error, and one above 16777216 (2^20 *
    // 16) is refused by the last test.
    if (text.empty() || error != std::errc() || end != text.data() + text.size() ||
        value > kPixelLimit * 16)
        return std::nullopt;
    return negative ? -value : value;
}

// Splits data into lines, numbering them from 1.
template <typename Each> bool forEachLine(std::string_view data, Each each) {
    // For "a\n\nb" the callback gets (1, "a"), (2, ""), (3, "b"). Empty lines are passed on so
    // that the numbers stay true to the file, while a newline at the very end starts no further
    // line.
    long line = 0;
    while (!data.empty()) {
        std::size_t end = data.find('\n');
        std::string_view text = data.substr(0, end);
        // With no newline left, the rest of the data is the last line, and clearing data ends the
        // loop.
        data.remove_prefix(end == std::string_view::npos ? data.size() : end + 1);
        if (!text.empty() && text.back() == '\r')
            text.remove_suffix(1);
        // A false from the callback stops the walk and becomes the result; the callback is
        // expected to have filled in its error by then.
        if (!each(++line, text))
            return false;
    }
    return true;
}

bool fail(FontError& error, long line, std::string message) {
    error.line = line;
    error.message = std::move(message);
    return false;
}

// key=value or key="value" pairs, as BMFont's text and XML forms write them.
using Attributes = std::vector<std::pair<std::string_view, std::string_view>>;

// The keys and values are views into text and are valid only as long as it is. Emptying out first
// lets callers reuse one vector for every element.
bool readAttributes(std::string_view text, Attributes& out) {
    out.clear();
    std::size_t at = 0;
    while (true) {
        while (at < text.size() && isSpace(text[at]))
            ++at;
        if (at >= text.size())
            return true;
        // For `id=65 xadvance=9` the first pass finds the key "id", reads up to the space for "65"
        // and starts the next pass there. A word with no "=" after it makes the whole element
        // malformed.
        std::size_t equals = text.find('=', at);
        if (equals == std::string_view::npos)
            return false;
        std::string_view key = trim(text.substr(at, equals - at));
        at = equals + 1;
        while (at < text.size() && isSpace(text[at]))
            ++at;
        std::string_view value;
        // A quoted value ends at the same kind of quote it began with, so it may hold spaces and
        // the other quote, as in face="My Font". There are no escapes.
        if (at < text.size() && (text[at] == '"' || text[at] == '\'')) {
            std::size_t close = text.find(text[at], at + 1);
            if (close == std::string_view::npos)
                return false;
            value = text.substr(at + 1, close - at - 1);
            at = close + 1;
        } else {
            std::size_t end = at;
            while (end < text.size() && !isSpace(text[end]))
                ++end;
            value = text.substr(at, end - at);
            at = end;
        }
        if (key.empty())
            return false;
        out.emplace_back(key, value);
    }
}

// The first of repeated keys wins. Nothing returned means the key is absent, which differs from a
// key with an empty value.
std::optional<std::string_view> attribute(const Attributes& attributes, std::string_view key) {
    for (const auto& [name, value] : attributes)
        if (name == key)
            return value;
    return std::nullopt;
}

// One BMFont element (a line of the text form, a tag of the XML form).
bool bmfontElement(Font& font, std::string_view tag, const Attributes& attributes, long line,
                   FontError& error) {
    // Fetches a required number between low and 16777216. The bounds make the later casts to 32
    // bits lossless, and the message differs for a missing attribute and for one that is no number
    // in range.
    auto get = [&](std::string_view key, std::int64_t& value, std::int64_t low) {
        std::optional<std::string_view> text = attribute(attributes, key);
        std::optional<std::int64_t> parsed = text ? number(*text) : std::nullopt;
        if (!parsed || *parsed < low || *parsed > kPixelLimit * 16)
            return fail(error, line,
                        std::string(tag) + " needs " + std::string(key) +
                            (text ? " as a number, not \"" + std::string(*text) + "\"" : ""));
        value = *parsed;
        return true;
    };
    if (tag == "info") {
        // Without a unicode attribute the index keeps the value it had; "0" selects byte codes and
        // any other text selects Unicode.
        if (std::optional<std::string_view> unicode = attribute(attributes, "unicode"))
            font.index = *unicode == "0" ? GlyphIndex::Byte : GlyphIndex::Unicode;
        return true;
    }
    if (tag == "char") {
        std::int64_t id = 0;
        std::int64_t advance = 0;
        if (!get("id", id, 0) || !get("xadvance", advance, -kPixelLimit))
            return false;
        // A repeated id overwrites the earlier advance, unlike in the width table, where a
        // repeated byte is an error.
        font.advances[static_cast<std::uint32_t>(id)] = static_cast<std::int32_t>(advance);
        return true;
    }
    if (tag == "kerning") {
        std::int64_t first = 0;
        std::int64_t second = 0;
        std::int64_t amount = 0;
        if (!get("first", first, 0) || !get("second", second, 0) ||
            !get("amount", amount, -kPixelLimit))
            return false;
        font.kerning[pairKey(static_cast<std::uint32_t>(first),
                             static_cast<std::uint32_t>(second))] =
            static_cast<std::int32_t>(amount);
    }
    // Tags this reader has no use for, such as common or page, are accepted without looking at
    // their attributes.
    return true;
}

bool readBmfontText(std::string_view data, Font& font, FontError& error) {
    Attributes attributes;
    // Each line stands alone: its first word is the tag and the remainder its attributes. The
    // first bad line ends the read, though the font may by then hold glyphs from the lines before
    // it.
    return forEachLine(data, [&](long line, std::string_view text) {
        text = trim(text);
        if (text.empty())
            return true;
        std::size_t end = 0;
        while (end < text.size() && !isSpace(text[end]))
            ++end;
        std::string_view tag = text.substr(0, end);
        if (!readAttributes(text.substr(end), attributes))
            return fail(error, line, "not a BMFont line of key=value pairs");
        return bmfontElement(font, tag, attributes, line, error);
    });
}

// Scans for tags one after another without building a tree, so nesting, element order and matching
// end tags are not checked. Both BMFont forms meet in bmfontElement.
bool readBmfontXml(std::string_view data, Font& font, FontError& error) {
    Attributes attributes;
    long line = 1;
    std::size_t counted = 0;
    for (std::size_t at = data.find('<'); at != std::string_view::npos;
         at = data.find('<', at + 1)) {
        // Counts the newlines since the last tag. counted only moves forward, so each byte is
        // looked at once and the line number costs one pass over the whole file.
        for (; counted < at; ++counted)
            line += data[counted] == '\n';
        // Comments are handled before the search for ">" because they may contain ">" and whole
        // tags, which must not be read as glyphs.
        if (data.substr(at, 4) == "<!--") {
            std::size_t close = data.find("-->", at);
            if (close == std::string_view::npos)
                return fail(error, line, "a comment that does not end");
            at = close;
            continue;
        }
        std::size_t close = data.find('>', at);
        if (close == std::string_view::npos)
            return fail(error, line, "a tag that does not end");
        std::string_view inside = data.substr(at + 1, close - at - 1);
        // End tags, the XML declaration and DOCTYPE carry no glyph data. The test for empty also
        // protects the inside[0] and back() calls.
        if (inside.empty() || inside[0] == '/' || inside[0] == '?' || inside[0] == '!') {
            at = close;
            continue;
        }
        // In `<char id="65"/>` the slash would otherwise be left for readAttributes, which would
        // refuse it as a word without "=".
        if (inside.back() == '/')
            inside.remove_suffix(1);
        std::size_t end = 0;
        while (end < inside.size() && !isSpace(inside[end]))
            ++end;
        std::string_view tag = inside.substr(0, end);
        if (!readAttributes(inside.substr(end), attributes))
            return fail(error, line, "the tag <" + std::string(tag) + "> has malformed attributes");
        if (!bmfontElement(font, tag, attributes, line, error))
            return false;
        at = close;
    }
    return true;
}

// Walks the lines as a small state machine: outside a glyph, inside one after STARTCHAR, and
// within its bitmap after BITMAP. A glyph is stored at the ENDCHAR that closes its bitmap, once
// its code and width are known. Codes count as bytes unless the font names ISO10646 as its
// registry.
bool readBdf(std::string_view data, Font& font, FontError& error) {
    font.index = GlyphIndex::Byte;
    std::optional<std::int64_t> fontWidth; // DWIDTH before the first glyph
    bool inChar = false;
    bool inBitmap = false;
    std::optional<std::int64_t> encoding;
    std::optional<std::int64_t> width;
    // Remembers where the current glyph began, so that errors noticed at its end or at the end of
    // the file point to its STARTCHAR.
    long charLine = 0;
    bool ended = forEachLine(data, [&](long line, std::string_view text) {
        std::size_t end = 0;
        while (end < text.size() && !isSpace(text[end]))
            ++end;
        std::string_view keyword = text.substr(0, end);
        std::string_view rest = trim(text.substr(end));
        // ENCODING and DWIDTH may carry a second number: "DWIDTH 8 0" gives 8, the horizontal
        // step, and "ENCODING -1 200" gives -1.
        auto firstNumber = [&]() {
            std::size_t space = 0;
            while (space < rest.size() && !isSpace(rest[space]))
                ++space;
            return number(rest.substr(0, space));
        };
        // Tested before the keywords so that bitmap rows are skipped whatever they contain; only
        // ENDCHAR leaves this state.
        if (inBitmap) {
            if (keyword != "ENDCHAR")
                return true; // a row of the glyph's bitmap
            inBitmap = inChar = false;
            if (!encoding)
                return fail(error, charLine, "the glyph has no ENCODING");
            if (!width)
                return fail(error, charLine, "the glyph has no DWIDTH");
            // -1 is a glyph without code in the font's encoding.
            if (*encoding >= 0)
                font.advances[static_cast<std::uint32_t>(*encoding)] =
                    static_cast<std::int32_t>(*width);
            return true;
        }
        if (keyword == "CHARSET_REGISTRY") {
            std::string registry(trim(rest));
            // Upper-cased by hand because the registry may be written in either case. The search
            // below looks for a part of the text, so the quotes around the value do no harm.
            for (char& c : registry)
                c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
            if (registry.find("ISO10646") != std::string::npos)
                font.index = GlyphIndex::Unicode;
        } else if (keyword == "STARTCHAR") {
            // A glyph has to be closed before the next begins; otherwise the first one's code and
            // width would be lost without a word.
            if (inChar)
                return fail(error, line,
                            "STARTCHAR inside the glyph that began at line " +
                                std::to_string(charLine));
            inChar = true;
            charLine = line;
            encoding.reset();
            // Starts from the font-wide DWIDTH, which a DWIDTH inside the glyph replaces. If
            // neither was given, width stays empty and ENDCHAR reports it.
            width = fontWidth;
        } else if (keyword == "ENCODING") {
            encoding = firstNumber();
            if (!encoding)
                return fail(error, line, "ENCODING needs a number");
        } else if (keyword == "DWIDTH") {
            // The same keyword sets the glyph's own width inside a glyph and the font-wide default
            // outside one. A later default does not reach glyphs that have already begun.
            std::optional<std::int64_t> value = firstNumber();
            if (!value || *value < -kPixelLimit || *value > kPixelLimit)
                return fail(error, line, "DWIDTH needs a number of pixels");
            (inChar ? width : fontWidth) = value;
        } else if (keyword == "BITMAP") {
            if (!inChar)
                return fail(error, line, "BITMAP outside a glyph");
            inBitmap = true;
        } else if (keyword == "ENDCHAR" || (inChar && keyword == "ENDFONT")) {
            // The ENDCHAR after a bitmap is consumed in the inBitmap branch, so one that arrives
            // here closes a glyph without a bitmap or closes nothing.
            return fail(error, line, "ENDCHAR without BITMAP");
        }
        return true;
    });
    if (!ended)
        return false;
    // Catches data that stops inside a glyph or its bitmap, since inChar is cleared only by
    // ENDCHAR.
    if (inChar)
        return fail(error, charLine, "the glyph does not end (no ENDCHAR)");
    return true;
}

// Reads one "BYTE WIDTH" pair per line, each in decimal or 0x hex: "0x41 7 # A" stores advance 7
// for byte 65.
bool readWidthTable(std::string_view data, Font& font, FontError& error) {
    font.index = GlyphIndex::Byte;
    return forEachLine(data, [&](long line, std::string_view text) {
        // Cuts the comment off first; without a "#" find gives npos and substr keeps the whole
        // line. A line that held nothing else is then empty and skipped.
        text = trim(text.substr(0, text.find('#')));
        if (text.empty())
            return true;
        std::size_t space = 0;
        while (space < text.size() && !isSpace(text[space]))
            ++space;
        std::optional<std::int64_t> byte = number(text.substr(0, space), true);
        std::optional<std::int64_t> width = number(trim(text.substr(space)), true);
        // The second number must fill the rest of the line, so a third column is refused as well.
        if (!byte || !width || space == text.size())
            return fail(error, line, "not a line \"BYTE WIDTH\": " + std::string(text));
        if (*byte < 0 || *byte > 255)
            return fail(error, line, "byte " + std::to_string(*byte) + " is not from 0 to 255");
        if (*width < 0 || *width > kPixelLimit)
            return fail(error, line, "width " + std::to_string(*width) + " is out of range");
        // emplace leaves an existing entry alone and says so in second, which turns a byte listed
        // twice into an error.
        if (!font.advances
                 .emplace(static_cast<std::uint32_t>(*byte), static_cast<std::int32_t>(*width))
                 .second)
            return fail(error, line, "byte " + std::to_string(*byte) + " again");
        return true;
    });
}

// Needs at + bytes within data and bytes no more than 4; callers check the size first. The bytes
// 34 12 (hex) give 0x1234. The step through unsigned char keeps a byte such as 0xFF from being
// sign-extended over the higher bits.
std::uint32_t littleEndian(std::string_view data, std::size_t at, unsigned bytes) {
    std::uint32_t value = 0;
    for (unsigned i = 0; i < bytes; ++i)
        value |= static_cast<std::uint32_t>(static_cast<unsigned char>(data[at + i])) << (8 * i);
    return value;
}

// PSF1: 2 magic bytes, mode, glyph height; 8 pixels wide; 256 glyphs, 512
// with mode bit 0; a table of UCS-2 words per glyph with mode bit 1 or 2,
// each glyph's list ended by 0xFFFF, sequences after 0xFFFE.
bool readPsf1(std::string_view data, Font& font, FontError& error) {
    if (data.size() < 4)
        return fail(error, 0, "the PSF1 header is cut short");
    unsigned mode = static_cast<unsigned char>(data[2]);
    std::size_t height = static_cast<unsigned char>(data[3]);
    std::size_t glyphs = (mode & 1) ? 512 : 256;
    // Glyphs are 8 pixels wide, so each row is one byte and a glyph takes height bytes. With 256
    // glyphs of height 16 the table would start at 4 + 4096 = 4100.
    std::size_t table = 4 + glyphs * height;
    if (data.size() < table)
        return fail(error, 0, "the PSF1 glyphs are cut short");
    if ((mode & 6) == 0) {
        font.index = GlyphIndex::Byte;
        // A byte can reach no more than the first 256 glyphs, so the rest of a 512-glyph font is
        // left out when there is no Unicode table.
        for (std::uint32_t i = 0; i < glyphs && i < 256; ++i)
            font.advances[i] = 8;
        return true;
    }
    font.index = GlyphIndex::Unicode;
    std::size_t at = table;
    for (std::size_t glyph = 0; glyph < glyphs; ++glyph) {
        bool sequence = false;
        while (true) {
            // Checked before each word, as a list has no stated length and ends only at its
            // 0xFFFF.
            if (at + 2 > data.size())
                return fail(error, 0, "the PSF1 Unicode table is cut short");
            std::uint32_t word = littleEndian(data, at, 2);
            at += 2;
            if (word == 0xFFFF)
                break;
            // Once a sequence has begun, the words up to 0xFFFF are combinations rather than
            // single characters and are passed over. Of the words before it, one already mapped
            // keeps its first entry, as emplace does not overwrite.
            if (word == 0xFFFE)
                sequence = true;
            else if (!sequence)
                font.advances.emplace(word, 8);
        }
    }
    return true;
}

// PSF2: a header of eight little-endian words (magic, version, header size,
// flags, glyph count, bytes per glyph, height, width); with flag bit 0 a
// UTF-8 table per glyph, ended by 0xFF, sequences after 0xFE.
bool readPsf2(std::string_view data, Font& font, FontError& error) {
    if (data.size() < 32)
        return fail(error, 0, "the PSF2 header is cut short");
    std::uint32_t headerSize = littleEndian(data, 8, 4);
    std::uint32_t flags = littleEndian(data, 12, 4);
    std::uint64_t glyphs = littleEndian(data, 16, 4);
    std::uint64_t glyphSize = littleEndian(data, 20, 4);
    std::uint32_t width = littleEndian(data, 28, 4);
    // 32 is the size of the eight words read here, so a smaller header size would put the glyphs
    // inside the header.
    if (headerSize < 32 || width == 0 || width > kPixelLimit)
        return fail(error, 0, "the PSF2 header is malformed");
    // This cannot wrap: both factors are below 2^32, so the product is at most 2^64 - 2^33 + 1,
    // and adding a 32-bit header size still fits in 64 bits.
    std::uint64_t table = headerSize + glyphs * glyphSize;
    // The glyph count is tested by itself because with a glyph size of 0 the table offset would
    // not reveal an absurd count.
    if (glyphs > data.size() || glyphSize > data.size() || table > data.size())
        return fail(error, 0, "the PSF2 glyphs are cut short");
    auto advance = static_cast<std::int32_t>(width);
    if ((flags & 1) == 0) {
        font.index = GlyphIndex::Byte;
        for (std::uint32_t i = 0; i < glyphs && i < 256; ++i)
            font.advances[i] = advance;
        return true;
    }
    font.index = GlyphIndex::Unicode;
    // In bounds because table was found to be no larger than the data; the glyph bitmaps before it
    // are skipped unread.
    std::string_view rest = data.substr(static_cast<std::size_t>(table));
    std::size_t at = 0;
    for (std::uint64_t glyph = 0; glyph < glyphs; ++glyph) {
        bool sequence = false;
        while (true) {
            if (at >= rest.size())
                return fail(error, 0, "the PSF2 Unicode table is cut short");
            auto byte = static_cast<unsigned char>(rest[at]);
            // 0xFF and 0xFE never occur in UTF-8, so they can be told from text by one byte, and
            // they must be handled before the decoder sees them.
            if (byte == 0xFF) {
                ++at;
                break;
            }
            if (byte == 0xFE) {
                sequence = true;
                ++at;
                continue;
            }
            std::uint32_t code = 0;
            // A length of 0 is the decoder's sign of malformed bytes; stopping there also keeps
            // the loop from standing still.
            std::size_t length = text::decodeUtf8(rest, at, code);
            if (length == 0)
                return fail(error, 0, "the PSF2 Unicode table holds bytes that are no UTF-8");
            at += length;
            if (!sequence)
                font.advances.emplace(code, advance);
        }
    }
    return true;
}

// substr shortens to what is there, so a text shorter than the prefix simply compares unequal.
bool startsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

} // namespace

// Picks the reader by the data's first bytes, not by a file name. Binary signatures are tried on
// the untouched data, then the text formats after leading spaces, and whatever matches nothing is
// taken as a width table, which has no signature.
std::optional<Font> parseFont(std::string_view data, FontError& error) {
    // Declared at function level because data may become a view into it and is read until the
    // function returns.
    std::string inflated;
    if (isGzip(data)) {
        std::string reason;
        std::optional<std::string> out = gunzip(data, kFontSizeLimit, reason);
        if (!out) {
            fail(error, 0, "the gzip data does not inflate: " + reason);
            return std::nullopt;
        }
        inflated = std::move(*out);
        data = inflated;
    }
    Font font;
    bool read = false;
    // A short piece is enough to recognise a text format; the readers themselves still get the
    // full data.
    std::string_view text = trim(data.substr(0, 64));
    if (startsWith(data, "\x36\x04")) {
        font.kind = "PSF1";
        read = readPsf1(data, font, error);
    } else if (startsWith(data, "\x72\xb5\x4a\x86")) {
        font.kind = "PSF2";
        read = readPsf2(data, font, error);
    } else if (startsWith(data, "BMF")) {
        // Sets the error and leaves read false, so the common exit below returns nothing.
        fail(error, 0, "binary BMFont files are not read: export the font as text or XML");
    } else if (startsWith(text, "STARTFONT")) {
        font.kind = "BDF";
        read = readBdf(data, font, error);
    } else if (startsWith(text, "<")) {
        font.kind = "BMFont";
        read = readBmfontXml(data, font, error);
    } else if (startsWith(text, "info ") || startsWith(text, "common ") ||
               startsWith(text, "info\t")) {
        font.kind = "BMFont";
        read = readBmfontText(data, font, error);
    } else {
        font.kind = "width table";
        read = readWidthTable(data, font, error);
    }
    if (!read)
        return std::nullopt;
    // Input can be well formed and still give no glyph, such as an empty file, which reads as a
    // width table without lines.
    if (font.advances.empty()) {
        fail(error, 0, "the " + font.kind + " font has no glyphs");
        return std::nullopt;
    }
    return font;
}

std::optional<Font> readFont(const std::string& path, FontError& error) {
    std::error_code code;
    // A directory or device is turned away before opening. A path that does not exist passes this
    // test and gets the "cannot open" message instead.
    if (std::filesystem::exists(path, code) && !std::filesystem::is_regular_file(path, code)) {
        fail(error, 0, "no regular file");
        return std::nullopt;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        fail(error, 0, "cannot open the font");
        return std::nullopt;
    }
    // Read in pieces up to one byte past the bound, which tells a file
    // that is too large without reserving the bound's memory.
    std::string data;
    std::array<char, 64 * 1024> piece;
    while (data.size() <= kFontSizeLimit) {
        in.read(piece.data(), static_cast<std::streamsize>(piece.size()));
        // The last read is usually short and sets the stream's fail state, so gcount tells how
        // many bytes of the piece are real, and they are appended before the state is tested.
        data.append(piece.data(), static_cast<std::size_t>(in.gcount()));
        if (!in)
            break;
    }
    // Reaching the end of the file also fails the stream; bad() singles out real read errors.
    if (in.bad()) {
        fail(error, 0, "reading the font failed");
        return std::nullopt;
    }
    // A file of exactly 16 MiB fills 256 pieces, the next read adds nothing, and the file is
    // accepted; a single byte more is refused here.
    if (data.size() > kFontSizeLimit) {
        fail(error, 0, "the font is larger than 16 MiB");
        return std::nullopt;
    }
    return parseFont(data, error);
}

// Resolves the font to the 256 bytes of one charset, so that measuring text needs no further
// decoding. Each byte gets a key in the font's own terms, the byte itself or its code point, and
// advances and kerning are both looked up by that key.
ByteMetrics::ByteMetrics(const Font& font, const CodePoints& codePoints) {
    std::array<std::optional<std::uint32_t>, 256> keys;
    for (unsigned b = 0; b < 256; ++b) {
        keys[b] = font.index == GlyphIndex::Byte ? std::optional<std::uint32_t>(b) : codePoints[b];
        // A byte for which the charset has no code point gets neither a glyph nor kerning.
        if (!keys[b])
            continue;
        auto found = font.advances.find(*keys[b]);
        if (found == font.advances.end())
            continue;
        // Recorded apart from the advance, so that a glyph whose advance is 0 can be told from a
        // missing one.
        glyphs_.set(b);
        advances_[b] = found->second;
    }
    if (font.kerning.empty())
        return;
    // The pairs of bytes whose glyphs are a kerning pair, sorted for the
    // lookup; most fonts kern a few hundred pairs at most.
    std::unordered_map<std::uint32_t, std::vector<unsigned char>> bytesOf;
    // Turns the keys round, from code point to bytes. The value is a list because several bytes of
    // a charset may stand for the same code point.
    for (unsigned b = 0; b < 256; ++b)
        if (keys[b])
            bytesOf[*keys[b]].push_back(static_cast<unsigned char>(b));
    for (const auto& [key, amount] : font.kerning) {
        // Undoes pairKey: the upper half is the first glyph, the lower half the second. Pairs with
        // a glyph that no byte reaches are dropped.
        auto first = bytesOf.find(static_cast<std::uint32_t>(key >> 32));
        auto second = bytesOf.find(static_cast<std::uint32_t>(key & 0xFFFFFFFFu));
        if (first == bytesOf.end() || second == bytesOf.end())
            continue;
        for (unsigned char a : first->second)
            for (unsigned char b : second->second) {
                // The pair becomes a 16-bit key: "A" (65) before "V" (86) is 65 * 256 + 86 =
                // 16726. The highest, 255 * 256 + 255 = 65535, still fits.
                kerning_.emplace_back(static_cast<std::uint16_t>(a * 256u + b), amount);
                kerned_.set(a);
            }
    }
    // kerningOf searches by halves and depends on this order; the pairs came in the order of the
    // font's map.
    std::sort(kerning_.begin(), kerning_.end());
}

std::int64_t ByteMetrics::kerningOf(unsigned char first, unsigned char second) const {
    auto key = static_cast<std::uint16_t>(first * 256u + second);
    // Searching with the smallest possible amount lands on the entry for key whatever its amount,
    // even a negative one. If there is none it lands on the next key or the end, and the result is
    // 0.
    auto found = std::lower_bound(
        kerning_.begin(), kerning_.end(),
        std::pair<std::uint16_t, std::int32_t>{key, std::numeric_limits<std::int32_t>::min()});
    return found != kerning_.end() && found->first == key ? found->second : 0;
}

// Adds every byte's advance and the kerning between neighbours: with advances 9 and 9 and a
// kerning of -2, two bytes measure 16. An empty text measures 0, and a line break is counted like
// any other byte.
std::int64_t ByteMetrics::width(std::string_view text) const {
    std::int64_t total = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        auto c = static_cast<unsigned char>(text[i]);
        total += advances_[c];
        // The first byte has no left neighbour; without this test i - 1 would wrap round and read
        // outside the text.
        if (i > 0)
            total += kerning(static_cast<unsigned char>(text[i - 1]), c);
    }
    return total;
}

} // namespace mkt::fonts
