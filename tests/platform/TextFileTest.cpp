// Tests of the buffered line reader and its carriage-return removal.
#include "platform/TextFile.h"

#include "tests/support/ReadFailure.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace mkt {
namespace {

using test::TempDir;
using test::writeFile;

// The buffer size of TextFile, which the boundary cases straddle.
constexpr std::size_t kBuffer = 64 * 1024;
// Larger than any line read with it here: the longest, in ReadErrorHandsOutNoCutLine, has kBuffer
// + 100 = 65636 bytes against 1048576, so nothing is cut by the limit.
constexpr std::size_t kKeepAll = 1 << 20;

struct Line {
    std::string text;
    // Counts the bytes of the whole line without its line end, including those beyond maxKeep:
    // "abc\n" read with maxKeep 0 gives an empty text and length 3.
    std::size_t length;
    // False only for a last line that the end of the input ended, not a line feed.
    bool newline;
    bool operator==(const Line&) const = default;
};

// Lets GoogleTest print a failed comparison readably. Bytes go out in hex because lines may hold
// CR or NUL, and at most 40 of them because a line can exceed 64 KiB; the full size follows.
std::ostream& operator<<(std::ostream& out, const Line& line) {
    return out << "{\"" << test::toHex(line.text.substr(0, 40)) << "\" (" << line.text.size()
               << " bytes), length " << line.length << ", newline " << line.newline << "}";
}

// Every line of bytes in memory, read with maxKeep.
std::vector<Line> readAllBytes(const std::string& bytes, std::size_t maxKeep) {
    std::unique_ptr<TextFile> text = TextFile::fromBytes(bytes);
    std::vector<Line> lines;
    // Starts non-empty so that the check after the loop proves something for empty input too,
    // where the very first read yields nothing.
    std::string_view line = "stale";
    LineInfo info;
    // Each view is copied into a Line before the next read, so the result does not depend on how
    // long a view stays valid.
    while (text->readLineView(line, maxKeep, info))
        lines.push_back({std::string(line), info.length, info.newline});
    EXPECT_EQ(line, "");
    EXPECT_FALSE(text->readLineView(line, maxKeep, info));
    EXPECT_FALSE(text->failed());
    return lines;
}

// Every line of a file with the given bytes, read with maxKeep; the same
// bytes in memory give the same lines.
std::vector<Line> readAll(const std::string& bytes, std::size_t maxKeep = kKeepAll) {
    TempDir dir;
    writeFile(dir / "f.txt", bytes);
    auto file = TextFile::open((dir / "f.txt").string());
    // An ASSERT macro returns without a value and cannot be used in a function that returns one,
    // hence the separate null check below.
    EXPECT_NE(file, nullptr);
    std::vector<Line> lines;
    if (!file)
        return lines;
    std::string line = "stale";
    LineInfo info;
    while (file->readLine(line, maxKeep, info))
        lines.push_back({line, info.length, info.newline});
    EXPECT_EQ(line, "") << "a read that yields nothing leaves the line empty";
    EXPECT_FALSE(file->failed());
    // The end stays the end.
    EXPECT_FALSE(file->readLine(line, maxKeep, info));
    // Uses the same maxKeep, so each test calling readAll covers both readLine on a file and
    // readLineView on memory.
    EXPECT_EQ(readAllBytes(bytes, maxKeep), lines) << "read from memory";
    return lines;
}

TEST(TextFile, ReadsLinesWithoutLineFeeds) {
    EXPECT_EQ(readAll("ab\n\ncd\n"),
              (std::vector<Line>{{"ab", 2, true}, {"", 0, true}, {"cd", 2, true}}));
}

TEST(TextFile, EmptyFileHasNoLine) {
    EXPECT_EQ(readAll(""), std::vector<Line>{});
}

TEST(TextFile, LastLineWithoutLineFeed) {
    EXPECT_EQ(readAll("ab\ncd"), (std::vector<Line>{{"ab", 2, true}, {"cd", 2, false}}));
}

TEST(TextFile, RemovesCarriageReturnBeforeLineFeed) {
    EXPECT_EQ(readAll("ab\r\n\r\ncd\r\n"),
              (std::vector<Line>{{"ab", 2, true}, {"", 0, true}, {"cd", 2, true}}));
}

TEST(TextFile, KeepsCarriageReturnNotBeforeLineFeed) {
    // Only the one CR directly before the LF goes: "\r\r\n" leaves "\r" with length 1.
    EXPECT_EQ(readAll("a\rb\n\r\r\nc\r"),
              (std::vector<Line>{{"a\rb", 3, true}, {"\r", 1, true}, {"c\r", 2, false}}));
}

TEST(TextFile, LoneCarriageReturnAtEndOfFile) {
    EXPECT_EQ(readAll("\r"), (std::vector<Line>{{"\r", 1, false}}));
}

TEST(TextFile, KeepsNulBytes) {
    // The explicit lengths are needed, as a string built from the bare literal would end at the
    // NUL.
    EXPECT_EQ(readAll(std::string("a\0b\n", 4)),
              (std::vector<Line>{{std::string("a\0b", 3), 3, true}}));
}

TEST(TextFile, CarriageReturnAtBufferBoundaryBeforeLineFeed) {
    // The CR is the last byte of the first buffer load, the LF the first of
    // the next.
    std::string first(kBuffer - 1, 'x');
    std::vector<Line> lines = readAll(first + "\r\nnext\n");
    EXPECT_EQ(lines, (std::vector<Line>{{first, kBuffer - 1, true}, {"next", 4, true}}));
}

TEST(TextFile, CarriageReturnAtBufferBoundaryBeforeOtherByte) {
    std::string first(kBuffer - 1, 'x');
    std::vector<Line> lines = readAll(first + "\ry\n");
    // The CR held back at the boundary turns out to be content, so the length is kBuffer - 1 plus
    // the two bytes "\ry".
    EXPECT_EQ(lines, (std::vector<Line>{{first + "\ry", kBuffer + 1, true}}));
}

TEST(TextFile, CarriageReturnAtBufferBoundaryAtEndOfFile) {
    std::string first(kBuffer - 1, 'x');
    std::vector<Line> lines = readAll(first + "\r");
    EXPECT_EQ(lines, (std::vector<Line>{{first + "\r", kBuffer, false}}));
}

TEST(TextFile, CarriageReturnAtBufferBoundaryCountedButNotKeptBeyondMaxKeep) {
    std::string first(kBuffer - 1, 'x');
    std::vector<Line> lines = readAll(first + "\r\n" + first + "\ry\n", 10);
    EXPECT_EQ(lines, (std::vector<Line>{{"xxxxxxxxxx", kBuffer - 1, true},
                                        {"xxxxxxxxxx", kBuffer + 1, true}}));
}

TEST(TextFile, LongLineKeepsPrefixAndCountsLength) {
    std::string longLine;
    // The line spans more than three buffer loads. As kBuffer is no multiple of 26, a prefix taken
    // from the start of a later load would not begin with 'a' and would fail the comparison.
    for (std::size_t i = 0; i < 3 * kBuffer + 17; ++i)
        longLine.push_back(static_cast<char>('a' + i % 26));
    std::vector<Line> lines = readAll("short\n" + longLine + "\r\nafter", 1023);
    EXPECT_EQ(lines, (std::vector<Line>{{"short", 5, true},
                                        {longLine.substr(0, 1023), longLine.size(), true},
                                        {"after", 5, false}}));
}

TEST(TextFile, MaxKeepZeroStillConsumesTheLine) {
    EXPECT_EQ(readAll("abc\nde\n", 0), (std::vector<Line>{{"", 3, true}, {"", 2, true}}));
}

TEST(TextFile, MissingFileCannotBeOpened) {
    TempDir dir;
    EXPECT_EQ(TextFile::open((dir / "missing.txt").string()), nullptr);
}

TEST(TextFile, ReadingADirectoryFails) {
    TempDir dir;
    auto file = TextFile::open(dir.path().string());
    // Whether opening a directory succeeds depends on the platform; where it does, the error must
    // surface at the first read.
    if (!file)
        GTEST_SKIP() << "this system refuses to open a directory";
    std::string line = "stale";
    LineInfo info;
    EXPECT_FALSE(file->readLine(line, 1023, info));
    EXPECT_TRUE(file->failed());
    EXPECT_EQ(line, "");
    EXPECT_FALSE(file->readLine(line, 1023, info)) << "a failure stays a failure";
}

// A read error ends the lines at the last one read whole: the line it cut
// is not handed out, whether it is held in the buffer or spilled over.
TEST(TextFile, ReadErrorHandsOutNoCutLine) {
    const std::string longLine(kBuffer + 100, 'x');
    const std::string bytes = "one\ntwo\n" + longLine + "\nlast\n";
    struct Case {
        std::size_t failAfter;
        std::size_t linesBefore; // lines read whole before the error
    };
    // "one\n" ends after 4 bytes and "two\n" after 8. The long line's LF is byte 8 + kBuffer + 100
    // + 1 = kBuffer + 109, and "last\n" ends at kBuffer + 114. A failure one byte before that
    // still loses "last", while in the final case all four lines arrive and the error takes the
    // place of the end of file.
    const Case cases[] = {{0, 0},
                          {2, 0},
                          {4, 1},
                          {6, 1},
                          {8, 2},
                          {kBuffer + 50, 2},
                          {kBuffer + 109, 3},
                          {kBuffer + 113, 3},
                          {kBuffer + 114, 4}};
    TempDir dir;
    writeFile(dir / "f.txt", bytes);
    for (const Case& c : cases) {
        for (bool view : {false, true}) {
            SCOPED_TRACE(std::string(view ? "readLineView" : "readLine") + ", fail after " +
                         std::to_string(c.failAfter));
            // Opened anew for each case and reading method, so that every count starts at the
            // first byte.
            auto file = TextFile::open((dir / "f.txt").string());
            ASSERT_NE(file, nullptr);
            test::ReadFailure failure(c.failAfter);
            std::size_t lines = 0;
            std::string line;
            std::string_view kept;
            LineInfo info;
            while (view ? file->readLineView(kept, kKeepAll, info)
                        : file->readLine(line, kKeepAll, info)) {
                ++lines;
                // A cut line would come out with newline false, just like a last line without a
                // line feed.
                EXPECT_TRUE(info.newline);
            }
            // Only this tells a read error from a normal end, since both simply stop the loop.
            EXPECT_TRUE(file->failed());
            EXPECT_EQ(lines, c.linesBefore);
        }
    }
}

} // namespace
} // namespace mkt
