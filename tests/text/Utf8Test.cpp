// UTF-8 as text/ decodes it: well-formed sequences give their code point and
// length, every ill-formed one gives 0 at the byte where it starts.
#include "text/Utf8.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace mkt {
namespace {

TEST(Utf8, DecodesWellFormedAndRefusesIllFormedSequences) {
    struct Case {
        std::string bytes;
        std::size_t length; // 0: refused
        std::uint32_t codePoint;
    };
    const Case cases[] = {
        {"A", 1, 0x41},
        {"\xC2\x80", 2, 0x80},
        {"\xDF\xBF", 2, 0x7FF},
        {"\xE0\xA0\x80", 3, 0x800},
        {"\xED\x9F\xBF", 3, 0xD7FF},
        {"\xEE\x80\x80", 3, 0xE000},
        {"\xEF\xBF\xBD", 3, 0xFFFD},
        {"\xF0\x90\x80\x80", 4, 0x10000},
        {"\xF4\x8F\xBF\xBF", 4, 0x10FFFF},
        // Overlong forms.
        {"\xC0\x80", 0, 0},
        {"\xC1\xBF", 0, 0},
        {"\xE0\x9F\xBF", 0, 0},
        {"\xF0\x8F\xBF\xBF", 0, 0},
        // Surrogates, and beyond U+10FFFF.
        {"\xED\xA0\x80", 0, 0},
        {"\xED\xBF\xBF", 0, 0},
        {"\xF4\x90\x80\x80", 0, 0},
        {"\xF5\x80\x80\x80", 0, 0},
        // A stray continuation byte, a missing one, a sequence cut short.
        {"\x80", 0, 0},
        {"\xC3"
         "A",
         0, 0},
        {"\xE2\x82", 0, 0},
        {"\xF0\x9F\x98", 0, 0},
    };
    for (const Case& c : cases) {
        std::uint32_t codePoint = 0xDEAD;
        EXPECT_EQ(text::decodeUtf8(c.bytes, 0, codePoint), c.length)
            << testing::PrintToString(c.bytes);
        EXPECT_EQ(codePoint, c.length ? c.codePoint : 0xDEAD) << testing::PrintToString(c.bytes);
    }
}

TEST(Utf8, EncodesWhatItDecodes) {
    for (std::uint32_t codePoint :
         {0x0u, 0x7Fu, 0x80u, 0x7FFu, 0x800u, 0xFFFFu, 0x10000u, 0x10FFFFu}) {
        std::string bytes;
        text::appendUtf8(bytes, codePoint);
        std::uint32_t decoded = 0;
        EXPECT_EQ(text::decodeUtf8(bytes, 0, decoded), bytes.size());
        EXPECT_EQ(decoded, codePoint);
    }
    // The skipping decoder passes over a bad byte and goes on.
    std::vector<std::uint32_t> seen;
    text::decodeUtf8(std::string_view("a\xFF\xC3\xA9"),
                     [&](std::uint32_t c) { seen.push_back(c); });
    EXPECT_EQ(seen, (std::vector<std::uint32_t>{'a', 0xE9}));
}

TEST(Utf8, CharsetNamesOfUtf8) {
    for (const char* name : {"UTF-8", "utf-8", "Utf8", "UTF8"})
        EXPECT_TRUE(text::isUtf8Charset(name)) << name;
    for (const char* name : {"utf-16", "utf_8", "utf-8 ", "latin1", ""})
        EXPECT_FALSE(text::isUtf8Charset(name)) << name;
}

} // namespace
} // namespace mkt
