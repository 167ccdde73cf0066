// The font readers on the fixtures and on broken input, the inflater, and
// measuring against a width with and without wrapping.
#include "fonts/Font.h"
#include "fonts/Inflate.h"
#include "fonts/Measure.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace mkt::fonts {
namespace {

// Checks the font readers, the inflater and the width measures by comparing their results with
// values worked out by hand. Fixture files and byte strings built in place go through readFont or
// parseFont into a Font, whose advances and kerning are compared key by key or as whole maps. The
// inflater gets small gzip members and then the compressed fixture, which has to give the plain
// one. The measure tests fill a Font by hand, wrap it in ByteMetrics and pass that to findOverflow
// with a parsed limit. The tests share no changing state, so they may run in any order.
const std::string kFixtures = MKT_SOURCE_DIR "/tests/fonts/fixtures/";

// Records a failure and returns an empty Font if the file cannot be read, so the caller's
// comparisons go on and fail without dereferencing an empty optional. An ASSERT would not compile
// here, because it needs a function that returns void.
Font readFixture(const std::string& name) {
    FontError error;
    std::optional<Font> font = readFont(kFixtures + name, error);
    EXPECT_TRUE(font) << name << ":" << error.line << ": " << error.message;
    return font ? *font : Font{};
}

// Gives -1 for a key with no glyph, which keeps a missing glyph apart from one of width 0.
std::int32_t advanceOf(const Font& font, std::uint32_t key) {
    auto found = font.advances.find(key);
    return found == font.advances.end() ? -1 : found->second;
}

TEST(FontReaders, EachFixtureGivesItsAdvancesKerningAndIndex) {
    struct Case {
        const char* file;
        const char* kind;
        GlyphIndex index;
        std::size_t glyphs;
        std::vector<std::pair<std::uint32_t, std::int32_t>> advances; // -1: no glyph
        std::size_t kerning;
    };
    // The keys follow the index: a Unicode font is asked for code points such as 0x0414, a Byte
    // font for byte values such as 0xE9.
    const Case cases[] = {
        {"tiny.fnt",
         "BMFont",
         GlyphIndex::Unicode,
         83,
         {{'A', 5}, {'m', 9}, {' ', 3}, {'q', -1}, {0x0414, 8}},
         4},
        {"tiny-xml.fnt", "BMFont", GlyphIndex::Unicode, 83, {{'A', 5}, {'m', 9}, {0x0444, 8}}, 4},
        {"tiny.bdf", "BDF", GlyphIndex::Byte, 71, {{'A', 5}, {0xE9, 5}, {0xDF, 7}, {'q', -1}}, 0},
        {"tiny.bdf.gz", "BDF", GlyphIndex::Byte, 71, {{'A', 5}, {0xFC, 6}}, 0},
        {"lcd.widths",
         "width table",
         GlyphIndex::Byte,
         97,
         {{' ', 1}, {'~', 1}, {0xDF, 1}, {0x7F, -1}},
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        Font font = readFixture(c.file);
        EXPECT_EQ(font.kind, c.kind);
        EXPECT_EQ(font.index, c.index);
        EXPECT_EQ(font.advances.size(), c.glyphs);
        for (auto [key, advance] : c.advances)
            EXPECT_EQ(advanceOf(font, key), advance) << key;
        EXPECT_EQ(font.kerning.size(), c.kerning);
    }
    // The text and XML forms of one font read alike.
    Font text = readFixture("tiny.fnt");
    Font xml = readFixture("tiny-xml.fnt");
    EXPECT_EQ(text.advances, xml.advances);
    EXPECT_EQ(text.kerning, xml.kerning);
    // A kerning key holds the first glyph in its upper 32 bits and the second in its lower 32, so
    // A,V and V,A are different pairs. The widening to 64 bits has to come before the shift, since
    // an int cannot be shifted by 32. at() throws on a missing pair, where operator[] would add
    // one of 0.
    EXPECT_EQ(text.kerning.at((std::uint64_t{'A'} << 32) | 'V'), -2);
}

TEST(FontReaders, BrokenFontsNameTheirLine) {
    struct Case {
        std::string text;
        // Counted from 1; 0 marks a fault of the font as a whole, such as cut binary data or a
        // table without glyphs.
        long line;
        std::string message;
    };
    const std::string bdfHead = "STARTFONT 2.1\nCHARS 1\n";
    // The PSF rows give their length explicitly where the bytes include a zero, because a plain
    // literal would end at it. In the row that repeats a byte, 0x41 and 65 are the same key in two
    // notations, so the second line is refused.
    const Case cases[] = {
        {"info face=\"x\" unicode=1\nchar id=65 x=0\nchar id=66 xadvance=5\n", 2,
         "char needs xadvance"},
        {"info face=\"x\"\nchar id=A xadvance=5\n", 2, "char needs id as a number, not \"A\""},
        {"info face=\"x\"\nkerning first=65 second=66\n", 2, "kerning needs amount"},
        {"info face=\"x\ncommon\n", 1, "not a BMFont line of key=value pairs"},
        {"<font>\n<chars>\n<char id=\"65\" xadvance=\"x5\"/>\n</chars></font>\n", 3,
         "char needs xadvance as a number, not \"x5\""},
        {"<font>\n<char id=\"65\" xadvance=\"5\"\n", 2, "a tag that does not end"},
        {"# widths\n65 1\n66\n", 3, "not a line \"BYTE WIDTH\": 66"},
        {"65 1\n256 1\n", 2, "byte 256 is not from 0 to 255"},
        {"0x41 1\n65 2\n", 2, "byte 65 again"},
        {"65 -1\n", 1, "width -1 is out of range"},
        {"# only comments\n", 0, "the width table font has no glyphs"},
        {bdfHead + "STARTCHAR A\nENCODING 65\nBITMAP\nENDCHAR\n", 3, "the glyph has no DWIDTH"},
        {bdfHead + "STARTCHAR A\nDWIDTH 5 0\nBITMAP\nENDCHAR\n", 3, "the glyph has no ENCODING"},
        {bdfHead + "STARTCHAR A\nENCODING 65\nDWIDTH 5 0\nBITMAP\n00\n", 3,
         "the glyph does not end (no ENDCHAR)"},
        {bdfHead + "STARTCHAR A\nENCODING x\n", 4, "ENCODING needs a number"},
        {std::string("\x36\x04\x00\x10", 4) + std::string(100, '\0'), 0,
         "the PSF1 glyphs are cut short"},
        {std::string("\x72\xb5\x4a\x86", 4) + std::string(10, '\0'), 0,
         "the PSF2 header is cut short"},
        {"BMF\x03", 0, "binary BMFont files are not read: export the font as text or XML"},
        {"\x1f\x8b\x08\x00garbage", 0, "the gzip data does not inflate: no gzip data"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Made anew for each case, so a line or message left over from the previous one cannot
        // satisfy the checks.
        FontError error;
        EXPECT_FALSE(parseFont(c.text, error));
        EXPECT_EQ(error.line, c.line);
        EXPECT_EQ(error.message, c.message);
    }
}

// A PSF2 font of three 4-pixel glyphs built here, with and without a Unicode
// table, and a PSF1 font of 256 glyphs with one.
TEST(FontReaders, PsfFontsThroughTheirUnicodeTables) {
    // Writes the lowest byte first, as PSF2 headers store their numbers: 32 becomes 20 00 00 00 in
    // hex.
    auto word = [](std::uint32_t value) {
        std::string bytes;
        for (int i = 0; i < 4; ++i)
            bytes += static_cast<char>((value >> (8 * i)) & 0xFF);
        return bytes;
    };
    // The header is the magic and seven words, 32 bytes in all: version 0, header size 32, flags,
    // 3 glyphs, 2 bytes a glyph, height 2, width 4. A row of 4 pixels fills one byte, so the
    // bitmaps take 3 * 2 = 6 bytes. Changing one of these numbers means changing the bitmap length
    // too.
    auto psf2 = [&](std::uint32_t flags, const std::string& table) {
        return std::string("\x72\xb5\x4a\x86", 4) + word(0) + word(32) + word(flags) + word(3) +
               word(2) + word(2) + word(4) + std::string(6, '\x0F') + table;
    };
    FontError error;
    std::optional<Font> plain = parseFont(psf2(0, ""), error);
    ASSERT_TRUE(plain) << error.message;
    EXPECT_EQ(plain->index, GlyphIndex::Byte);
    // Without a table the glyph numbers themselves are the keys.
    EXPECT_EQ(plain->advances,
              (std::unordered_map<std::uint32_t, std::int32_t>{{0, 4}, {1, 4}, {2, 4}}));
    // Glyph 0: "A" and U+0410; glyph 1: a sequence only; glyph 2: U+2026.
    std::string table = "A\xd0\x90\xff\xfe"
                        "e\xcc\x81\xff\xe2\x80\xa6\xff";
    std::optional<Font> unicode = parseFont(psf2(1, table), error);
    ASSERT_TRUE(unicode) << error.message;
    EXPECT_EQ(unicode->index, GlyphIndex::Unicode);
    // Glyph 0 gives two keys and glyph 2 one. The sequence of glyph 1, "e" with a combining
    // accent, adds neither of its code points.
    EXPECT_EQ(unicode->advances, (std::unordered_map<std::uint32_t, std::int32_t>{
                                     {'A', 4}, {0x0410, 4}, {0x2026, 4}}));
    // This table ends after the entry of glyph 0, though the header promises three glyphs.
    EXPECT_FALSE(parseFont(psf2(1, "A\xff"), error));
    EXPECT_EQ(error.message, "the PSF2 Unicode table is cut short");

    // Mode 2 announces a Unicode table and the last header byte a height of 1, so 256 bytes hold
    // the 256 glyphs.
    std::string psf1 = std::string("\x36\x04\x02\x01", 4) + std::string(256, '\0');
    for (unsigned glyph = 0; glyph < 256; ++glyph) {
        // Glyph 1 stands for U+263A instead of 1, which shows that keys come from the table and
        // not from glyph numbers. Its entry is 3A 26 FF FF: the code with its low byte first, then
        // the end mark.
        std::uint32_t code = glyph == 1 ? 0x263A : glyph;
        psf1 += static_cast<char>(code & 0xFF);
        psf1 += static_cast<char>(code >> 8);
        psf1 += "\xff\xff";
    }
    std::optional<Font> one = parseFont(psf1, error);
    ASSERT_TRUE(one) << error.message;
    EXPECT_EQ(one->kind, "PSF1");
    EXPECT_EQ(one->index, GlyphIndex::Unicode);
    // PSF1 glyphs are 8 pixels wide by definition; the file stores no width.
    EXPECT_EQ(advanceOf(*one, 0x263A), 8);
    EXPECT_EQ(advanceOf(*one, 1), -1);
}

TEST(Inflate, StoredFixedAndDynamicBlocksAndTheirFaults) {
    struct Case {
        const char* name;
        std::string expected;
        std::string data;
    };
    // The lengths 32 and 31 are needed because the data holds zero bytes.
    const Case good[] = {
        {"stored", "PSF fonts",
         std::string("\x1f\x8b\x08\x00\x00\x00\x00\x00\x04\x03\x01\x09\x00\xf6\xff\x50\x53\x46\x20"
                     "\x66\x6f\x6e\x74\x73\x6e\xfb\xa4\xda\x09\x00\x00\x00",
                     32)},
        {"fixed", "abcabcabcabc fixed",
         std::string("\x1f\x8b\x08\x00\x00\x00\x00\x00\x02\x03\x4b\x4c\x4a\x4e\x84\x21\x85\xb4\xcc"
                     "\x8a\xd4\x14\x00\xf2\xc4\xcd\x40\x12\x00\x00\x00",
                     31)},
    };
    for (const Case& c : good) {
        SCOPED_TRACE(c.name);
        std::string error;
        std::optional<std::string> out = gunzip(c.data, 1 << 20, error);
        ASSERT_TRUE(out) << error;
        EXPECT_EQ(*out, c.expected);
        // Two members read as one text.
        out = gunzip(c.data + c.data, 1 << 20, error);
        ASSERT_TRUE(out) << error;
        EXPECT_EQ(*out, c.expected + c.expected);
        // Every cut is refused, and so is a changed byte of the data.
        for (std::size_t size = 0; size < c.data.size(); ++size)
            EXPECT_FALSE(gunzip(c.data.substr(0, size), 1 << 20, error)) << size;
        std::string changed = c.data;
        // The last 8 bytes are the CRC and the length, so this is the last byte of the deflate
        // data. In the stored case "s" (0x73) turns into 0x72 with the length unchanged, and the
        // checksum is what gives it away.
        changed[changed.size() - 9] ^= 0x01;
        EXPECT_FALSE(gunzip(changed, 1 << 20, error));
        // The limit counts inflated bytes: 8 for the 9 of "PSF fonts".
        EXPECT_FALSE(gunzip(c.data, c.expected.size() - 1, error));
        EXPECT_EQ(error, "the data grows beyond the limit");
    }
    // Dynamic blocks: the compressed fixture is the plain one.
    std::string packed = test::readFile(kFixtures + "tiny.bdf.gz");
    std::string error;
    std::optional<std::string> out = gunzip(packed, 1 << 20, error);
    ASSERT_TRUE(out) << error;
    EXPECT_EQ(*out, test::readFile(kFixtures + "tiny.bdf"));
    // The standard check value of CRC-32, which tests the checksum apart from gzip data.
    EXPECT_EQ(crc32("123456789"), 0xCBF43926u);
}

// A font of advances by byte for the measures: letters 10, space 5, "i" 4,
// and kerning A,V of -3.
Font testFont() {
    Font font;
    font.index = GlyphIndex::Byte;
    // The range 65 to 122 also takes in the six signs between "Z" and "a". The narrower "i" has to
    // be set after this loop, which would otherwise put it back to 10.
    for (unsigned c = 'A'; c <= 'z'; ++c)
        font.advances[c] = 10;
    font.advances[' '] = 5;
    font.advances['i'] = 4;
    font.advances['%'] = 8;
    font.kerning[(std::uint64_t{'A'} << 32) | 'V'] = -3;
    return font;
}

TEST(Measure, WidthsOverflowsAndWrapping) {
    Font font = testFont();
    ByteMetrics metrics(font, CodePoints{});
    // 10 - 3 + 10 + 10: the pair A,V is kerned, V,A is not.
    EXPECT_EQ(metrics.width("AVA"), 27);
    EXPECT_EQ(metrics.width("%s"), 18);    // a directive as written
    EXPECT_EQ(metrics.width("a\x01"), 10); // no glyph: nothing
    struct Case {
        const char* text;
        const char* limit;
        std::optional<std::size_t> offset; // nothing: it fits
        std::int64_t width;
        std::size_t lines;
        bool tooManyLines;
    };
    // The offset is that of the first byte that does not fit, counted from the start of the text:
    // in "ab\nabcd" it is 3 + 3 = 6. The width is that of the whole line, so "abcd" gives 40. With
    // too many lines, the offset is where the first extra line starts and the width is the limit
    // plus that line: 49 + 20 = 69 for "ab  cd".
    const Case cases[] = {
        {"abc", "30", std::nullopt, 0, 0, false},
        {"abcd", "30", 3, 40, 0, false},
        {"AVAV", "30", 3, 34, 0, false},     // kerning counts: 10+7+10 fits
        {"ab\nabcd", "30", 6, 40, 0, false}, // the second line
        {"ab cd ef", "25", 3, 70, 0, false}, // no wrapping without a line count
        {"ab cd ef", "25:3", std::nullopt, 0, 0, false},
        {"ab cd ef", "25:2", 6, 45, 3, true},  // "ef" is line 3: 25 + 20
        {"ab cd\nef", "45:1", 6, 65, 2, true}, // line feed: a line of its own
        {"ab abcd", "30:2", 6, 40, 2, false},  // a word wider than a line
        {"ab  cd", "45", 5, 50, 0, false},     // spaces as written
        {"ab  cd", "49:1", 4, 69, 2, true},    // both spaces dropped at the break
        {"", "0", std::nullopt, 0, 0, false},
        {"i", "0", 0, 4, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " at " + c.limit);
        std::optional<WidthLimit> limit = parseWidthLimit(c.limit);
        ASSERT_TRUE(limit);
        std::optional<Overflow> overflow = findOverflow(metrics, c.text, *limit);
        // Has to stop the test on a mismatch, since c.offset is dereferenced below.
        ASSERT_EQ(overflow.has_value(), c.offset.has_value());
        if (!overflow)
            continue;
        EXPECT_EQ(overflow->offset, *c.offset);
        EXPECT_EQ(overflow->width, c.width);
        EXPECT_EQ(overflow->limit, limit->pixels);
        EXPECT_EQ(overflow->lines, c.lines);
        EXPECT_EQ(overflow->tooManyLines, c.tooManyLines);
    }
    // A limit of 0 pixels is accepted above, but 0 lines is not. The last number would fit in 64
    // bits, so it is refused by a tighter range.
    for (const char* bad : {"", "x", "10:", "10:0", "-1", "1:2:3", " 10", "99999999999999999"})
        EXPECT_FALSE(parseWidthLimit(bad)) << bad;
}

TEST(Measure, UnicodeFontsSeeBytesThroughTheMap) {
    // The index stays at its default, which has to be Unicode for the bytes below to be looked up
    // through the map.
    Font font;
    font.advances = {{'a', 6}, {0x0416, 9}, {0x0436, 7}};
    // Kerning is keyed by code points here, not by the byte 0xC6.
    font.kerning[(std::uint64_t{0x0416} << 32) | 'a'] = -2;
    CodePoints codePoints;
    codePoints['a'] = 'a';
    codePoints[0xC6] = 0x0416; // windows-1251's capital zhe
    codePoints[0xE6] = 0x0436;
    ByteMetrics metrics(font, codePoints);
    EXPECT_TRUE(metrics.hasGlyph(0xC6));
    EXPECT_FALSE(metrics.hasGlyph(0xC7)); // no code point
    EXPECT_FALSE(metrics.hasGlyph('b'));  // not in the font
    // The literal is split because "a" is a hex digit and would be read as part of the escape
    // \xc6.
    EXPECT_EQ(metrics.width("\xc6"
                            "a\xe6"),
              9 - 2 + 6 + 7);
}

} // namespace
} // namespace mkt::fonts
