// Tests of long lines and overlong fields: lines read in bounded memory,
// fields cut at 1023 characters, overlong entries dropped with a warning.
#include "po/PoReader.h"

#include "tests/po/PoTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace mkt {
namespace {

using test::readPoText;

std::string warning(int line, const std::string& path) {
    return "WARNING: Line " + std::to_string(line) + " of \"" + path +
           "\" holds text longer than 1023 characters; its entry is dropped.\n";
}

// A line "msgstr \"xxx...", unclosed, of exactly length characters.
std::string unclosedMsgstr(std::size_t length) {
    return "msgstr \"" + std::string(length - 8, 'x');
}

TEST(PoLongLines, LineOf1023CharactersIsSeenWithoutItsLineFeed) {
    test::PoResult result = readPoText("msgid \"a\"\n" + unclosedMsgstr(1023) + "\n");
    EXPECT_EQ(result.dump, "a=" + std::string(1015, 'x') + "\nids: a\n");
    EXPECT_EQ(result.messages, "");
}

TEST(PoLongLines, LineOf1022CharactersKeepsItsLineFeed) {
    test::PoResult result = readPoText("msgid \"a\"\n" + unclosedMsgstr(1022) + "\n");
    EXPECT_EQ(result.dump, "a=" + std::string(1014, 'x') + "\\n\nids: a\n");
    EXPECT_EQ(result.messages, "");
}

TEST(PoLongLines, LineFeedAfter1023CharactersReadsAsAnEmptyLine) {
    // The empty line does nothing: the continuation still extends msgstr, and
    // the line numbers of the file are not shifted by it.
    test::PoResult result =
        readPoText("msgid \"a\"\nmsgstr \"\"\n\"" + std::string(1021, 'y') +
                   "\"\n\"z\"\nmsgid \"b\"\nmsgstr \"" + std::string(1100, 'w') + "\"\n");
    EXPECT_EQ(result.dump, "a=" + std::string(1021, 'y') + "z\nids: a\n");
    EXPECT_EQ(result.messages, warning(6, result.path));
}

TEST(PoLongLines, LoneBackslashEndingA1023CharacterLine) {
    // The line's text ends with the backslash; nothing beyond it is read.
    std::string line = "msgstr \"" + std::string(1014, 'x') + "\\";
    ASSERT_EQ(line.size(), 1023u);
    test::PoResult result = readPoText("msgid \"a\"\n" + line + "\n\"n\"\n");
    EXPECT_EQ(result.dump, "a=" + std::string(1014, 'x') + "n\nids: a\n");
    EXPECT_EQ(result.messages, "");
}

TEST(PoLongLines, OverlongMsgstrLineDropsTheEntryWithWarning) {
    for (std::size_t length : {1024u, 1025u, 1111u, 5000u, 70000u}) {
        // The line is exactly length characters long, without its line feed.
        test::PoResult result = readPoText("msgid \"a\"\nmsgstr \"A\"\n\n#: x.c:1\nmsgid \"b\"\n" +
                                           unclosedMsgstr(length) + "\nmsgid \"c\"\n");
        EXPECT_EQ(result.dump, "a=A\nids: a\n") << "length " << length;
        EXPECT_EQ(result.messages, warning(6, result.path)) << "length " << length;
    }
}

TEST(PoLongLines, WarningNamesThePathAsGiven) {
    test::TempDir dir;
    std::string path = (dir / ".." / dir.path().filename().string() / "./fr.po").string();
    test::writeFile(dir / "fr.po", "msgid \"b\"\n" + unclosedMsgstr(2000) + "\n");
    MsgIdSet ids;
    std::ostringstream diag;
    auto catalog = readPoCatalog(path, ids, diag);
    ASSERT_NE(catalog, nullptr);
    EXPECT_EQ(catalog->entryCount(), 0);
    EXPECT_EQ(diag.str(), warning(2, path));
}

TEST(PoLongLines, OverlongKeywordLineStillMakesItsBoundary) {
    // The long msgid line ends entry a and belongs to b; the mark is cleared at
    // the next commit, so c is passed on.
    test::PoResult result =
        readPoText("msgid \"a\"\nmsgstr \"A\"\nmsgid \"" + std::string(1500, 'b') +
                   "\"\nmsgstr \"B\"\nmsgid \"c\"\nmsgstr \"C\"\n");
    EXPECT_EQ(result.dump, "a=A\nc=C\nids: a | c\n");
    EXPECT_EQ(result.messages, warning(3, result.path));
}

TEST(PoLongLines, OverlongMsgctxtLineIsABoundaryToo) {
    test::PoResult result =
        readPoText("msgid \"a\"\nmsgstr \"A\"\nmsgctxt \"" + std::string(1500, 'c') +
                   "\"\nmsgid \"b\"\nmsgstr \"B\"\nmsgid \"c\"\nmsgstr \"C\"\n");
    EXPECT_EQ(result.dump, "a=A\nc=C\nids: a | c\n");
    EXPECT_EQ(result.messages, warning(3, result.path));
}

TEST(PoLongLines, OverlongLineWhoseQuoteEndsEarlyStillMarks) {
    // Handled by its first 1023 characters, the rest discarded, and marked.
    test::PoResult result =
        readPoText("msgid \"a\"\nmsgstr \"A\" " + std::string(1100, ' ') + "# trailing\n");
    EXPECT_EQ(result.dump, "ids:\n");
    EXPECT_EQ(result.messages, warning(2, result.path));
}

TEST(PoLongLines, RestOfALongLineIsNeverReadAsAContinuation) {
    // The rest of the line is skipped, not read as a line of its own: as a
    // continuation line its "\"TAIL\"" would be appended to the field.
    test::PoResult result = readPoText("msgid \"a\"\nmsgstr \"\"\n\"" + std::string(1100, 'x') +
                                       "\"TAIL\"\nmsgid \"b\"\nmsgstr \"B\"\n");
    EXPECT_EQ(result.dump, "b=B\nids: b\n");
    EXPECT_EQ(result.messages, warning(3, result.path));
}

TEST(PoLongLines, OverlongHeaderIsKeptCutWithoutMessage) {
    std::string po =
        "msgid \"\"\nmsgstr \"Language: Frz\\ncharset=UTF-8\\nX-Long: " + std::string(2000, 'h') +
        "\\n\"\nmsgid \"a\"\nmsgstr \"A\"\n";
    test::PoResult result = readPoText(po);
    EXPECT_EQ(result.dump, "a=A\nname: Frz\ncharset: UTF-8\nids: a\n");
    EXPECT_EQ(result.messages, "");
}

TEST(PoLongLines, HeaderFieldsPastTheCutAreLost) {
    // A header grown past 1023 by continuation lines keeps its first 1023
    // characters; the charset beyond them is not read.
    std::string po =
        "msgid \"\"\nmsgstr \"\"\n\"Language: Frz\\n\"\n\"X-Pad: " + std::string(1000, 'p') +
        "\\n\"\n\"charset=UTF-8\\n\"\n";
    test::PoResult result = readPoText(po);
    EXPECT_EQ(result.dump, "name: Frz\nids:\n");
    EXPECT_EQ(result.messages, "");
}

TEST(PoLongLines, OverlongCommentLineIsIgnoredWhole) {
    test::PoResult result =
        readPoText("msgid \"a\"\nmsgstr \"A\"\n# " + std::string(1100, 'c') +
                   " \"QUOTED\"\nmsgid \"b\"\nmsgstr \"B\"\n#~ msgstr \"" + std::string(3000, 'o') +
                   "\"\n\"C\"\n#. " + std::string(1021, 'c') + "\n");
    EXPECT_EQ(result.dump, "a=A\nb=BC\nids: a | b\n");
    EXPECT_EQ(result.messages, "");
}

TEST(PoLongLines, LongObsoleteLineStillClearsFuzzy) {
    test::PoResult result = readPoText("#, fuzzy\n#~ msgid \"" + std::string(2000, 'o') +
                                       "\"\nmsgid \"a\"\nmsgstr \"A\"\n");
    EXPECT_EQ(result.dump, "a=A\nids: a\n");
    EXPECT_EQ(result.messages, "");
}

TEST(PoLongLines, FieldGrownPastTheLimitIsDroppedNamingTheFirstOverflowLine) {
    // 3 x 300 characters fit; the fourth continuation line (line 6) overflows.
    std::string chunk = "\"" + std::string(300, 'x') + "\"\n";
    test::PoResult result = readPoText("msgid \"a\"\nmsgstr \"\"\n" + chunk + chunk + chunk +
                                       chunk + chunk + "msgid \"b\"\nmsgstr \"B\"\n");
    EXPECT_EQ(result.dump, "b=B\nids: b\n");
    EXPECT_EQ(result.messages, warning(6, result.path));
}

TEST(PoLongLines, FieldOfExactly1023CharactersFits) {
    std::string chunk = "\"" + std::string(341, 'x') + "\"\n";
    test::PoResult result =
        readPoText("msgid \"a\"\nmsgstr \"\"\n" + chunk + chunk + chunk + "\"\"\n");
    EXPECT_EQ(result.dump, "a=" + std::string(1023, 'x') + "\nids: a\n");
    EXPECT_EQ(result.messages, "");
    // One character more does not.
    test::PoResult over =
        readPoText("msgid \"a\"\nmsgstr \"\"\n" + chunk + chunk + chunk + "\"y\"\n");
    EXPECT_EQ(over.dump, "ids:\n");
    EXPECT_EQ(over.messages, warning(6, over.path));
}

TEST(PoLongLines, MsgidGrownPastTheLimitDropsTheEntry) {
    std::string chunk = "\"" + std::string(600, 'i') + "\"\n";
    test::PoResult result = readPoText("msgid \"\"\n" + chunk + chunk + "msgstr \"T\"\n");
    EXPECT_EQ(result.dump, "ids:\n");
    EXPECT_EQ(result.messages, warning(3, result.path));
}

TEST(PoLongLines, FirstOverflowCountsWhenThereAreSeveral) {
    // A long line counts once, and the first overflow wins.
    test::PoResult result = readPoText("msgid \"a\"\nmsgstr \"\"\n\"" + std::string(1100, 'x') +
                                       "\"\n\"" + std::string(1100, 'y') + "\"\n");
    EXPECT_EQ(result.dump, "ids:\n");
    EXPECT_EQ(result.messages, warning(3, result.path));
}

TEST(PoLongLines, OverlongFuzzyOrUntranslatedEntryPrintsNothing) {
    const std::string longText(1500, 'x');
    for (const std::string& po : {
             "#, fuzzy\nmsgid \"a\"\nmsgstr \"" + longText + "\"\nmsgid \"b\"\nmsgstr \"B\"\n",
             "msgid \"" + longText + "\"\nmsgstr \"\"\nmsgid \"b\"\nmsgstr \"B\"\n",
         }) {
        test::PoResult result = readPoText(po);
        EXPECT_EQ(result.dump, "b=B\nids: b\n") << test::showText(po.substr(0, 40));
        EXPECT_EQ(result.messages, "") << test::showText(po.substr(0, 40));
    }
}

TEST(PoLongLines, MarkBelongsToThePendingEntryNotToAField) {
    // The plural ID replaces the cut msgid, but the entry stays marked.
    test::PoResult result = readPoText("msgid \"" + std::string(1500, 'x') +
                                       "\"\nmsgid_plural \"many\"\nmsgstr[0] \"1\"\n"
                                       "msgstr[1] \"2\"\nmsgid \"b\"\nmsgstr \"B\"\n");
    EXPECT_EQ(result.dump, "b=B\nids: b\n");
    EXPECT_EQ(result.messages, warning(1, result.path));
}

TEST(PoLongLines, OverlongLastEntryWarnsAtEndOfInput) {
    test::PoResult result =
        readPoText("msgid \"a\"\nmsgstr \"A\"\nmsgid \"b\"\nmsgstr \"" + std::string(1500, 'x'));
    EXPECT_EQ(result.dump, "a=A\nids: a\n");
    EXPECT_EQ(result.messages, warning(4, result.path));
}

// Whether a line is too long is decided by its text, which ends at its first
// NUL: what follows the NUL neither counts nor is read.
TEST(PoLongLines, LengthCountsUpToTheFirstNul) {
    const std::string tail(2000, 't');
    struct NulCase {
        const char* what;
        std::string line; // the msgstr line of entry a, without its line feed
        std::string dump;
        bool warned;
    };
    const NulCase cases[] = {
        {"NUL after a closed quote", "msgstr \"A\"" + std::string(1, '\0') + tail, "a=A\nids: a\n",
         false},
        {"NUL at 1023, no closing quote", unclosedMsgstr(1023) + '\0' + tail,
         "a=" + std::string(1015, 'x') + "\nids: a\n", false},
        {"NUL at 1024", unclosedMsgstr(1024) + '\0' + tail, "ids:\n", true},
        {"NUL far beyond the limit", unclosedMsgstr(1500) + '\0' + tail, "ids:\n", true},
    };
    for (const NulCase& c : cases) {
        test::PoResult result = readPoText("msgid \"a\"\n" + c.line + "\n");
        EXPECT_EQ(result.dump, c.dump) << c.what;
        EXPECT_EQ(result.messages, c.warned ? warning(2, result.path) : "") << c.what;
    }
}

TEST(PoLongLines, CrLfCountsAfterRemoval) {
    // 1023 characters before CR LF: not overlong, its line feed unseen.
    test::PoResult result = readPoText("msgid \"a\"\r\n" + unclosedMsgstr(1023) + "\r\n");
    EXPECT_EQ(result.dump, "a=" + std::string(1015, 'x') + "\nids: a\n");
    EXPECT_EQ(result.messages, "");
}

} // namespace
} // namespace mkt
