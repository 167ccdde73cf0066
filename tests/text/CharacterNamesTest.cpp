// Character names: the words of the stored names, the names by rule, the
// characters without a name, and the whole table against Python's unicodedata.
#include "text/CharacterNames.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace mkt {
namespace {

TEST(CharacterNames, NamesStoredAndByRule) {
    struct Case {
        std::uint32_t codePoint;
        const char* name;
    };
    const Case cases[] = {
        {0x0020, "SPACE"},
        {0x00E9, "LATIN SMALL LETTER E WITH ACUTE"},
        {0x2019, "RIGHT SINGLE QUOTATION MARK"},
        // Characters that the messages mention.
        {0x23CE, "RETURN SYMBOL"},
        {0x2715, "MULTIPLICATION X"},
        {0x2A7D, "LESS-THAN OR SLANTED EQUAL TO"},
        {0x1D45B, "MATHEMATICAL ITALIC SMALL N"},
        // A rare word, stored with a two-byte number.
        {0xA9C1, "JAVANESE LEFT RERENGGAN"},
        {0xFFFD, "REPLACEMENT CHARACTER"},
        // The last named character, the end of the stored names.
        {0xE01EF, "VARIATION SELECTOR-256"},
        // Named by their code point.
        {0x3400, "CJK UNIFIED IDEOGRAPH-3400"},
        {0x9FFF, "CJK UNIFIED IDEOGRAPH-9FFF"},
        {0x20000, "CJK UNIFIED IDEOGRAPH-20000"},
        {0xF900, "CJK COMPATIBILITY IDEOGRAPH-F900"},
        // Hangul syllables, composed from their jamo.
        {0xAC00, "HANGUL SYLLABLE GA"},
        {0xAC01, "HANGUL SYLLABLE GAG"},
        {0xC544, "HANGUL SYLLABLE A"},
        {0xD7A3, "HANGUL SYLLABLE HIH"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(text::characterName(c.codePoint), c.name) << std::hex << c.codePoint;
    // Neighbours of the ranges by rule that are no ideograph or syllable.
    EXPECT_EQ(text::characterName(0xABFF), "");
    EXPECT_EQ(text::characterName(0xD7A4), "");
    EXPECT_EQ(text::characterName(0x2A6E0), "");
}

TEST(CharacterNames, CodePointsWithoutANameAreDescribedByTheirCode) {
    for (std::uint32_t codePoint : {0x0000u, 0x0085u, 0x0378u, 0xD800u, 0xE000u, 0x10FFFFu})
        EXPECT_EQ(text::characterName(codePoint), "") << std::hex << codePoint;
    EXPECT_EQ(text::describeCharacter(0xE000), "U+E000");
    EXPECT_EQ(text::describeCharacter(0x10FFFF), "U+10FFFF");
    EXPECT_EQ(text::describeCharacter(0x23CE), "U+23CE RETURN SYMBOL");
    EXPECT_EQ(text::describeCharacter(0x1D45B), "U+1D45B MATHEMATICAL ITALIC SMALL N");
    EXPECT_EQ(text::describeCharacter(0x4E00), "U+4E00 CJK UNIFIED IDEOGRAPH-4E00");
}

// Every code point's name, as Python's unicodedata gives it, when the host's
// Python has the Unicode version that the table was made from.
TEST(CharacterNames, EveryNameAsUnicodedataGivesIt) {
    if (!std::filesystem::exists("/usr/bin/python3"))
        GTEST_SKIP() << "no /usr/bin/python3";
    std::string ours;
    for (std::uint32_t codePoint = 0; codePoint < 0x110000; ++codePoint) {
        std::string name = text::characterName(codePoint);
        if (name.empty())
            continue;
        char code[16];
        std::snprintf(code, sizeof code, "%X ", static_cast<unsigned>(codePoint));
        ours += code + name + '\n';
    }
    test::RunResult python =
        test::runProgram("/usr/bin/python3", {"/usr/bin/python3", "-c",
                                              "import sys, unicodedata\n"
                                              "print(unicodedata.unidata_version)\n"
                                              "for c in range(0x110000):\n"
                                              "    n = unicodedata.name(chr(c), '')\n"
                                              "    if n:\n"
                                              "        sys.stdout.write('%X %s\\n' % (c, n))\n"});
    ASSERT_EQ(python.exitCode, 0) << python.err;
    std::size_t firstLine = python.out.find('\n');
    std::string version = python.out.substr(0, firstLine);
    std::string tables =
        test::readFile(std::filesystem::path(MKT_SOURCE_DIR) / "text" / "CharacterNameData.cpp");
    if (tables.find("from Unicode " + version + ";") == std::string::npos)
        GTEST_SKIP() << "the host's Python has Unicode " << version
                     << ", not the version of the table";
    std::string theirs = python.out.substr(firstLine + 1);
    ASSERT_EQ(ours.size(), theirs.size());
    EXPECT_TRUE(ours == theirs);
}

} // namespace
} // namespace mkt
