// Tests of readPoCatalog: line kinds, entry boundaries, fuzzy flags, commits
// and the language code.
#include "po/PoReader.h"

#include "tests/po/PoTestSupport.h"
#include "tests/support/ReadFailure.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>

namespace mkt {
namespace {

using test::Case;
using test::expectCase;
using test::readPoText;

// Each kind of PO line the reader tells apart, in the order it tests them:
// fuzzy flag lines, empty lines, comments, msgid, msgctxt, msgstr, and
// continuations.
TEST(PoReader, LineKindsInTableOrder) {
    const Case cases[] = {
        // A fuzzy flag line: "#," with "fuzzy" anywhere marks the next entry.
        {"#, fuzzy\nmsgid \"a\"\nmsgstr \"A\"\n", "ids:\n"},
        {"#, c-format, fuzzy\nmsgid \"a\"\nmsgstr \"A\"\n", "ids:\n"},
        {"#,fuzzy\nmsgid \"a\"\nmsgstr \"A\"\n", "ids:\n"},
        {"#, nonfuzzy-ish\nmsgid \"a\"\nmsgstr \"A\"\n", "ids:\n"},
        // Not a fuzzy flag line: ordinary comments.
        {"#, c-format\nmsgid \"a\"\nmsgstr \"A\"\n", "a=A\nids: a\n"},
        {"#, Fuzzy\nmsgid \"a\"\nmsgstr \"A\"\n", "a=A\nids: a\n"},
        {"# , fuzzy\nmsgid \"a\"\nmsgstr \"A\"\n", "a=A\nids: a\n"},
        {"#. fuzzy\nmsgid \"a\"\nmsgstr \"A\"\n", "a=A\nids: a\n"},
        {" #, fuzzy\nmsgid \"a\"\nmsgstr \"A\"\n", "a=A\nids: a\n"},
        // An empty line does nothing, not even end the entry.
        {"msgid \"a\"\n\nmsgstr \"A\"\n\n\"B\"\n", "a=AB\nids: a\n"},
        // Comments of every kind do nothing, also with quotes in them.
        {"# \"x\"\n#. \"x\"\n#: f.c:1\n#| msgid \"x\"\n#~ msgid \"x\"\n#\nmsgid \"a\"\n"
         "msgstr \"A\"\n# \"x\"\n\"B\"\n",
         "a=AB\nids: a\n"},
        // msgid; a second msgid line replaces the field, no boundary.
        {"msgid \"a\"\nmsgid \"b\"\nmsgstr \"B\"\n", "b=B\nids: b\n"},
        {"msgidX \"a\"\nmsgstr \"A\"\n", "a=A\nids: a\n"},
        // msgctxt, also after msgid (no boundary there).
        {"msgctxt \"c\"\nmsgid \"a\"\nmsgstr \"A\"\n", "a[c]=A\nids: a\n"},
        {"msgid \"a\"\nmsgctxt \"c\"\nmsgstr \"A\"\n", "a[c]=A\nids: a\n"},
        {"msgctxt \"c\"\nmsgctxt \"d\"\nmsgid \"a\"\nmsgstr \"A\"\n", "a[d]=A\nids: a\n"},
        // msgstr replaces its field and commits nothing.
        {"msgid \"a\"\nmsgstr \"A\"\nmsgstr \"B\"\n", "a=B\nids: a\n"},
        // Anything else extends the current field.
        {"msgid \"a\"\nmsgstr \"A\"\n\"B\"\nx \"C\" y\n", "a=ABC\nids: a\n"},
        // A line without a quote: empties a keyword's field, adds nothing as a
        // continuation.
        {"msgid \"a\"\nmsgstr \"A\"\nmsgstr\n", "ids:\n"},
        {"msgid \"a\"\nmsgstr \"A\"\nno quote here\n", "a=A\nids: a\n"},
        {"msgid\nmsgstr \"A\"\n", "ids:\n"},
    };
    for (const Case& c : cases)
        expectCase(c);
}

TEST(PoReader, EntryBoundaries) {
    const Case cases[] = {
        {"msgid \"a\"\nmsgstr \"A\"\nmsgid \"b\"\nmsgstr \"B\"\n", "a=A\nb=B\nids: a | b\n"},
        // A msgctxt line is the boundary of its entry; the entry after it,
        // without msgctxt, has no context.
        {"msgid \"a\"\nmsgstr \"A\"\nmsgctxt \"c\"\nmsgid \"b\"\nmsgstr \"B\"\n"
         "msgid \"d\"\nmsgstr \"D\"\n",
         "a=A\nb[c]=B\nd=D\nids: a | b | d\n"},
        // Untranslated entries are dropped whole, also from the ID set.
        {"msgid \"a\"\nmsgstr \"\"\nmsgid \"b\"\nmsgstr \"B\"\n", "b=B\nids: b\n"},
        {"msgid \"a\"\nmsgid \"b\"\nmsgstr \"B\"\n", "b=B\nids: b\n"},
        // An entry that never reaches msgstr is not committed at the end.
        {"msgid \"a\"\nmsgstr \"A\"\nmsgid \"b\"\n", "a=A\nids: a\n"},
        {"msgid \"a\"\nmsgstr \"A\"\nmsgctxt \"c\"\n\"d\"\n", "a=A\nids: a\n"},
        // A msgstr before any msgid is a header entry.
        {"msgstr \"Language: Frz\\n\"\nmsgid \"a\"\nmsgstr \"A\"\n", "a=A\nname: Frz\nids: a\n"},
        // The catalog's duplicate rule applies; the first translation stays.
        {"msgid \"a\"\nmsgstr \"A\"\nmsgid \"a\"\nmsgstr \"B\"\n", "a=A\nids: a\n"},
        // Redundant context entry and purge across entries.
        {"msgctxt \"c\"\nmsgid \"a\"\nmsgstr \"A\"\nmsgctxt \"d\"\nmsgid \"a\"\nmsgstr \"X\"\n"
         "msgid \"a\"\nmsgstr \"A\"\n",
         "a=A\na[d]=X\nids: a\n"},
    };
    for (const Case& c : cases)
        expectCase(c);
}

TEST(PoReader, Plurals) {
    const Case cases[] = {
        {"msgid \"one file\"\nmsgid_plural \"%d files\"\nmsgstr[0] \"un fichier\"\n"
         "msgstr[1] \"%d fichiers\"\n",
         "%d files=%d fichiers\nids: %d files\n"},
        {"msgctxt \"c\"\nmsgid \"one\"\nmsgid_plural \"many\"\nmsgstr[0] \"1\"\nmsgstr[1] \"2\"\n"
         "msgstr[2] \"3\"\nmsgid \"x\"\nmsgstr \"X\"\n",
         "many[c]=3\nx=X\nids: many | x\n"},
        // Continuation lines extend the latest plural form.
        {"msgid \"one\"\nmsgid_plural \"\"\n\"many\"\nmsgstr[0] \"1\"\nmsgstr[1] \"\"\n\"2\"\n",
         "many=2\nids: many\n"},
        // An empty last form drops the entry.
        {"msgid \"one\"\nmsgid_plural \"many\"\nmsgstr[0] \"1\"\nmsgstr[1] \"\"\n", "ids:\n"},
    };
    for (const Case& c : cases)
        expectCase(c);
}

// A flag line marks the entry whose first keyword line is the next entry
// boundary, wherever it stands before that line.
TEST(PoReader, FuzzyFlagTiming) {
    const Case cases[] = {
        {"#, fuzzy\nmsgid \"A\"\nmsgstr \"a\"\nmsgid \"B\"\nmsgstr \"b\"\n", "B=b\nids: B\n"},
        // Before an entry's msgctxt line.
        {"#, fuzzy\nmsgctxt \"c\"\nmsgid \"A\"\nmsgstr \"a\"\nmsgid \"B\"\nmsgstr \"b\"\n",
         "B=b\nids: B\n"},
        // After an entry's boundary: marks the following entry.
        {"msgid \"A\"\n#, fuzzy\nmsgstr \"a\"\nmsgid \"B\"\nmsgstr \"b\"\n", "A=a\nids: A\n"},
        {"msgctxt \"c\"\n#, fuzzy\nmsgid \"A\"\nmsgstr \"a\"\nmsgid \"B\"\nmsgstr \"b\"\n",
         "A[c]=a\nids: A\n"},
        {"msgid \"A\"\nmsgstr \"a\"\n#, fuzzy\nmsgid \"B\"\nmsgstr \"b\"\n", "A=a\nids: A\n"},
        // Several flag lines count as one.
        {"#, fuzzy\n#, fuzzy, c-format\nmsgid \"A\"\nmsgstr \"a\"\nmsgid \"B\"\nmsgstr \"b\"\n",
         "B=b\nids: B\n"},
        // A flag after the last entry's boundary marks nothing that exists.
        {"msgid \"A\"\nmsgstr \"a\"\n#, fuzzy\n", "A=a\nids: A\n"},
        // A fuzzy header is dropped: no display name, no charset.
        {"#, fuzzy\nmsgid \"\"\nmsgstr \"Language: Frz\\ncharset=UTF-8\\n\"\n"
         "msgid \"A\"\nmsgstr \"a\"\n",
         "A=a\nids: A\n"},
        // The flag of an untranslated entry does not carry over.
        {"#, fuzzy\nmsgid \"A\"\nmsgstr \"\"\nmsgid \"B\"\nmsgstr \"b\"\n", "B=b\nids: B\n"},
    };
    for (const Case& c : cases)
        expectCase(c);
}

// A line beginning with "#~" clears a pending fuzzy flag.
TEST(PoReader, ObsoleteLineClearsPendingFuzzyFlag) {
    const Case cases[] = {
        {"#, fuzzy\n#~ msgid \"old\"\n#~ msgstr \"alt\"\n\nmsgid \"A\"\nmsgstr \"a\"\n",
         "A=a\nids: A\n"},
        {"#, fuzzy\n#~| msgid \"older\"\n#~ msgid \"old\"\nmsgid \"A\"\nmsgstr \"a\"\n",
         "A=a\nids: A\n"},
        // A flag after the obsolete lines still counts.
        {"#~ msgid \"old\"\n#, fuzzy\nmsgid \"A\"\nmsgstr \"a\"\nmsgid \"B\"\nmsgstr \"b\"\n",
         "B=b\nids: B\n"},
        // It clears only the pending flag, not the one of the entry already
        // begun.
        {"#, fuzzy\nmsgid \"A\"\n#~ msgid \"old\"\nmsgstr \"a\"\nmsgid \"B\"\nmsgstr \"b\"\n",
         "B=b\nids: B\n"},
        // "#~" lines are comments otherwise: their quotes go nowhere.
        {"msgid \"A\"\nmsgstr \"a\"\n#~ \"x\"\n\"b\"\n", "A=ab\nids: A\n"},
    };
    for (const Case& c : cases)
        expectCase(c);
}

TEST(PoReader, PreviousStringCommentsAreComments) {
    const Case cases[] = {
        {"#| msgid \"old\"\nmsgid \"A\"\nmsgstr \"a\"\n", "A=a\nids: A\n"},
        // Unlike "#~", "#|" leaves a pending flag alone.
        {"#, fuzzy\n#| msgid \"old\"\nmsgid \"A\"\nmsgstr \"a\"\nmsgid \"B\"\nmsgstr \"b\"\n",
         "B=b\nids: B\n"},
    };
    for (const Case& c : cases)
        expectCase(c);
}

TEST(PoReader, QuotedLinesBeforeFirstKeywordAreAHeader) {
    const Case cases[] = {
        {"\"Language: Frz\\n\"\n\"Content-Type: text/plain; charset=KOI8-R\\n\"\n"
         "msgid \"a\"\nmsgstr \"A\"\n",
         "a=A\nname: Frz\ncharset: KOI8-R\nids: a\n"},
        // Committed at the end of input when no keyword follows.
        {"\"charset=CP1250\\n\"\n", "charset: CP1250\nids:\n"},
        {"\"Language: Frz\\n\"\nmsgctxt \"c\"\nmsgid \"a\"\nmsgstr \"A\"\n",
         "a[c]=A\nname: Frz\nids: a\n"},
        // An empty msgid with a context is a header too; nothing is stored.
        {"msgctxt \"c\"\nmsgid \"\"\nmsgstr \"Language: Frz\\n\"\n", "name: Frz\nids:\n"},
    };
    for (const Case& c : cases)
        expectCase(c);
}

TEST(PoReader, ContinuationLinesExtendTheCurrentField) {
    const Case cases[] = {
        {"msgctxt \"c\"\n\"d\"\nmsgid \"a\"\n\"b\"\nmsgstr \"x\"\n\"y\"\n\"z\"\n",
         "ab[cd]=xyz\nids: ab\n"},
        {"msgid \"\"\n\"long \"\n\"id\"\nmsgstr \"\"\n\"T\"\n", "long id=T\nids: long id\n"},
        // A full header over continuation lines.
        {"msgid \"\"\nmsgstr \"\"\n\"Project-Id-Version: p\\n\"\n\"Language: nl\\n\"\n"
         "\"MIME-Version: 1.0\\n\"\n\"Content-Type: text/plain; charset=UTF-8\\n\"\n\n"
         "msgid \"a\"\nmsgstr \"A\"\n",
         "a=A\nname: nl\ncharset: UTF-8\nids: a\n"},
    };
    for (const Case& c : cases)
        expectCase(c);
}

TEST(PoReader, OnlyTheFirstQuotedStringCounts) {
    const Case cases[] = {
        {"msgid \"a\" \"b\"\nmsgstr \"A\" \"B\"\n", "a=A\nids: a\n"},
        {"msgid \"a\"\nmsgstr \"A\" # comment \"x\"\n\"B\"\"C\"\n", "a=AB\nids: a\n"},
        {"msgid \"a\"\nmsgstr x\"A\"y\n", "a=A\nids: a\n"},
    };
    for (const Case& c : cases)
        expectCase(c);
}

TEST(PoReader, UnclosedQuoteKeepsTheLineFeed) {
    const Case cases[] = {
        {"msgid \"a\"\nmsgstr \"A\n", "a=A\\n\nids: a\n"},
        {"msgid \"a\nmsgstr \"A\"\n", "a\\n=A\nids: a\\n\n"},
        {"msgid \"a\"\nmsgstr \"A\"\n\"B\n\"C\"\n", "a=AB\\nC\nids: a\n"},
        // At the end of a file without a final line feed there is none.
        {"msgid \"a\"\nmsgstr \"A", "a=A\nids: a\n"},
        // CR LF: the carriage return is gone before unquoting.
        {"msgid \"a\"\r\nmsgstr \"A\r\n", "a=A\\n\nids: a\n"},
    };
    for (const Case& c : cases)
        expectCase(c);
}

TEST(PoReader, KeywordsInCapitalsOrIndentedAreContinuations) {
    const Case cases[] = {
        {"msgid \"a\"\nmsgstr \"A\"\nMSGID \"b\"\n  msgid \"c\"\n\tmsgstr \"d\"\nMsgctxt \"e\"\n",
         "a=Abcde\nids: a\n"},
        {"MSGID \"a\"\nMSGSTR \"b\"\n", "ids:\n"},
    };
    for (const Case& c : cases)
        expectCase(c);
}

TEST(PoReader, MissingFinalLineFeed) {
    const Case cases[] = {
        {"msgid \"a\"\nmsgstr \"A\"", "a=A\nids: a\n"},
        {"msgid \"a\"\nmsgstr \"A\"\n\"B\"", "a=AB\nids: a\n"},
        {"msgid \"a\"\nmsgstr \"A\"\n# comment", "a=A\nids: a\n"},
        {"msgid \"a\"\r\nmsgstr \"A\"\r", "a=A\nids: a\n"},
    };
    for (const Case& c : cases)
        expectCase(c);
}

TEST(PoReader, EmptyOrCommentsOnlyGiveEmptyCatalog) {
    for (const char* po : {"", "\n\n", "# comment\n#, fuzzy\n#~ msgid \"x\"\n", "#", "\r\n"}) {
        MsgIdSet ids;
        ids.add("kept");
        test::PoResult result = readPoText(po, ids, "de.po");
        EXPECT_TRUE(result.returned) << "input: " << po;
        EXPECT_EQ(result.code, "de");
        EXPECT_EQ(result.dump, "ids: kept\n") << "input: " << po;
        EXPECT_EQ(result.messages, "");
    }
}

// A CR LF file reads exactly like the same file with LF line ends.
TEST(PoReader, CrLfEqualsLf) {
    const std::string lf = "# translator comment\n"
                           "msgid \"\"\n"
                           "msgstr \"\"\n"
                           "\"Language: pt_BR\\n\"\n"
                           "\"Content-Type: text/plain; charset=ISO-8859-1\\n\"\n"
                           "\n"
                           "#, fuzzy\n"
                           "msgid \"fuzzy\"\n"
                           "msgstr \"F\"\n"
                           "\n"
                           "#: a.c:1\n"
                           "#, c-format\n"
                           "msgctxt \"menu\"\n"
                           "msgid \"Open\"\n"
                           "msgstr \"Abrir\\t\"\n"
                           "\"!\"\n"
                           "\n"
                           "msgid \"one\"\n"
                           "msgid_plural \"many\"\n"
                           "msgstr[0] \"um\"\n"
                           "msgstr[1] \"muitos\"\n"
                           "\n"
                           "#~ msgid \"old\"\n"
                           "#~ msgstr \"velho\"\n"
                           "msgid \"open\"\n"
                           "msgstr \"unclosed\n"
                           "msgid \"x" +
                           std::string(1015, 'x') + "\n" + // 1023 characters, its LF unseen
                           "msgstr \"X\"\n";
    std::string crlf;
    for (char c : lf) {
        if (c == '\n')
            crlf += '\r';
        crlf += c;
    }
    test::PoResult fromLf = readPoText(lf);
    test::PoResult fromCrLf = readPoText(crlf);
    EXPECT_EQ(fromCrLf.dump, fromLf.dump);
    EXPECT_EQ(fromLf.dump, "Open[menu]=Abrir\\t!\n"
                           "many=muitos\n"
                           "open=unclosed\\n\n"
                           "x" +
                               std::string(1015, 'x') +
                               "=X\n"
                               "name: pt_BR\n"
                               "charset: ISO-8859-1\n"
                               "ids: Open | many | open | x" +
                               std::string(1015, 'x') + "\n");
    EXPECT_EQ(fromLf.messages, "");
    EXPECT_EQ(fromCrLf.messages, "");
}

// The text of a line ends at its first NUL.
TEST(PoReader, EmbeddedNulEndsTheLine) {
    using namespace std::string_literals;
    struct NulCase {
        std::string po;
        const char* dump;
    };
    const NulCase cases[] = {
        {"msgid \"a\0b\"\nmsgstr \"A\"\n"s, "a=A\nids: a\n"},
        {"msgid \"a\"\nmsgstr \"A\"\0\"B\"\n\"C\"\n"s, "a=AC\nids: a\n"},
        {"msgid \"a\"\nmsgstr \"A\"\n\0msgid \"b\"\n"s, "a=A\nids: a\n"},
        {"#\0, fuzzy\nmsgid \"a\"\nmsgstr \"A\"\n"s, "a=A\nids: a\n"},
        {"#, \0fuzzy\nmsgid \"a\"\nmsgstr \"A\"\n"s, "a=A\nids: a\n"},
        // A backslash right before the NUL is a lone one at the end of the text.
        {"\0\0\0\nmsgid \"a\"\nmsgstr \"A\\\0\"\n"s, "a=A\nids: a\n"},
    };
    for (const NulCase& c : cases) {
        test::PoResult result = readPoText(c.po);
        EXPECT_EQ(result.dump, c.dump) << "input: " << test::showText(c.po);
        EXPECT_EQ(result.messages, "") << "input: " << test::showText(c.po);
    }
}

TEST(PoReader, FileThatCannotBeOpenedGivesNothing) {
    test::TempDir dir;
    MsgIdSet ids;
    ids.add("kept");
    std::ostringstream diag;
    PoReadStatus status = PoReadStatus::Read;
    auto catalog = readPoCatalog((dir / "missing.po").string(), ids, diag, status);
    EXPECT_EQ(catalog, nullptr);
    EXPECT_EQ(status, PoReadStatus::NotOpened);
    EXPECT_EQ(diag.str(), "");
    EXPECT_EQ(test::dumpIds(ids), "ids: kept\n");
}

// A file that opens but cannot be read to its end gives nothing, says so,
// and takes back the IDs it had added, also those that other files had not.
TEST(PoReader, ReadErrorGivesNothingAndLeavesTheIdsAsTheyWere) {
    test::TempDir dir;
    std::filesystem::create_directory(dir / "folder.po");
    std::string entries;
    // Longer than one buffer load of the reader (64 KiB).
    for (int i = 0; i < 3000; ++i)
        entries += "msgid \"id" + std::to_string(10000 + i) + "\"\nmsgstr \"t\"\n";
    test::writeFile(dir / "de.po", entries);
    struct FailureCase {
        const char* what;
        std::string path;
        std::size_t failAfter; // bytes delivered before reads fail
    };
    const FailureCase cases[] = {
        {"a directory", (dir / "folder.po").string(), 0},
        {"an error at the first read", (dir / "de.po").string(), 0},
        {"an error after 1000 bytes", (dir / "de.po").string(), 1000},
        {"an error after a buffer load", (dir / "de.po").string(), 64 * 1024 + 7},
        {"an error where the end would be", (dir / "de.po").string(), entries.size()},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.what);
        MsgIdSet ids;
        for (const char* id : {"id10000", "id11000", "m", "zzz"})
            ids.add(id);
        std::ostringstream diag;
        PoReadStatus status = PoReadStatus::Read;
        std::unique_ptr<LanguageCatalog> catalog;
        {
            test::ReadFailure failure(c.failAfter);
            catalog = readPoCatalog(c.path, ids, diag, status);
            EXPECT_TRUE(failure.struck() || c.failAfter == 0);
        }
        EXPECT_EQ(catalog, nullptr);
        EXPECT_EQ(status, PoReadStatus::ReadFailed);
        EXPECT_EQ(diag.str(), "ERROR: Reading from file \"" + c.path + "\" failed!\n");
        EXPECT_EQ(test::dumpIds(ids), "ids: id10000 | id11000 | m | zzz\n");
    }
    // Without an injected error the same file reads whole.
    MsgIdSet ids;
    std::ostringstream diag;
    PoReadStatus status = PoReadStatus::ReadFailed;
    auto catalog = readPoCatalog((dir / "de.po").string(), ids, diag, status);
    ASSERT_NE(catalog, nullptr);
    EXPECT_EQ(status, PoReadStatus::Read);
    EXPECT_EQ(catalog->entryCount(), 3000);
    EXPECT_EQ(ids.count(), 3000);
}

TEST(PoReader, IdSetGathersAllFiles) {
    MsgIdSet ids;
    test::PoResult first =
        readPoText("msgid \"b\"\nmsgstr \"B\"\nmsgid \"d\"\nmsgstr \"D\"\n", ids, "fr.po");
    test::PoResult second = readPoText("msgid \"a\"\nmsgstr \"A\"\nmsgid \"d\"\nmsgstr \"D2\"\n"
                                       "msgid \"z\"\nmsgstr \"\"\n",
                                       ids, "de.po");
    EXPECT_EQ(first.dump, "b=B\nd=D\nids: b | d\n");
    EXPECT_EQ(second.dump, "a=A\nd=D2\nids: a | b | d\n");
    EXPECT_EQ(second.code, "de");
}

TEST(PoReader, LanguageCodeFromPathTable) {
    struct CodeCase {
        std::string path;
        std::string code;
    };
    const CodeCase cases[] = {
        {"fr.po", "fr"},
        {"po/pt_BR.po", "pt_BR"},
        {"..\\po\\de.utf8.po", "de"},
        {".po", ""},
        {"po/.po", ""},
        {"sr@latin.po", "sr@latin"},
        {"vim/ru.cp1251.po", "ru"},
        {"a.b/c\\d.e/fr.po", "fr"},
        {"/abs/dir/ja", "ja"},
        {"x", "x"},
        {"", ""},
        // The last character is never taken as a separator.
        {"po/", "po/"},
        {"/", "/"},
        {std::string(2000, 'k') + ".po", std::string(1023, 'k')},
        {"dir/" + std::string(1023, 'k') + "x.po", std::string(1023, 'k')},
    };
    for (const CodeCase& c : cases)
        EXPECT_EQ(languageCodeFromPath(c.path), c.code) << "path: " << c.path;
}

TEST(PoReader, CatalogCodeComesFromThePath) {
    const char* po = "msgid \"a\"\nmsgstr \"A\"\n";
    EXPECT_EQ(readPoText(po, "pt_BR.po").code, "pt_BR");
    // On Linux the backslashes are part of the file name.
    EXPECT_EQ(readPoText(po, "..\\po\\de.utf8.po").code, "de");
    EXPECT_EQ(readPoText(po, ".po").code, "");
    test::PoResult dotted = readPoText(po, "ru.cp1251.po");
    EXPECT_EQ(dotted.code, "ru");
    EXPECT_EQ(dotted.dump, "a=A\nids: a\n") << "a catalog's display name starts as its code";
}

} // namespace
} // namespace mkt
