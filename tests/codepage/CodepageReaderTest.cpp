// Tests of codepage maps and the codepage mapping file reader.
#include "codepage/CodepageReader.h"
#include "codepage/CodepageMap.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace mkt {
namespace {

using test::TempDir;
using test::writeFile;

// The reader sets this bit in a word when the second number of a mapping line is nonzero or
// missing. So "66 0" gives 66, while "66 1" and "66" both give 66 | kBit31.
constexpr std::uint32_t kBit31 = 0x80000000u;

// count mapping lines "-1 0", each with a line feed.
std::string identityLines(int count) {
    std::string text;
    for (int i = 0; i < count; ++i)
        text += "-1 0\n";
    return text;
}

// One mapping line "N 0" per byte value with N = offset + byte value, so that
// a shifted byte value shows in the word.
std::string explicitLines(int count, std::uint32_t offset = 0) {
    // The offset lets a block continue where earlier lines stopped: explicitLines(190, 66) after
    // 66 mappings gives the byte values 66 to 255 their own value. A line too many or too few
    // before it then shows as a word that is off by one.
    std::string text;
    for (int i = 0; i < count; ++i)
        text += std::to_string(offset + static_cast<std::uint32_t>(i)) + " 0\n";
    return text;
}

struct ReadResult {
    std::unique_ptr<CodepageMap> map;
    std::string diag;
};

// Writes the text and reads it back through the real reader. A reused file name is simply
// overwritten, which the looping tests rely on. The map is null when the read fails, and diag then
// holds the message.
ReadResult readText(const TempDir& dir, const std::string& fileName, const std::string& text) {
    writeFile(dir / fileName, text);
    std::ostringstream diag;
    ReadResult result;
    result.map = readCodepageFile((dir / fileName).string(), diag);
    result.diag = diag.str();
    return result;
}

// Flattens a map into 256 words in byte order, so that two maps can be compared with one
// EXPECT_EQ.
std::vector<std::uint32_t> wordsOf(const CodepageMap& map) {
    std::vector<std::uint32_t> words;
    for (int c = 0; c < 256; ++c)
        words.push_back(map.lookup(static_cast<std::uint8_t>(c)));
    return words;
}

TEST(CodepageMap, IdentityWordIsTheByteValue) {
    CodepageMap map("ascii");
    EXPECT_EQ(map.name(), "ascii");
    for (int c = 0; c < 256; ++c)
        EXPECT_EQ(map.lookup(static_cast<std::uint8_t>(c)), static_cast<std::uint32_t>(c));
}

TEST(CodepageMap, TableIsCopiedInOrder) {
    CodepageMap::Table table{};
    // The words run against the byte order and have their high bits set: byte 0 gets 0xFFFFFFFF
    // and byte 255 gets 0xFFFFFF00. A reversed table or a word cut to fewer bits would show.
    for (std::uint32_t i = 0; i < table.size(); ++i)
        table[i] = 0xFFFFFF00u | (255 - i);
    CodepageMap map("", table);
    // Clearing the source after construction proves that the map holds its own copy. A map that
    // referred to the table would now return zeros.
    table.fill(0);
    EXPECT_EQ(map.name(), "");
    for (std::uint32_t c = 0; c < 256; ++c)
        EXPECT_EQ(map.lookup(static_cast<std::uint8_t>(c)), 0xFFFFFF00u | (255 - c));
}

TEST(CodepageName, TakenFromFileNameUpToLastDot) {
    struct Case {
        const char* path;
        const char* name;
    };
    // Both slash and backslash end a folder name, but a colon does not, so "D:" stays in the name.
    // Dots count only after the last separator: "old.maps/latincp" keeps its whole file name. A
    // name that starts with its only dot, or a path that ends in a separator, gives an empty name.
    const Case cases[] = {
        {"koi8-r.cp", "koi8-r"},
        {"maps/iso-8859-2.cp", "iso-8859-2"},
        {"D:\\tables\\cp1251.cp", "cp1251"},
        {"D:cp1251.cp", "D:cp1251"},
        {"my.latin2.cp", "my.latin2"},
        {"old.maps/latincp", "latincp"},
        {"latincp", "latincp"},
        {".cp", ""},
        {"a.b\\c/d.e\\f.g.cp", "f.g"},
        {"maps/", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(codepageNameFromPath(c.path), c.name) << "path: " << c.path;
}

TEST(CodepageReader, NamesTheMapAfterThePath) {
    TempDir dir;
    ReadResult result = readText(dir, "my.latin2.cp", identityLines(256));
    ASSERT_TRUE(result.map) << result.diag;
    EXPECT_EQ(result.map->name(), "my.latin2");
    EXPECT_EQ(result.diag, "");
}

// The line under test stands for byte value 65, after 65 lines "-1 0", and is
// followed by identity lines up to 255.
TEST(CodepageReader, MappingLineForms) {
    struct Case {
        const char* line;
        std::optional<std::uint32_t> word; // nothing: the line is malformed
    };
    // The numbers are decimal with an optional sign, and reading stops at the first character that
    // does not fit. "0x41 0" is therefore 0 followed by "x", which is no second number, so the
    // word is 0 with bit 31. "66-1" is 66 and then -1, which is nonzero. A second number that is
    // absent or unreadable only sets the bit, but one outside the 32-bit signed range makes the
    // line malformed, as does a first number that is missing or out of range.
    const Case cases[] = {
        {"945 0", 945},
        {"66 x", 66 | kBit31},
        {"66 0 Greek capital", 66},
        {"66-1", 66 | kBit31},
        {"0x41 0", kBit31},
        {"-2 0", 0xFFFFFFFEu},
        {"-2", 0xFFFFFFFEu},
        {"-1 0", 65},
        {"-1", 65 | kBit31},
        {"-1 7", 65 | kBit31},
        {"66", 66 | kBit31},
        {"66 - 1", 66 | kBit31},
        {" \t 66 \t 0", 66},
        {"+66 +0", 66},
        {"66 -0", 66},
        {"0066 00", 66},
        {"300 0", 300},
        {"2147483647 0", 0x7FFFFFFFu},
        {"-2147483648 0", kBit31},
        {"66 2147483647", 66 | kBit31},
        {"66 -2147483648", 66 | kBit31},
        {"2147483648 0", std::nullopt},
        {"-2147483649 0", std::nullopt},
        {"99999999999999999999 0", std::nullopt},
        {"66 2147483648", std::nullopt},
        {"66 -2147483649", std::nullopt},
        {"   ", std::nullopt},
        {" \t", std::nullopt},
        {"  # not a comment", std::nullopt},
        {"x 66", std::nullopt},
        {"- 66", std::nullopt},
        {"+", std::nullopt},
    };
    TempDir dir;
    for (const Case& c : cases) {
        // 65 lines before, the tested line and 190 after it make exactly 256 mappings, so a
        // failure can only come from the tested line.
        ReadResult result =
            readText(dir, "forms.cp", identityLines(65) + c.line + "\n" + identityLines(190));
        if (!c.word) {
            EXPECT_FALSE(result.map) << "line: " << c.line;
            EXPECT_EQ(result.diag, std::string("ERROR: Line \"") + c.line + "\" is malformed!")
                << "line: " << c.line;
            continue;
        }
        ASSERT_TRUE(result.map) << "line: " << c.line << "; " << result.diag;
        EXPECT_EQ(result.diag, "") << "line: " << c.line;
        // The neighbours 64 and 66 must keep their identity words, which shows that the tested
        // line took exactly one position.
        EXPECT_EQ(result.map->lookup(65), *c.word) << "line: " << c.line;
        EXPECT_EQ(result.map->lookup(64), 64u) << "line: " << c.line;
        EXPECT_EQ(result.map->lookup(66), 66u) << "line: " << c.line;
    }
}

TEST(CodepageReader, MinusOneStandsForTheByteValue) {
    TempDir dir;
    ReadResult withZero = readText(dir, "zero.cp", identityLines(256));
    ASSERT_TRUE(withZero.map) << withZero.diag;
    EXPECT_EQ(wordsOf(*withZero.map), wordsOf(CodepageMap("identity")));

    // Without a second number the byte value is still filled in, but bit 31 is set: byte 65 reads
    // as 65 | kBit31. This differs from the "-1 0" lines above, which give the plain identity.
    std::string bare;
    for (int i = 0; i < 256; ++i)
        bare += "-1\n";
    ReadResult withoutSecond = readText(dir, "bare.cp", bare);
    ASSERT_TRUE(withoutSecond.map) << withoutSecond.diag;
    for (std::uint32_t c = 0; c < 256; ++c)
        EXPECT_EQ(withoutSecond.map->lookup(static_cast<std::uint8_t>(c)), c | kBit31)
            << "byte value " << c;
}

TEST(CodepageReader, CommentsAndEmptyLinesTakeNoPosition) {
    std::string text = "# a mapping for tests\n\n#\n";
    // Empty lines follow multiples of 3 and comments follow multiples of 5. The comments look like
    // mappings after their "#", as in "#5 0", so counting one by mistake would shift the words
    // behind it away from 1000 + c.
    for (int i = 0; i < 256; ++i) {
        text += std::to_string(1000 + i) + " 0\n";
        if (i % 3 == 0)
            text += "\n";
        if (i % 5 == 0)
            text += "#" + std::to_string(i) + " 0\n";
    }
    TempDir dir;
    ReadResult result = readText(dir, "commented.cp", text);
    ASSERT_TRUE(result.map) << result.diag;
    for (std::uint32_t c = 0; c < 256; ++c)
        EXPECT_EQ(result.map->lookup(static_cast<std::uint8_t>(c)), 1000 + c) << "byte value " << c;
}

// The line is text up to its first NUL, for the comment test as for the scan
// and the message.
TEST(CodepageReader, LineEndsAtNul) {
    TempDir dir;
    using namespace std::string_literals;
    // The line that starts with NUL counts as empty and takes no position, so 65 and 191 mappings
    // fill the table. The s suffix keeps the NUL in the string; a plain literal would end there.
    ReadResult empty =
        readText(dir, "nul.cp", explicitLines(65) + "\0 junk\n"s + explicitLines(191, 65));
    ASSERT_TRUE(empty.map) << empty.diag;
    EXPECT_EQ(empty.diag, "");
    EXPECT_EQ(empty.map->lookup(65), 65u);
    EXPECT_EQ(empty.map->lookup(255), 255u);

    // The "0" stands behind the NUL and is not seen. The line reads as a bare "66", hence bit 31.
    ReadResult truncated = readText(dir, "nul.cp", "66\0 0\n"s + explicitLines(255, 1));
    ASSERT_TRUE(truncated.map) << truncated.diag;
    EXPECT_EQ(truncated.map->lookup(0), 66 | kBit31);

    // The numbers after the NUL do not rescue the line, and the message quotes it only up to the
    // NUL.
    ReadResult malformed = readText(dir, "nul.cp", " x\0 66 0\n"s);
    EXPECT_FALSE(malformed.map);
    EXPECT_EQ(malformed.diag, "ERROR: Line \" x\" is malformed!");
}

// A line is seen by its first 1023 characters; the rest up to its line feed
// is skipped.
TEST(CodepageReader, LongLineIsSeenByItsFirst1023Characters) {
    TempDir dir;
    // The second number is the 1023rd character, or the 1024th.
    std::string inside = "66" + std::string(1020, ' ') + "0 remark";
    std::string beyond = "66" + std::string(1021, ' ') + "0 remark";
    // Guards the arithmetic: 2 digits and 1020 spaces put the "0" at index 1022, the last
    // character that is seen. One more space in the other line pushes it just out of reach.
    ASSERT_EQ(inside.find('0'), 1022u);
    ReadResult seen =
        readText(dir, "long.cp", explicitLines(65) + inside + "\n" + explicitLines(190, 66));
    ASSERT_TRUE(seen.map) << seen.diag;
    EXPECT_EQ(seen.map->lookup(65), 66u);
    EXPECT_EQ(seen.map->lookup(66), 66u);
    ReadResult cut =
        readText(dir, "long.cp", explicitLines(65) + beyond + "\n" + explicitLines(190, 66));
    ASSERT_TRUE(cut.map) << cut.diag;
    // The second number was cut off, so bit 31 is set. The skipped rest, "0 remark", would pass
    // for a mapping if it were read as a line of its own; the next check would then find 254
    // instead of 255 at byte 255.
    EXPECT_EQ(cut.map->lookup(65), 66 | kBit31);
    EXPECT_EQ(cut.map->lookup(255), 255u);

    std::string junk = " x" + std::string(5000, 'j');
    ReadResult malformed = readText(dir, "long.cp", junk + "\n");
    EXPECT_FALSE(malformed.map);
    EXPECT_EQ(malformed.diag, "ERROR: Line \"" + junk.substr(0, 1023) + "\" is malformed!");
}

TEST(CodepageReader, StopsAfterThe256thMapping) {
    struct Case {
        const char* what;
        std::string tail;
    };
    // Each tail would produce a message or a different word if it were read. The expected result
    // is a full map with an empty message, since reading ends once byte 255 has its word.
    const Case cases[] = {
        {"more mappings", explicitLines(44, 5000)},
        {"malformed text", "this is no mapping\n   \n"},
        {"malformed text without line feed", "garbage"},
        {"out-of-range number", "99999999999 0\n"},
    };
    TempDir dir;
    for (const Case& c : cases) {
        ReadResult result = readText(dir, "long.cp", explicitLines(256, 1000) + c.tail);
        ASSERT_TRUE(result.map) << c.what << ": " << result.diag;
        EXPECT_EQ(result.diag, "") << c.what;
        EXPECT_EQ(result.map->lookup(0), 1000u) << c.what;
        EXPECT_EQ(result.map->lookup(255), 1255u) << c.what;
    }
}

TEST(CodepageReader, LastLineWithoutLineFeedIsProcessed) {
    TempDir dir;
    std::string text = explicitLines(255, 1000) + "1255 0";
    ReadResult complete = readText(dir, "nolf.cp", text);
    ASSERT_TRUE(complete.map) << complete.diag;
    EXPECT_EQ(complete.diag, "");
    EXPECT_EQ(complete.map->lookup(254), 1254u);
    EXPECT_EQ(complete.map->lookup(255), 1255u);

    // The two spaces would be the 256th mapping. They are scanned even without a line feed, so the
    // message is about a malformed line and not about the number of mappings.
    ReadResult malformed = readText(dir, "nolf.cp", explicitLines(255) + "  ");
    EXPECT_FALSE(malformed.map);
    EXPECT_EQ(malformed.diag, "ERROR: Line \"  \" is malformed!");
}

TEST(CodepageReader, FewerThan256MappingsAreRejected) {
    struct Case {
        const char* what;
        std::string text;
    };
    // Comments and empty lines do not help to reach 256: "# 255 0" after 255 mappings still leaves
    // the file one short. An empty file gets the same message as one with 255 lines.
    const Case cases[] = {
        {"empty file", ""},
        {"comments only", "# nothing\n\n#\n"},
        {"255 lines", explicitLines(255)},
        {"255 lines without final line feed", explicitLines(254) + "254 0"},
        {"255 lines and comments", explicitLines(255) + "# 255 0\n\n"},
    };
    TempDir dir;
    std::string path = (dir / "short.cp").string();
    for (const Case& c : cases) {
        ReadResult result = readText(dir, "short.cp", c.text);
        EXPECT_FALSE(result.map) << c.what;
        EXPECT_EQ(result.diag, "ERROR: File \"" + path +
                                   "\" does not contain mappings for exactly 256 characters!")
            << c.what;
    }
}

TEST(CodepageReader, CarriageReturnLineEndsReadLikeLineFeeds) {
    std::string lf = "# comment\n\n";
    // Odd byte values get a nonzero second number, so bit 31 alternates along the table. Byte 1
    // has "7 1" and must read as 7 | kBit31.
    for (int i = 0; i < 256; ++i)
        lf += std::to_string(i * 7) + (i % 2 ? " 1" : " 0") + " remark\n";
    std::string crlf;
    // The empty line after the comment becomes a lone "\r\n". It must still count as empty; with
    // its carriage return left in, it would be a line of white space, which is malformed.
    for (char c : lf)
        crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    TempDir dir;
    ReadResult fromLf = readText(dir, "lf.cp", lf);
    ReadResult fromCrlf = readText(dir, "crlf.cp", crlf);
    ASSERT_TRUE(fromLf.map) << fromLf.diag;
    ASSERT_TRUE(fromCrlf.map) << fromCrlf.diag;
    EXPECT_EQ(wordsOf(*fromCrlf.map), wordsOf(*fromLf.map));
    EXPECT_EQ(fromCrlf.map->lookup(1), 7 | kBit31);

    // The quoted line has its two spaces but no carriage return, so the return is dropped before
    // the message is built.
    ReadResult malformed = readText(dir, "bad.cp", "0 0\r\n  \r\n");
    EXPECT_FALSE(malformed.map);
    EXPECT_EQ(malformed.diag, "ERROR: Line \"  \" is malformed!");
}

TEST(CodepageReader, FailuresWriteOneMessageWithoutLineEnd) {
    TempDir dir;
    // A folder stands for a path that can be opened but not read, which has a message of its own.
    std::filesystem::create_directory(dir / "folder.cp");
    struct Case {
        std::string path;
        std::string message;
    };
    const std::string missing = (dir / "missing.cp").string();
    const std::string folder = (dir / "folder.cp").string();
    const Case cases[] = {
        {missing, "ERROR: Could not open file \"" + missing + "\"!"},
        {"", "ERROR: Could not open file \"\"!"},
        {folder, "ERROR: Reading from file \"" + folder + "\" failed!"},
    };
    for (const Case& c : cases) {
        std::ostringstream diag;
        EXPECT_FALSE(readCodepageFile(c.path, diag)) << "path: " << c.path;
        EXPECT_EQ(diag.str(), c.message) << "path: " << c.path;
    }
}

} // namespace
} // namespace mkt
