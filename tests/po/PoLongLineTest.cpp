// Tests of long lines and overlong fields: lines read in bounded memory,
// fields cut at 1023 characters, overlong entries dropped with a warning.
#include "po/PoReader.h"

#include "tests/po/PoTestSupport.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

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

// A continuation line of length characters c between quotes.
std::string chunk(std::size_t length, char c) {
    return "\"" + std::string(length, c) + "\"\n";
}

// One PO text read on its own: the dump of catalog and IDs it gives, and the
// line the long-text warning names (0: no message at all).
struct LongLineCase {
    std::string name; // the test's name, a valid identifier
    std::string po;
    std::string dump;
    int warnedLine = 0;
};

// Names a failing case without printing its kilobytes of text.
void PrintTo(const LongLineCase& c, std::ostream* out) {
    *out << c.name;
}

std::vector<LongLineCase> longLineCases() {
    std::vector<LongLineCase> cases = {
        {"LineOf1023CharactersIsSeenWithoutItsLineFeed",
         "msgid \"a\"\n" + unclosedMsgstr(1023) + "\n",
         "a=" + std::string(1015, 'x') + "\nids: a\n"},
        {"LineOf1022CharactersKeepsItsLineFeed", "msgid \"a\"\n" + unclosedMsgstr(1022) + "\n",
         "a=" + std::string(1014, 'x') + "\\n\nids: a\n"},
        // The empty line does nothing: the continuation still extends msgstr,
        // and the line numbers of the file are not shifted by it.
        {"LineFeedAfter1023CharactersReadsAsAnEmptyLine",
         "msgid \"a\"\nmsgstr \"\"\n\"" + std::string(1021, 'y') +
             "\"\n\"z\"\nmsgid \"b\"\nmsgstr \"" + std::string(1100, 'w') + "\"\n",
         "a=" + std::string(1021, 'y') + "z\nids: a\n", 6},
        // The long msgid line ends entry a and belongs to b; the mark is
        // cleared at the next commit, so c is passed on.
        {"OverlongKeywordLineStillMakesItsBoundary",
         "msgid \"a\"\nmsgstr \"A\"\nmsgid \"" + std::string(1500, 'b') +
             "\"\nmsgstr \"B\"\nmsgid \"c\"\nmsgstr \"C\"\n",
         "a=A\nc=C\nids: a | c\n", 3},
        {"OverlongMsgctxtLineIsABoundaryToo",
         "msgid \"a\"\nmsgstr \"A\"\nmsgctxt \"" + std::string(1500, 'c') +
             "\"\nmsgid \"b\"\nmsgstr \"B\"\nmsgid \"c\"\nmsgstr \"C\"\n",
         "a=A\nc=C\nids: a | c\n", 3},
        // Handled by its first 1023 characters, the rest discarded, and marked.
        {"OverlongLineWhoseQuoteEndsEarlyStillMarks",
         "msgid \"a\"\nmsgstr \"A\" " + std::string(1100, ' ') + "# trailing\n", "ids:\n", 2},
        // The rest of the line is skipped, not read as a line of its own: as a
        // continuation line its "\"TAIL\"" would be appended to the field.
        {"RestOfALongLineIsNeverReadAsAContinuation",
         "msgid \"a\"\nmsgstr \"\"\n\"" + std::string(1100, 'x') +
             "\"TAIL\"\nmsgid \"b\"\nmsgstr \"B\"\n",
         "b=B\nids: b\n", 3},
        {"OverlongHeaderIsKeptCutWithoutMessage",
         "msgid \"\"\nmsgstr \"Language: Frz\\ncharset=UTF-8\\nX-Long: " + std::string(2000, 'h') +
             "\\n\"\nmsgid \"a\"\nmsgstr \"A\"\n",
         "a=A\nname: Frz\ncharset: UTF-8\nids: a\n"},
        // A header grown past 1023 by continuation lines keeps its first 1023
        // characters; the charset beyond them is not read.
        {"HeaderFieldsPastTheCutAreLost",
         "msgid \"\"\nmsgstr \"\"\n\"Language: Frz\\n\"\n\"X-Pad: " + std::string(1000, 'p') +
             "\\n\"\n\"charset=UTF-8\\n\"\n",
         "name: Frz\nids:\n"},
        {"OverlongCommentLineIsIgnoredWhole",
         "msgid \"a\"\nmsgstr \"A\"\n# " + std::string(1100, 'c') +
             " \"QUOTED\"\nmsgid \"b\"\nmsgstr \"B\"\n#~ msgstr \"" + std::string(3000, 'o') +
             "\"\n\"C\"\n#. " + std::string(1021, 'c') + "\n",
         "a=A\nb=BC\nids: a | b\n"},
        {"LongObsoleteLineStillClearsFuzzy",
         "#, fuzzy\n#~ msgid \"" + std::string(2000, 'o') + "\"\nmsgid \"a\"\nmsgstr \"A\"\n",
         "a=A\nids: a\n"},
        {"MsgidGrownPastTheLimitDropsTheEntry",
         "msgid \"\"\n" + chunk(600, 'i') + chunk(600, 'i') + "msgstr \"T\"\n", "ids:\n", 3},
        // 3 x 300 characters fit; the fourth continuation line (line 6)
        // overflows.
        {"FieldGrownPastTheLimitIsDroppedNamingTheFirstOverflowLine",
         "msgid \"a\"\nmsgstr \"\"\n" + chunk(300, 'x') + chunk(300, 'x') + chunk(300, 'x') +
             chunk(300, 'x') + chunk(300, 'x') + "msgid \"b\"\nmsgstr \"B\"\n",
         "b=B\nids: b\n", 6},
        {"FieldOfExactly1023CharactersFits",
         "msgid \"a\"\nmsgstr \"\"\n" + chunk(341, 'x') + chunk(341, 'x') + chunk(341, 'x') +
             "\"\"\n",
         "a=" + std::string(1023, 'x') + "\nids: a\n"},
        {"FieldOfExactly1023CharactersFits_OneCharacterMoreDoesNot",
         "msgid \"a\"\nmsgstr \"\"\n" + chunk(341, 'x') + chunk(341, 'x') + chunk(341, 'x') +
             "\"y\"\n",
         "ids:\n", 6},
        // A long line counts once, and the first overflow wins.
        {"FirstOverflowCountsWhenThereAreSeveral",
         "msgid \"a\"\nmsgstr \"\"\n\"" + std::string(1100, 'x') + "\"\n\"" +
             std::string(1100, 'y') + "\"\n",
         "ids:\n", 3},
        {"OverlongFuzzyOrUntranslatedEntryPrintsNothing_Fuzzy",
         "#, fuzzy\nmsgid \"a\"\nmsgstr \"" + std::string(1500, 'x') +
             "\"\nmsgid \"b\"\nmsgstr \"B\"\n",
         "b=B\nids: b\n"},
        {"OverlongFuzzyOrUntranslatedEntryPrintsNothing_Untranslated",
         "msgid \"" + std::string(1500, 'x') + "\"\nmsgstr \"\"\nmsgid \"b\"\nmsgstr \"B\"\n",
         "b=B\nids: b\n"},
        // The plural ID replaces the cut msgid, but the entry stays marked.
        {"MarkBelongsToThePendingEntryNotToAField",
         "msgid \"" + std::string(1500, 'x') +
             "\"\nmsgid_plural \"many\"\nmsgstr[0] \"1\"\nmsgstr[1] \"2\"\nmsgid \"b\"\nmsgstr "
             "\"B\"\n",
         "b=B\nids: b\n", 1},
        {"OverlongLastEntryWarnsAtEndOfInput",
         "msgid \"a\"\nmsgstr \"A\"\nmsgid \"b\"\nmsgstr \"" + std::string(1500, 'x'),
         "a=A\nids: a\n", 4},
        // 1023 characters before CR LF: not overlong, its line feed unseen.
        {"CrLfCountsAfterRemoval", "msgid \"a\"\r\n" + unclosedMsgstr(1023) + "\r\n",
         "a=" + std::string(1015, 'x') + "\nids: a\n"},
    };
    // The msgstr line is exactly length characters long, without its line
    // feed.
    for (std::size_t length : {1024u, 1025u, 1111u, 5000u, 70000u})
        cases.push_back({"OverlongMsgstrLineDropsTheEntryWithWarning_" + std::to_string(length),
                         "msgid \"a\"\nmsgstr \"A\"\n\n#: x.c:1\nmsgid \"b\"\n" +
                             unclosedMsgstr(length) + "\nmsgid \"c\"\n",
                         "a=A\nids: a\n", 6});
    // Whether a line is too long is decided by its text, which ends at its
    // first NUL: what follows the NUL neither counts nor is read.
    const std::string tail(2000, 't');
    const struct {
        const char* what;
        std::string line; // the msgstr line of entry a, without its line feed
        std::string dump;
        bool warned;
    } nulCases[] = {
        {"AfterAClosedQuote", "msgstr \"A\"" + std::string(1, '\0') + tail, "a=A\nids: a\n", false},
        {"At1023WithoutClosingQuote", unclosedMsgstr(1023) + '\0' + tail,
         "a=" + std::string(1015, 'x') + "\nids: a\n", false},
        {"At1024", unclosedMsgstr(1024) + '\0' + tail, "ids:\n", true},
        {"FarBeyondTheLimit", unclosedMsgstr(1500) + '\0' + tail, "ids:\n", true},
    };
    for (const auto& c : nulCases)
        cases.push_back({std::string("LengthCountsUpToTheFirstNul_") + c.what,
                         "msgid \"a\"\n" + c.line + "\n", c.dump, c.warned ? 2 : 0});
    return cases;
}

class PoLongLineRead : public testing::TestWithParam<LongLineCase> {};

TEST_P(PoLongLineRead, GivesTheDumpAndTheWarning) {
    const LongLineCase& c = GetParam();
    test::PoResult result = readPoText(c.po);
    EXPECT_EQ(result.dump, c.dump);
    EXPECT_EQ(result.messages, c.warnedLine == 0 ? "" : warning(c.warnedLine, result.path));
}

INSTANTIATE_TEST_SUITE_P(PoLongLines, PoLongLineRead, testing::ValuesIn(longLineCases()),
                         [](const testing::TestParamInfo<LongLineCase>& row) {
                             return row.param.name;
                         });

TEST(PoLongLines, LoneBackslashEndingA1023CharacterLine) {
    // The line's text ends with the backslash; nothing beyond it is read.
    std::string line = "msgstr \"" + std::string(1014, 'x') + "\\";
    ASSERT_EQ(line.size(), 1023u);
    test::PoResult result = readPoText("msgid \"a\"\n" + line + "\n\"n\"\n");
    EXPECT_EQ(result.dump, "a=" + std::string(1014, 'x') + "n\nids: a\n");
    EXPECT_EQ(result.messages, "");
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

} // namespace
} // namespace mkt
