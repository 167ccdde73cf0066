// Every kind of diagnostic on a fixture of a few lines, with the exact line
// checktranslations reports for it.
#include "tests/check/CheckTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace mkt {
namespace {

using test::FileText;

// A header of five lines (the fifth empty), so that entries start at line 6.
const std::string kHeader = "msgid \"\"\n"
                            "msgstr \"\"\n"
                            "\"Language: Test\\n\"\n"
                            "\"Content-Type: text/plain; charset=ASCII\\n\"\n"
                            "\n";
// The same with two plural forms, for plural entries.
const std::string kPluralHeader =
    "msgid \"\"\n"
    "msgstr \"\"\n"
    "\"Language: Test\\nPlural-Forms: nplurals=2; plural=(n != 1);\\n\"\n"
    "\"Content-Type: text/plain; charset=ASCII\\n\"\n"
    "\n";

// count mapping lines "-1 0", each with a line feed.
std::string mappingLines(int count) {
    // Each turn adds the same five characters, so the result is 5 * count bytes and a count of 0
    // gives an empty string. The tests add such runs around one odd line to reach an exact total:
    // a codepage file needs 256 mappings, so 65 lines, one bad line and 190 more keep the count
    // right and leave the bad line as the sole cause of a diagnostic.
    std::string text;
    for (int i = 0; i < count; ++i)
        text += "-1 0\n";
    return text;
}

// One run of the checker with the output it must give. The files are what the run finds on disk,
// the arguments say which of them it is told about, and the two may differ on purpose: a case can
// name a file that does not exist, or list a codepage file after the PO file that needs it.
struct Case {
    // Used in failure messages to tell the cases of one test apart. The struct keeps just the
    // pointer, so the text must outlive the case; the callers here pass string literals.
    const char* what;
    std::vector<FileText> files;
    std::vector<std::string> args;
    // Compared as one string, so the order of the lines, their line feeds, and the absence of
    // further lines are all part of the expectation. An empty string means that the run must give
    // no diagnostic.
    std::string expected; // the diagnostic lines, size notes aside
};

// A case of one PO file named xx.po.
Case po(const char* what, const std::string& text, const std::string& expected) {
    // The file name matters beyond the argument list: the language code "xx" comes from it, and
    // messages such as the block size and the missing "Language:" field quote that code. Renaming
    // the file here would change the expected text of many cases.
    return Case{what, {{"xx.po", text}}, {"xx.po"}, expected};
}

// Every note is listed, also those of normal gettext life.
void check(const std::vector<Case>& cases) {
    // The cases run one after another, each through its own call of runCheck. The expectations do
    // not abort the test, so a failing case is reported with its label and the remaining cases
    // still run.
    for (const Case& c : cases) {
        // The option goes in front of the case's own arguments, so a case can still add options
        // such as --split or --ignore before its file names. Without --verbose the plain notes
        // that many expected texts contain might not be listed.
        std::vector<std::string> args{"--verbose"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        test::RunResult result = test::runCheck(c.files, args);
        // Only the lines that diagnosticLines picks from standard output are compared, so summary
        // lines need no mention in a case. The full output is added to the failure message to show
        // what surrounded them. The exit code is not compared here; a test that cares about it
        // runs the checker itself.
        EXPECT_EQ(test::diagnosticLines(result.out), c.expected) << c.what << "\n" << result.out;
        EXPECT_EQ(result.err, "") << c.what;
    }
}

TEST(CheckEntries, EachEntryLeftOutIsNamedWithItsReason) {
    // Longer than 1023 characters by itself, so a single msgstr line already passes the limit, and
    // the warning stands at that line, 7.
    const std::string longText(1100, 'x');
    const std::string halfText(600, 'x');
    check({
        po("untranslated", kHeader + "msgid \"a\"\nmsgstr \"\"\n",
           "xx.po:6: note: untranslated entry left out: \"a\" [untranslated]\n"),
        po("fuzzy", kHeader + "#, fuzzy, c-format\nmsgid \"a\"\nmsgstr \"b\"\n",
           "xx.po:7: note: fuzzy entry left out: \"a\" (flag at line 6) [fuzzy]\n"),
        po("fuzzy inside another word", kHeader + "#, nonfuzzy\nmsgid \"a\"\nmsgstr \"b\"\n",
           "xx.po:7: warning: entry \"a\" left out as fuzzy: the flags at line 6 hold \"fuzzy\" "
           "only inside another word, which the reader takes as the flag [fuzzy-in-word]\n"),
        po("fuzzy flag between msgid and msgstr marks the next entry",
           kHeader + "msgid \"a\"\n#, fuzzy\nmsgstr \"b\"\n\nmsgid \"c\"\nmsgstr \"d\"\n",
           "xx.po:10: note: fuzzy entry left out: \"c\" (flag at line 7) [fuzzy]\n"),
        po("duplicate with another translation",
           kHeader + "msgid \"a\"\nmsgstr \"b\"\n\nmsgid \"a\"\nmsgstr \"c\"\n",
           "xx.po:9: error: duplicate of \"a\" at line 6: that one's translation \"b\" is kept, "
           "this one's \"c\" is lost [duplicate]\n"
           "xx.po:6: note: the entry kept is here [duplicate]\n"),
        po("duplicate with the same translation",
           kHeader + "msgctxt \"m\"\nmsgid \"a\"\nmsgstr \"b\"\n\nmsgctxt \"m\"\nmsgid \"a\"\n"
                     "msgstr \"b\"\n",
           "xx.po:11: warning: duplicate of \"a\" (context \"m\") at line 7, translation "
           "included; left out [duplicate-same]\n"
           "xx.po:7: note: the entry kept is here [duplicate-same]\n"),
        po("context entry repeating the entry without context",
           kHeader + "msgid \"a\"\nmsgstr \"b\"\n\nmsgctxt \"m\"\nmsgid \"a\"\nmsgstr \"b\"\n",
           "xx.po:10: note: context entry \"a\" (context \"m\") left out: its translation "
           "equals that of the entry without context at line 6, which a loader falls back to "
           "[redundant-context]\n"
           "xx.po:6: note: the entry without context is here [redundant-context]\n"),
        po("context entry removed by a later entry without context",
           kHeader + "msgctxt \"m\"\nmsgid \"a\"\nmsgstr \"b\"\n\nmsgid \"a\"\nmsgstr \"b\"\n",
           "xx.po:7: note: context entry \"a\" (context \"m\") removed: the entry without "
           "context at line 10 has the same translation, which a loader falls back to "
           "[redundant-context]\n"),
        po("overlong line", kHeader + "msgid \"a\"\nmsgstr \"" + longText + "\"\n",
           "xx.po:7: warning: entry \"a\" (line 6) left out: its text is longer than 1023 "
           "characters [overlong-entry]\n"),
        po("field grown past the limit by continuation lines",
           kHeader + "msgid \"a\"\nmsgstr \"\"\n\"" + halfText + "\"\n\"" + halfText + "\"\n",
           "xx.po:9: warning: entry \"a\" (line 6) left out: its text is longer than 1023 "
           "characters [overlong-entry]\n"),
        po("empty last plural form",
           kPluralHeader + "msgid \"a\"\nmsgid_plural \"as\"\nmsgstr[0] \"x\"\nmsgstr[1] \"\"\n",
           "xx.po:6: warning: plural entry \"as\" left out: its last form msgstr[1] is empty, "
           "and only the last form is kept [empty-translation]\n"),
        po("translation of dropped escapes only", kHeader + "msgid \"a\"\nmsgstr \"\\r\"\n",
           "xx.po:6: warning: entry \"a\" left out: its translation is empty once the dropped "
           "escapes are gone [empty-translation]\n"
           "xx.po:7:9: warning: unsupported escape \"\\r\": both characters are dropped "
           "[unsupported-escape]\n"),
        po("msgid replaced by the next msgid", kHeader + "msgid \"a\"\nmsgid \"b\"\nmsgstr \"c\"\n",
           "xx.po:6: warning: msgid \"a\" has no msgstr: the msgid at line 7 replaces it, and "
           "the entry is lost [missing-msgstr]\n"),
        po("msgid replaced after a msgctxt line",
           kHeader + "msgid \"a\"\nmsgctxt \"m\"\nmsgid \"b\"\nmsgstr \"c\"\n",
           "xx.po:6: warning: msgid \"a\" has no msgstr: the msgid at line 8 replaces it, and "
           "the entry is lost [missing-msgstr]\n"),
        po("msgid at the end of the file", kHeader + "msgid \"a\"\n",
           "xx.po:6: warning: msgid \"a\" has no msgstr: the file ends first, and the entry is "
           "lost [missing-msgstr]\n"),
    });
}

// The catalog keys a plural entry by its plural ID; an empty one makes the
// entry a header, whose text is no translation.
TEST(CheckEntries, APluralEntryWithAnEmptyPluralIdIsLeftOut) {
    check({
        po("translated",
           kPluralHeader + "msgid \"%d song\"\nmsgid_plural \"\"\nmsgstr[0] \"x\"\n"
                           "msgstr[1] \"y\"\n\nmsgid \"a\"\nmsgstr \"b\"\n",
           "xx.po:6: warning: plural entry \"%d song\" left out: its msgid_plural is empty, so "
           "mktranslations takes it as a header entry and reads its last form as header fields "
           "[empty-plural-id]\n"),
        po("fuzzy",
           kPluralHeader + "#, fuzzy\nmsgid \"%d song\"\nmsgid_plural \"\"\n"
                           "msgstr[0] \"x\"\nmsgstr[1] \"y\"\n",
           "xx.po:7: warning: plural entry \"%d song\" left out: its msgid_plural is empty, so "
           "mktranslations takes it as a header entry [empty-plural-id]\n"),
    });
    // This run goes around check() because the text looked for is in the summary, which check()
    // does not compare. It confirms that an entry with an empty plural ID has a count of its own
    // among those left out and does not count as kept.
    test::RunResult result =
        test::runCheck({{"xx.po", kPluralHeader + "msgid \"s\"\nmsgid_plural \"\"\nmsgstr[0] "
                                                  "\"x\"\nmsgstr[1] \"y\"\n"}},
                       {"xx.po"});
    EXPECT_NE(result.out.find("xx.po: 0 kept; left out: 1 with empty msgid_plural;"),
              std::string::npos)
        << result.out;
}

TEST(CheckEntries, PluralKeepsTheLastFormUnderThePluralId) {
    check({
        po("singular not in the archive",
           kPluralHeader +
               "msgid \"one\"\nmsgid_plural \"many\"\nmsgstr[0] \"x\"\nmsgstr[1] \"y\"\n",
           "xx.po:6: note: plural entry: only its last form (msgstr[1]) is kept, under the "
           "plural ID \"many\"; a program must look up that ID, and the singular ID \"one\" is "
           "not in the archive [plural-collapsed]\n"),
        po("singular in the archive through another entry",
           kPluralHeader + "msgid \"one\"\nmsgstr \"z\"\n\nmsgid \"one\"\nmsgid_plural \"many\"\n"
                           "msgstr[0] \"x\"\nmsgstr[1] \"y\"\n",
           "xx.po:9: note: plural entry: only its last form (msgstr[1]) is kept, under the "
           "plural ID \"many\"; a program must look up that ID [plural-collapsed]\n"),
    });
}

// Columns count from 1 at the start of the line, not of the string. In a line that begins with
// msgstr, a space and a quote, the quote is column 8 and the first character of the text column 9.
// With the text a\rb the backslash is therefore at column 10, and with ab followed by a backslash
// it is at column 11.
TEST(CheckText, EachChangeTheReaderMakesIsNamedWithItsColumn) {
    const std::string longValue(1100, 'v');
    // The two backslash cases differ in one character: the first has a line feed after the
    // backslash, the second ends the file there, and the messages name what is dropped in each.
    // The NUL byte is added as a std::string of length 1, because a NUL inside a plain literal
    // would end the text when it is turned into a string.
    check({
        po("unsupported escape", kHeader + "msgid \"a\"\nmsgstr \"a\\rb\"\n",
           "xx.po:7:10: warning: unsupported escape \"\\r\": both characters are dropped "
           "[unsupported-escape]\n"),
        po("backslash before the line feed", kHeader + "msgid \"a\"\nmsgstr \"ab\\\n",
           "xx.po:7:11: warning: backslash at the end of the line: it and the line feed are "
           "dropped (a PO string does not continue on the next line) [trailing-backslash]\n"),
        po("backslash at the end of the file", kHeader + "msgid \"a\"\nmsgstr \"ab\\",
           "xx.po:7:11: warning: backslash at the end of the text: it is dropped "
           "[trailing-backslash]\n"),
        po("header line cut",
           "msgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; charset=ASCII\\n\"\n"
           "\"Language: Test\\n\"\n\"X-Long: " +
               longValue + "\\n\"\n",
           "xx.po:5: warning: header line longer than 1023 characters: it is cut there "
           "[line-cut]\n"),
        po("header grown past the limit",
           "msgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; charset=ASCII\\n\"\n"
           "\"Language: Test\\n\"\n\"X-A: " +
               std::string(600, 'a') + "\\n\"\n\"X-B: " + std::string(600, 'b') +
               "\\n\"\n\"X-C: c\\n\"\n",
           "xx.po:6: warning: the header passes 1023 characters here: the header keeps its "
           "first 1023, and the rest of it from this line on is lost [line-cut]\n"),
        po("NUL byte", kHeader + "msgid \"a\"\nmsgstr \"a" + std::string(1, '\0') + "b\"\n",
           "xx.po:7:10: warning: NUL byte: the rest of the line is ignored [nul-byte]\n"),
    });
}

TEST(CheckLines, LinesReadOtherwiseThanTheyLookAreNamed) {
    check({
        po("indented keyword", kHeader + "msgid \"a\"\n  msgstr \"b\"\n",
           "xx.po:6: warning: msgid \"ab\" has no msgstr: the file ends first, and the entry is "
           "lost [missing-msgstr]\n"
           "xx.po:7:3: warning: keyword \"msgstr\" after white space: the line is read as a "
           "continuation line, and its string is added to the msgid field "
           "[indented-keyword]\n"),
        po("misspelt keyword", kHeader + "msgid \"a\"\nmgstr \"b\"\nmsgstr \"c\"\n",
           "xx.po:7:1: warning: \"mgstr\" is no keyword: the line is read as a continuation "
           "line, and its string is added to the msgid field [unknown-keyword]\n"),
        po("keyword with a suffix the reader ignores", kHeader + "msgid \"a\"\nmsgstrx \"b\"\n",
           "xx.po:7:1: warning: \"msgstrx\" is no keyword; it is read as msgstr "
           "[unknown-keyword]\n"),
        po("text after the closing quote", kHeader + "msgid \"a\"\nmsgstr \"b\" \"c\"\n",
           "xx.po:7:12: warning: text after the closing quote is ignored "
           "[text-after-string]\n"),
        po("unterminated string", kHeader + "msgid \"a\"\nmsgstr \"b\n",
           "xx.po:6: warning: entry \"a\": msgstr ends with a line feed but msgid does not "
           "[newline-mismatch]\n"
           "xx.po:7:8: warning: string without closing quote: its text runs to the end of the "
           "line, line feed included [unterminated-string]\n"),
        po("keyword line without a string", kHeader + "msgid \"a\"\nmsgstr\n",
           "xx.po:6: note: untranslated entry left out: \"a\" [untranslated]\n"
           "xx.po:7: warning: msgstr line without a quoted string, and no string line follows: "
           "the field is left empty [no-string]\n"),
        po("keyword line without a string, filled by the next lines",
           kHeader + "msgid \"a\"\nmsgstr\n\"b\"\n\"c\"\n", ""),
        po("keyword line without a string, then only an empty string",
           kHeader + "msgid \"a\"\nmsgstr\n\"\"\n",
           "xx.po:6: note: untranslated entry left out: \"a\" [untranslated]\n"
           "xx.po:7: warning: msgstr line without a quoted string, and no string line follows: "
           "the field is left empty [no-string]\n"),
        po("continuation after a blank line", kHeader + "msgid \"a\"\nmsgstr \"b\"\n\n\"c\"\n",
           "xx.po:9:1: warning: string after a blank or comment line: it is added to the "
           "msgstr of the entry at line 6 [stray-continuation]\n"),
        po("continuation before the first keyword",
           "\"Content-Type: text/plain; charset=ASCII\\n\"\nmsgid \"a\"\nmsgstr \"b\"\n",
           "xx.po:1: note: the header has no \"Language:\" field: the display name is the code "
           "\"xx\" [no-language]\n"
           "xx.po:1:1: warning: string before the first keyword line: it is read into the "
           "msgstr of a header [stray-continuation]\n"),
        po("byte-order mark, the header still read", "\xEF\xBB\xBF" + kHeader,
           "xx.po:1:1: warning: byte-order mark at the start of the file: the first line is "
           "read as a continuation line, not as what follows the mark; save the file without "
           "it [byte-order-mark]\n"),
        po("byte-order mark before the fuzzy flag of a header", "\xEF\xBB\xBF#, fuzzy\n" + kHeader,
           "xx.po:1:1: warning: byte-order mark at the start of the file: the first line is "
           "read as a continuation line, not as what follows the mark; save the file without "
           "it [byte-order-mark]\n"),
    });
}

// These cases write their headers out in full, since kHeader is complete and would hide what they
// test. The severities follow the result: a catalog that ends up without a charset is an error,
// because mktranslations fails on it, whereas a missing "Language:" field is a note, because the
// language code from the file name takes its place.
TEST(CheckHeader, MissingOrIncompleteHeadersAreNamed) {
    check({
        po("no header", "msgid \"a\"\nmsgstr \"b\"\n",
           "xx.po: error: no header entry: the catalog has no charset, and mktranslations "
           "fails [no-header]\n"),
        po("fuzzy header",
           "#, fuzzy\nmsgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; charset=ASCII\\n\"\n",
           "xx.po:2: error: the header entry is marked fuzzy (line 1) and left out: the "
           "catalog gets no charset, and mktranslations fails [fuzzy-header]\n"),
        po("no Language:",
           "msgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; charset=ASCII\\n\"\n",
           "xx.po:1: note: the header has no \"Language:\" field: the display name is the "
           "code \"xx\" [no-language]\n"),
        po("no charset=", "msgid \"\"\nmsgstr \"\"\n\"Language: Test\\n\"\n",
           "xx.po:1: error: the header has no \"charset=\": the catalog has no charset, and "
           "mktranslations fails [no-charset]\n"),
    });
}

TEST(CheckHeader, CharsetsWithoutMapAreErrorsNamingTheFile) {
    auto header = [](const std::string& charset) {
        return "msgid \"\"\nmsgstr \"\"\n\"Language: Test\\n\"\n"
               "\"Content-Type: text/plain; charset=" +
               charset + "\\n\"\n";
    };
    // KOI8-R gets the error alone, while UTF-8 and Big5 get a note as well, because a map would
    // not make a multibyte charset fit an 8-bit archive. With a map the UTF-8 error goes away but
    // the note stays, in other words. The last case shows two rules at once: the map may come
    // after the PO file that needs it, and the names koi8-r and KOI8-R match without regard to
    // case.
    check({
        po("8-bit charset without map", header("KOI8-R"),
           "xx.po:4: error: charset \"KOI8-R\" has no codepage map: give a codepage file named "
           "KOI8-R.cp (any case), or mktranslations fails [charset-unmapped]\n"),
        po("UTF-8 without map", header("UTF-8"),
           "xx.po:4: error: charset \"UTF-8\" has no codepage map: give a codepage file named "
           "UTF-8.cp (any case), or mktranslations fails [charset-unmapped]\n"
           "xx.po:4: note: UTF-8 is a multibyte charset, which an 8-bit archive cannot carry "
           "as such: convert the translations to an 8-bit charset with \"convtranslations "
           "--to auto --substitute IN.po -o OUT.po\" (mktranslations_add_archive() does it "
           "with CHARSET AUTO), or give a map named UTF-8 whose meaning the application "
           "defines [multibyte-charset]\n"),
        po("Big5 without map", header("Big5"),
           "xx.po:4: error: charset \"Big5\" has no codepage map: give a codepage file named "
           "Big5.cp (any case), or mktranslations fails [charset-unmapped]\n"
           "xx.po:4: note: Big5 is a multibyte charset, which an 8-bit archive cannot carry "
           "as such: convert the catalog to an 8-bit charset (for example with gettext's "
           "msgconv --to-code=ISO-8859-1), or give a map named Big5 whose meaning the "
           "application defines [multibyte-charset]\n"),
        Case{"UTF-8 with a map",
             {{"xx.po", header("UTF-8")}, {"utf-8.cp", mappingLines(256)}},
             {"xx.po", "utf-8.cp"},
             "xx.po:4: note: UTF-8 is a multibyte charset; the map \"utf-8\" from utf-8.cp "
             "serves it byte by byte, so the application defines what its words mean; to hold "
             "8-bit text instead, convert the translations to an 8-bit charset with "
             "\"convtranslations --to auto --substitute IN.po -o OUT.po\" "
             "(mktranslations_add_archive() does it with CHARSET AUTO) [multibyte-charset]\n"},
        Case{"map given after the PO file, in another case",
             {{"xx.po", header("koi8-r")}, {"KOI8-R.cp", mappingLines(256)}},
             {"xx.po", "KOI8-R.cp"},
             ""},
    });
}

TEST(CheckCodepage, LinesThatRejectOrMisleadAreNamed) {
    // Builds a run with a codepage file and no PO file, so the diagnostics can only concern the
    // map's own lines. The name x.cp appears in both the file list and the arguments and must stay
    // the same in both, or the run would report a file it cannot open.
    auto cp = [](const char* what, const std::string& text, const std::string& expected) {
        return Case{what, {{"x.cp", text}}, {"x.cp"}, expected};
    };
    // The counts are chosen so that one thing is wrong at a time: 1 + 1 + 254 lines around the
    // number out of range make 256, as do 65 + 1 + 190 around the hexadecimal one. The column is
    // where reading stops: "12x" stops at column 3 after 12, "0x41" at column 2 after 0. With no
    // second number bit 31 is set, so 12, which is 0xC, becomes 0x8000000C and 0 becomes
    // 0x80000000. That is a warning, as the line still counts as a mapping.
    check({
        cp("indented comment", mappingLines(3) + "  # no comment\n" + mappingLines(253),
           "x.cp:4:3: error: malformed mapping line (a comment must start in the first "
           "column): the file is rejected [malformed-mapping]\n"),
        cp("blank line", "\t\n" + mappingLines(256),
           "x.cp:1:2: error: malformed mapping line (a line of white space only): the file is "
           "rejected [malformed-mapping]\n"),
        cp("no number", "x 1\n" + mappingLines(255),
           "x.cp:1:1: error: malformed mapping line (it does not start with a decimal "
           "number): the file is rejected [malformed-mapping]\n"),
        cp("number out of range", mappingLines(1) + "99999999999 0\n" + mappingLines(254),
           "x.cp:2:1: error: number beyond the range -2147483648 to 2147483647: the line is "
           "malformed, and the file is rejected [number-out-of-range]\n"),
        cp("too few mappings", "# a map\n" + mappingLines(255),
           "x.cp: error: the file holds 255 mappings; a codepage file needs one for each byte "
           "value 0 to 255: it is rejected [mapping-count]\n"),
        cp("last line without line feed", mappingLines(255) + "-1 0",
           "x.cp:256: note: the last line ends without a line feed; it is read all the same "
           "[no-final-newline]\n"),
        cp("text glued to the first number", "12x 0\n" + mappingLines(255),
           "x.cp:1:3: warning: \"12x\" reads as 12 with no second number, so bit 31 is set "
           "(the word is 0x8000000C) [glued-number]\n"),
        cp("hexadecimal number", mappingLines(65) + "0x41 0\n" + mappingLines(190),
           "x.cp:66:2: warning: \"0x41\" reads as 0 with no second number, so bit 31 is set "
           "(the word is 0x80000000) [glued-number]\n"),
    });
}

// The file lists are empty, so none of the named files exists. The last two letters of a name
// decide how it is treated: a missing PO or codepage file is an error, but notes.txt gets a
// warning about its ending and no complaint that it cannot be opened.
TEST(CheckFiles, ArgumentsThatGiveNothingAreNamed) {
    check({
        Case{"PO file that cannot be opened",
             {},
             {"missing.po"},
             "missing.po: error: cannot open the file: mktranslations skips it without a "
             "word, and the archive has no language from it [unreadable]\n"},
        Case{"codepage file that cannot be opened",
             {},
             {"missing.cp"},
             "missing.cp: error: cannot open the file: mktranslations reports it and goes on "
             "without [unreadable]\n"},
        Case{"ignored argument",
             {},
             {"notes.txt"},
             "notes.txt: warning: ends in neither \"po\" nor \"cp\": mktranslations ignores it "
             "[ignored-argument]\n"},
    });
}

// Both duplicates are judged by name and not by content. de.po and de.utf8.po both give the code
// "de", the part before the first dot, and latin2 and LATIN2 are one map name once case is
// ignored. The warning goes to the later argument, since a loader finds the first, and the note
// that follows names that first one. Swapping the arguments would swap the two lines.
TEST(CheckFiles, SecondLanguagesAndMapsOfTheSameNameAreNamed) {
    check({
        Case{"the same language twice",
             {{"de.po", kHeader}, {"de.utf8.po", kHeader}},
             {"de.po", "de.utf8.po"},
             "de.utf8.po: warning: language \"de\" again, after de.po: the archive holds "
             "both, and a loader finds only the first [duplicate-language]\n"
             "de.po: note: the language a loader finds [duplicate-language]\n"},
        Case{"the same map twice, case aside",
             {{"latin2.cp", mappingLines(256)}, {"LATIN2.cp", mappingLines(256)}},
             {"latin2.cp", "LATIN2.cp"},
             "LATIN2.cp: warning: map \"LATIN2\" again, after latin2.cp: the archive holds "
             "both, and a loader finds only the first [duplicate-map]\n"
             "latin2.cp: note: the map a loader finds [duplicate-map]\n"},
    });
}

// A directory with the right ending stands in for a file that fails while it is read: on POSIX
// systems a directory can be opened for reading, but the read itself fails. The expected code is
// thus read-failed and not unreadable. The test uses runChecker on its own folder because runCheck
// takes files given as text and cannot describe a directory.
TEST(CheckFiles, ReadErrorsAreErrors) {
    test::TempDir dir;
    std::filesystem::create_directory(dir / "dir.po");
    std::filesystem::create_directory(dir / "dir.cp");
    test::RunResult result = test::runChecker(dir.path(), {"dir.po", "dir.cp"});
    EXPECT_EQ(test::diagnosticLines(result.out),
              "dir.po: error: reading the file failed: mktranslations fails [read-failed]\n"
              "dir.cp: error: reading the file failed: it is skipped [read-failed]\n");
    // Both lines above are errors, though mktranslations would fail over the PO file and skip the
    // codepage file, so the checker must end with 1.
    EXPECT_EQ(result.exitCode, 1);
}

TEST(CheckArchive, BlocksNearAndBeyondTheLimitAreNamed) {
    // Each entry takes 2 + (100 + 3) + 2 bytes of the language block, whose
    // charset record "ASCII" and entry count take 10 more.
    auto catalog = [](int entries) {
        // With the sizes above, a catalog of n entries makes a block of 107 * n + 10 bytes. That
        // gives 59930 for 560 entries, which is 91.4 % of 65535, and 74910 for 700, which is too
        // much for one archive but fits in two. A change to the length of the IDs or of the
        // translation changes these numbers and the expected messages with them.
        std::string text = kHeader;
        // Counting from 10000 gives distinct IDs of equal length, m10000 up to m10699 for 700
        // entries. Equal IDs would be reported as duplicates and left out, and the block would
        // stay small. The translations may repeat, since they belong to different IDs.
        for (int i = 0; i < entries; ++i)
            text += "msgid \"m" + std::to_string(10000 + i) + "\"\nmsgstr \"" +
                    std::string(100, 't') + "\"\n";
        return text;
    };
    // The same texts, each under its own context of one message ID.
    auto contexts = [](int entries) {
        // All entries share the message ID "m", and a split does not divide the entries of one
        // message ID between parts. The contexts c0, c1 and so on keep them from being duplicates,
        // and there is no entry without context that could make one of them redundant.
        std::string text = kHeader;
        for (int i = 0; i < entries; ++i)
            text += "msgctxt \"c" + std::to_string(i) + "\"\nmsgid \"m\"\nmsgstr \"" +
                    std::string(100, 't') + std::to_string(i) + "\"\n";
        return text;
    };
    // The same 700 entries are judged in two ways. Without --split they exceed one archive, and
    // the error names the number of parts needed; with it the parts are judged, each fits, and
    // nothing is reported. The catalog with one message ID fails with the same message in both
    // modes, because splitting cannot bring its 80290 bytes below 65535.
    check({
        po("near the limit", catalog(560),
           "xx.po: warning: block of language \"xx\": 59930 bytes of at most 65535 (91.4 %) "
           "[near-limit]\n"),
        po("beyond the limit, which a split meets", catalog(700),
           "translations.dat: error: the set needs 2 archives: mktranslations refuses it past "
           "the limits of one; splittranslations (or SPLIT of mktranslations_add_archive) "
           "writes the 2 parts as one joined file, which --split judges [over-limit]\n"),
        // Parts are filled while they fit, so a full one is no warning.
        Case{"the parts of the split, judged", {{"xx.po", catalog(700)}}, {"--split", "xx.po"}, ""},
        po("beyond the limit with one message ID, which no split cuts", contexts(700),
           "xx.po: error: block of language \"xx\": 80290 bytes of at most 65535 (122.5 %): "
           "mktranslations refuses the archive [over-limit]\n"),
        Case{"one message ID, also with --split",
             {{"xx.po", contexts(700)}},
             {"--split", "xx.po"},
             "xx.po: error: block of language \"xx\": 80290 bytes of at most 65535 (122.5 %): "
             "mktranslations refuses the archive [over-limit]\n"},
    });
}

// Unnumbered conversions are paired by position, so "%s von %d" gives a string where the program
// passes an int. Both arguments differ there, but one error is expected, for the first. The
// numbered form "%2$s von %1$d" changes the order in the text without changing which argument each
// conversion takes, and passes.
TEST(CheckKept, FormatsAndLineFeedsOfKeptEntriesAreChecked) {
    check({
        po("conversions swapped",
           kHeader + "#, c-format\nmsgid \"%d of %s\"\nmsgstr \"%s von %d\"\n",
           "xx.po:7: error: c-format entry \"%d of %s\": argument 1 is \"%d\" (int) in msgid "
           "but \"%s\" (char *) in msgstr [format-mismatch]\n"),
        po("positional conversions reorder",
           kHeader + "#, c-format\nmsgid \"%d of %s\"\nmsgstr \"%2$s von %1$d\"\n", ""),
        po("no c-format flag, no format check",
           kHeader + "msgid \"%d of %s\"\nmsgstr \"%s von %d\"\n", ""),
        po("fuzzy entries are not checked",
           kHeader + "#, fuzzy, c-format\nmsgid \"%d\"\nmsgstr \"%s\"\n",
           "xx.po:7: note: fuzzy entry left out: \"%d\" (flag at line 6) [fuzzy]\n"),
        po("flags of an obsolete entry stay with it",
           kHeader + "#, c-format\n#~ msgid \"old\"\n#~ msgstr \"alt\"\n\nmsgid \"%d\"\n"
                     "msgstr \"%s\"\n",
           ""),
        po("trailing line feed", kHeader + "msgid \"a\\n\"\nmsgstr \"b\"\n",
           "xx.po:6: warning: entry \"a\\n\": msgid ends with a line feed but msgstr does not "
           "[newline-mismatch]\n"),
        po("leading line feed", kHeader + "msgid \"a\"\nmsgstr \"\\nb\"\n",
           "xx.po:6: warning: entry \"a\": msgstr starts with a line feed but msgid does not "
           "[newline-mismatch]\n"),
        po("checks of an entry removed later are taken back",
           kHeader + "msgctxt \"m\"\nmsgid \"a\\n\"\nmsgstr \"b\"\n\nmsgid \"a\\n\"\n"
                     "msgstr \"b\"\n",
           "xx.po:7: note: context entry \"a\\n\" (context \"m\") removed: the entry without "
           "context at line 10 has the same translation, which a loader falls back to "
           "[redundant-context]\n"
           "xx.po:10: warning: entry \"a\\n\": msgid ends with a line feed but msgstr does not "
           "[newline-mismatch]\n"),
    });
}

// The flag selects both the rules and the code in brackets, and a mismatch under a flag is an
// error. Without a flag a lost brace placeholder is merely a warning, placeholder-mismatch,
// because the text may not be a format at all.
TEST(CheckKept, EachFormatFlagChecksItsLanguageAndItsNoFlagTurnsItOff) {
    // A no- flag wins over its positive form, whether both stand on one flag line or on two lines
    // before the same entry. no-python-brace-format also silences the check that runs without a
    // flag. The renamed field is reported from the side of the translation: "{nam}" asks for
    // something msgid does not name.
    check({
        po("python-format name dropped",
           kHeader + "#, python-format\nmsgid \"%(dir)s: %(err)s\"\nmsgstr \"%(err)s\"\n",
           "xx.po:7: error: python-format entry \"%(dir)s: %(err)s\": msgstr leaves out "
           "\"%(dir)s\" [python-format-mismatch]\n"),
        po("python-brace-format field renamed",
           kHeader + "#, python-brace-format\nmsgid \"Hi {name}\"\nmsgstr \"Salut {nam}\"\n",
           "xx.po:7: error: python-brace-format entry \"Hi {name}\": msgstr's \"{nam}\" asks "
           "for an argument that msgid's fields do not name [python-brace-format-mismatch]\n"),
        po("javascript-format reordered by type",
           kHeader + "#, javascript-format\nmsgid \"%s: %d\"\nmsgstr \"%d: %s\"\n",
           "xx.po:7: error: javascript-format entry \"%s: %d\": argument 1 is \"%s\" (string) "
           "in msgid but \"%d\" (integer) in msgstr [javascript-format-mismatch]\n"),
        po("qt-format marker dropped", kHeader + "#, qt-format\nmsgid \"%1 / %2\"\nmsgstr \"%1\"\n",
           "xx.po:7: error: qt-format entry \"%1 / %2\": msgstr leaves out \"%2\" "
           "[qt-format-mismatch]\n"),
        po("no-python-format turns the check off",
           kHeader + "#, python-format, no-python-format\nmsgid \"%(a)s\"\nmsgstr \"x\"\n", ""),
        po("no-c-format turns the check off",
           kHeader + "#, c-format\n#, no-c-format\nmsgid \"%d\"\nmsgstr \"%s\"\n", ""),
        po("a stray brace without flag",
           kHeader + "msgid \"File {} is here\"\nmsgstr \"El archivo {]} aqu\"\n",
           "xx.po:6: warning: entry \"File {} is here\": msgstr leaves out \"{}\" "
           "[placeholder-mismatch]\n"),
        po("no-python-brace-format turns the flag-free check off",
           kHeader + "#, no-python-brace-format\nmsgid \"File {}\"\nmsgstr \"Archivo\"\n", ""),
    });
}

TEST(CheckKept, LengthLimitsCountBytesOrUtf8Characters) {
    // Declares UTF-8 so that lengths are counted in characters. The case with four letters of two
    // bytes each passes max-length:4 although its translation takes 8 bytes; counted in bytes it
    // would fail.
    const std::string utf8Header = "msgid \"\"\nmsgstr \"\"\n\"Language: Test\\n\"\n"
                                   "\"Content-Type: text/plain; charset=UTF-8\\n\"\n\n";
    // Gives the UTF-8 catalog a codepage map, without which the run would report charset-unmapped.
    // The map does not remove the note on multibyte charsets, so the case also passes --ignore for
    // that code.
    const std::string map = mappingLines(256);
    // The limit counts as allowed: 4 bytes pass max-length:4, and 4 bytes fail max-length:3. A
    // flag on the entry takes precedence over the option, which is why "b" with 3 bytes passes
    // under its own limit of 9 while "a" with the same 3 bytes fails the general limit of 2.
    check({
        po("max-length flag in bytes", kHeader + "#, max-length:3\nmsgid \"a\"\nmsgstr \"abcd\"\n",
           "xx.po:7: error: translation of \"a\" holds 4 bytes, more than the 3 of its "
           "max-length flag [max-length]\n"),
        po("within the flag", kHeader + "#, max-length:4\nmsgid \"a\"\nmsgstr \"abcd\"\n", ""),
        Case{"UTF-8 counts characters",
             {{"xx.po",
               utf8Header +
                   "#, max-length:4\nmsgid \"a\"\nmsgstr \"\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\"\n"},
              {"utf-8.cp", map}},
             {"--ignore", "multibyte-charset", "xx.po", "utf-8.cp"},
             ""},
        Case{"--max-length for entries without flag",
             {{"xx.po", kHeader + "msgid \"a\"\nmsgstr \"abc\"\n\n#, max-length:9\nmsgid \"b\"\n"
                                  "msgstr \"abc\"\n"}},
             {"--max-length", "2", "xx.po"},
             "xx.po:6: error: translation of \"a\" holds 3 bytes, more than the 2 that "
             "--max-length allows [max-length]\n"},
    });
}

TEST(CheckKept, PluralFormsAgainstTheHeader) {
    // Has three forms in all cases, so the header alone decides the outcome. The last one is
    // msgstr[2], which is the form the plural-collapsed note names.
    const std::string entry = "msgid \"a\"\nmsgid_plural \"as\"\nmsgstr[0] \"x\"\nmsgstr[1] \"y\"\n"
                              "msgstr[2] \"z\"\n";
    auto header = [](const std::string& forms) {
        return "msgid \"\"\nmsgstr \"\"\n\"Language: Test\\n" + forms +
               "\"\n\"Content-Type: text/plain; charset=ASCII\\n\"\n\n";
    };
    check({
        po("three forms, nplurals=3", header("Plural-Forms: nplurals=3; plural=n%3;\\n") + entry,
           "xx.po:6: note: plural entry: only its last form (msgstr[2]) is kept, under the "
           "plural ID \"as\"; a program must look up that ID, and the singular ID \"a\" is "
           "not in the archive [plural-collapsed]\n"),
        po("three forms, nplurals=2", header("Plural-Forms: nplurals=2; plural=n!=1;\\n") + entry,
           "xx.po:6: warning: plural entry \"as\" has 3 msgstr[N] forms, the header's nplurals "
           "2 [plural-count]\n"
           "xx.po:6: note: plural entry: only its last form (msgstr[2]) is kept, under the "
           "plural ID \"as\"; a program must look up that ID, and the singular ID \"a\" is "
           "not in the archive [plural-collapsed]\n"),
        // The loader's evaluator decides, with its message and column.
        po("nplurals malformed", header("Plural-Forms: nplurals=x; plural=0;\\n") + entry,
           "xx.po:3:41: error: the Plural-Forms rule is refused: expected the number of forms "
           "after \"nplurals=\"; a loader cannot evaluate it and shows the last form for every "
           "count [plural-rule]\n"
           "xx.po:6: note: plural entry: only its last form (msgstr[2]) is kept, under the "
           "plural ID \"as\"; a program must look up that ID, and the singular ID \"a\" is "
           "not in the archive [plural-collapsed]\n"),
        po("a rule over two lines",
           "msgid \"\"\nmsgstr \"\"\n\"Language: Test\\nPlural-Forms: nplurals=2; plural=n != 1 "
           "\"\n"
           "\"&& n = 2;\\n\"\n\"Content-Type: text/plain; charset=ASCII\\n\"\n\n" +
               entry,
           "xx.po:4:7: error: the Plural-Forms rule is refused: expected an operator, ';' or the "
           "end of the rule; a loader cannot evaluate it and shows the last form for every count "
           "[plural-rule]\n"
           "xx.po:7: note: plural entry: only its last form (msgstr[2]) is kept, under the "
           "plural ID \"as\"; a program must look up that ID, and the singular ID \"a\" is "
           "not in the archive [plural-collapsed]\n"),
        po("no rule", header("") + entry,
           "xx.po:1: warning: the header has no Plural-Forms, though the file holds plural "
           "entries (the first at line 7) [plural-forms]\n"
           "xx.po:6: note: plural entry: only its last form (msgstr[2]) is kept, under the "
           "plural ID \"as\"; a program must look up that ID, and the singular ID \"a\" is "
           "not in the archive [plural-collapsed]\n"),
    });
}

// As msgfmt -c: a form that one count alone uses may leave the number out,
// but the form the archive keeps (the last) must not, unless the rule gives
// it one count only.
TEST(CheckKept, TheKeptPluralFormKeepsTheNumberUnlessOneCountUsesIt) {
    auto entry = [](const std::string& flag, const std::string& rule, const std::string& id,
                    const std::vector<std::string>& forms) {
        std::string text = "msgid \"\"\nmsgstr \"\"\n\"Language: Test\\nPlural-Forms: " + rule +
                           "\\n\"\n\"Content-Type: text/plain; charset=ASCII\\n\"\n\n#, " + flag +
                           "\nmsgid \"" + id + " file\"\nmsgid_plural \"" + id + " files\"\n";
        for (std::size_t i = 0; i < forms.size(); ++i)
            text += "msgstr[" + std::to_string(i) + "] \"" + forms[i] + "\"\n";
        return Case{"", {{"xx.po", text}}, {"--ignore", "plural-collapsed", "xx.po"}, ""};
    };
    // Form 0 serves the count 1 and form 1 the rest. The archive keeps form 1, which therefore has
    // to show the number.
    const std::string two = "nplurals=2; plural=(n != 1);";
    // The last form serves many counts: 5 gives 2, and so does 12, since 12 % 100 is neither below
    // 10 nor at least 20, while 2 and 22 give form 1. Form 0 is used for 1 alone, so "plik" may
    // leave the number out.
    const std::string three = "nplurals=3; plural=(n==1 ? 0 : n%10>=2 && n%10<=4 && "
                              "(n%100<10 || n%100>=20) ? 1 : 2);";
    // Keeps the expected text next to the label in the table, apart from the case that the lambda
    // builds without either.
    struct Row {
        const char* what;
        Case c;
        std::string expected;
    };
    // What counts is how many numbers lead to the last form, not its position. With plural=n==0
    // the last form serves 0 alone, and "keine" may drop the number; with nplurals=1 the one form
    // serves every count and may not. If the rule is refused this cannot be known, so the missing
    // number is not reported and the rule's own error stands alone, at column 53, where the first
    // "!" is.
    std::vector<Row> rows{
        {"the kept form of two drops the number",
         entry("c-format", two, "%d", {"Datei", "Dateien"}),
         "xx.po:7: error: c-format entry \"%d files\": msgstr leaves out argument 1 (\"%d\" in "
         "msgid); msgstr[1], the form the archive keeps, serves more than one count "
         "[format-mismatch]\n"},
        {"only the singular drops it",
         entry("c-format", three, "%d", {"plik", "%d pliki", "%d plikow"}), ""},
        {"one form for every count", entry("c-format", "nplurals=1; plural=0;", "%d", {"pliki"}),
         "xx.po:7: error: c-format entry \"%d files\": msgstr leaves out argument 1 (\"%d\" in "
         "msgid); msgstr[0], the form the archive keeps, serves more than one count "
         "[format-mismatch]\n"},
        {"the kept form serves the count 0 alone",
         entry("c-format", "nplurals=2; plural=n==0;", "%d", {"%d Dateien", "keine"}), ""},
        {"python-brace-format as well",
         entry("python-brace-format", two, "{n}", {"{n} Datei", "Dateien"}),
         "xx.po:7: error: python-brace-format entry \"{n} files\": msgstr leaves out \"{n}\"; "
         "msgstr[1], the form the archive keeps, serves more than one count "
         "[python-brace-format-mismatch]\n"},
        {"a rule the loader refuses leaves the benefit of the doubt",
         entry("c-format", "nplurals=2; plural=n !! 1;", "%d", {"Datei", "Dateien"}),
         "xx.po:3:53: error: the Plural-Forms rule is refused: expected an operator, ';' or the "
         "end of the rule; a loader cannot evaluate it and shows the last form for every count "
         "[plural-rule]\n"},
    };
    // The rows are taken by non-const reference because the label and the expected text are
    // written into the case before it runs. Each goes to check() as a list of one, so a failure
    // shows the label of its row.
    for (Row& row : rows) {
        row.c.what = row.what;
        row.c.expected = row.expected;
        check({row.c});
    }
}

TEST(CheckKept, DirectivesMsgfmtAcceptsAreNoMismatch) {
    check({
        po("javascript-format takes glibc's I flag",
           kHeader + "#, javascript-format\nmsgid \"%d files\"\nmsgstr \"%Id fichiers\"\n", ""),
        po("with the I flag, numbered and unnumbered still do not mix",
           kHeader + "#, javascript-format\nmsgid \"%d of %s\"\nmsgstr \"%Id az %1$Is\"\n",
           "xx.po:7: error: javascript-format entry \"%d of %s\": msgstr is no valid format: named "
           "and unnamed directives mixed in \"%1$Is\" [javascript-format-mismatch]\n"),
        po("javascript-format %Id and %2$Is",
           kHeader + "#, javascript-format\nmsgid \"%d of %s\"\nmsgstr \"%2$Is: %1$Id\"\n", ""),
        po("a percent sign with a space between",
           kHeader + "#, c-format\nmsgid \"%d%%\"\nmsgstr \"%d% %\"\n",
           "xx.po:7: warning: c-format entry \"%d%%\": msgstr's \"% %\" prints a percent sign in "
           "glibc, but ISO C leaves it undefined: write \"%%\" [loose-percent]\n"),
        // The directive after it is still read: its argument's type counts.
        po("a width between, and a type that differs after it",
           kHeader + "#, c-format\nmsgid \"%d%% of %s\"\nmsgstr \"%d %5% de %d\"\n",
           "xx.po:7: error: c-format entry \"%d%% of %s\": argument 2 is \"%s\" (char *) in "
           "msgid but \"%d\" (int) in msgstr [format-mismatch]\n"
           "xx.po:7: warning: c-format entry \"%d%% of %s\": msgstr's \"%5%\" prints a percent "
           "sign in glibc, but ISO C leaves it undefined: write \"%%\" [loose-percent]\n"),
        po("no-c-format turns it off",
           kHeader + "#, no-c-format\nmsgid \"%d%%\"\nmsgstr \"%d% %\"\n", ""),
    });
}

// What convtranslations --plurals appends: with the rule and every form's
// entry, a plural entry is not collapsed; a form equal to the singular's
// own entry is left out as redundant and still counts; a missing form or a
// missing rule leaves the note.
TEST(CheckKept, PluralEntriesWithTheirFormsAreNotCollapsed) {
    const std::string head =
        "msgid \"\"\nmsgstr \"\"\n\"Language: Test\\nPlural-Forms: nplurals=3; "
        "plural=n%3;\\n\"\n\"Content-Type: text/plain; charset=ASCII\\n\"\n\n"
        "msgctxt \"m\"\nmsgid \"a\"\nmsgid_plural \"as\"\nmsgstr[0] \"x\"\n"
        "msgstr[1] \"y\"\nmsgstr[2] \"z\"\n\nmsgid \"a\"\nmsgstr \"y\"\n";
    const std::string rule = "\nmsgctxt \"\x04\"\nmsgid \"Plural-Forms\"\nmsgstr \"nplurals=3; "
                             "plural=n%3;\"\n";
    auto form = [](int i, const char* text) {
        // The context is the byte 0x04, the index of the form, 0x04 again and the context of the
        // plural entry, here "m"; the message ID is the singular one. For form 1 that gives 0x04,
        // "1", 0x04, "m".
        return "\nmsgctxt \"\x04" + std::to_string(i) + "\x04m\"\nmsgid \"a\"\nmsgstr \"" + text +
               "\"\n";
    };
    const std::string collapsed =
        "xx.po:7: note: plural entry: only its last form (msgstr[2]) is kept, under the plural ID "
        "\"as\"; a program must look up that ID [plural-collapsed]\n";
    // The literal is broken after \x04 because a hexadecimal escape in C++ takes in all
    // hexadecimal digits that follow. Written in one piece, the "1" would become part of the
    // escape and the byte would be another one.
    const std::string redundant =
        "xx.po:25: note: context entry \"a\" (context \"\x04"
        "1\x04m\") left out: its "
        "translation equals that of the entry without context at line 13, which a loader falls "
        "back to [redundant-context]\n"
        "xx.po:13: note: the entry without context is here [redundant-context]\n";
    // Form 1 is left out of the archive in the first case and still counts as present, so the
    // collapsed note does not appear; dropping form 2 or the rule brings it back. The reserved
    // byte is also checked outside the convention: a context of 0x04 alone is accepted for the ID
    // "Plural-Forms" but is an error for "Plural". The positions in those messages count from 1,
    // so in "x", 0x04, "y" the byte is at 2.
    check({
        po("all forms and the rule", head + rule + form(0, "x") + form(1, "y") + form(2, "z"),
           redundant),
        po("a form missing", head + rule + form(0, "x") + form(1, "y"), collapsed + redundant),
        po("contexts with 0x04 outside the convention",
           kHeader + "msgctxt \"x\x04y\"\nmsgid \"a\"\nmsgstr \"b\"\n\n"
                     "msgctxt \"\x04"
                     "01\x04\"\nmsgid \"a\"\nmsgstr \"c\"\n\n"
                     "msgctxt \"\x04\"\nmsgid \"Plural\"\nmsgstr \"d\"\n",
           "xx.po:7: error: the context of \"a\" holds the byte 0x04 at 2 but is none of the "
           "plural convention's (0x04 alone for the rule, 0x04, the form's index, 0x04 and the "
           "context for a form), which it could meet [reserved-context]\n"
           "xx.po:11: error: the context of \"a\" holds the byte 0x04 at 1 but is none of the "
           "plural convention's (0x04 alone for the rule, 0x04, the form's index, 0x04 and the "
           "context for a form), which it could meet [reserved-context]\n"
           "xx.po:15: error: the context of \"Plural\" holds the byte 0x04 at 1 but is none of "
           "the plural convention's (0x04 alone for the rule, 0x04, the form's index, 0x04 and "
           "the context for a form), which it could meet [reserved-context]\n"),
        po("no rule entry", head + form(0, "x") + form(1, "y") + form(2, "z"),
           collapsed + "xx.po:21: note: context entry \"a\" (context \"\x04"
                       "1\x04m\") left "
                       "out: its translation equals that of the entry without context at line "
                       "13, which a loader falls back to [redundant-context]\n"
                       "xx.po:13: note: the entry without context is here [redundant-context]\n"),
    });
}

TEST(CheckHeader, BytesMustBelongToTheDeclaredCharset) {
    const std::string utf8Header = "msgid \"\"\nmsgstr \"\"\n\"Language: Test\\n\"\n"
                                   "\"Content-Type: text/plain; charset=UTF-8\\n\"\n\n";
    const std::string latin2Header = "msgid \"\"\nmsgstr \"\"\n\"Language: Test\\n\"\n"
                                     "\"Content-Type: text/plain; charset=ISO-8859-2\\n\"\n\n";
    // Which bytes are defined depends on the map, so this case needs a real one; the lines from
    // mappingLines are the same for all 256 bytes and tell them apart in no way. The path starts
    // at the source folder, so moving the example file breaks this test.
    const std::string examples = std::string(MKT_SOURCE_DIR) + "/examples/iso-8859-2.cp";
    const std::string latin2Map = test::readFile(examples);
    // A bad byte value is reported once, at its first place, with the number of times it occurs:
    // 0x92 stands at columns 9 and 12 and gives one line with "2 times", while 0xB1 between them
    // is accepted. The last case has 0xE4 in three entries but counts 1, for the translation that
    // is kept.
    check({
        Case{"a Latin-1 byte in a UTF-8 file",
             {{"xx.po",
               utf8Header +
                   "# comment \xE4 is not checked\nmsgid \"a\"\nmsgstr \"caf\xC3\xA9 \xE4\"\n"},
              {"utf-8.cp", mappingLines(256)}},
             {"--ignore", "multibyte-charset", "xx.po", "utf-8.cp"},
             "xx.po:8:15: error: the file declares UTF-8, but the bytes here are no UTF-8 "
             "[invalid-utf8]\n"},
        Case{"a control code of the map",
             {{"xx.po", latin2Header + "msgid \"a\"\nmsgstr \"\x92x\xB1\x92\"\n"},
              {"iso-8859-2.cp", latin2Map}},
             {"xx.po", "iso-8859-2.cp"},
             "xx.po:7:9: error: byte 0x92 (2 times in the file) is undefined or a control code "
             "in the map \"iso-8859-2\": the file is probably in another charset than "
             "ISO-8859-2 [undefined-byte]\n"},
        po("a high byte in an ASCII file", kHeader + "msgid \"a\"\nmsgstr \"\xE4\"\n",
           "xx.po:7:9: error: byte 0xE4 (1 time in the file) is no ASCII: the file is probably "
           "in another charset than ASCII [undefined-byte]\n"),
        // The archive holds kept translations only: an untranslated entry's
        // message ID and a fuzzy entry's text are no bytes of the charset.
        po("high bytes outside kept translations",
           kHeader + "msgid \"\xE4\"\nmsgstr \"\"\n\n#, fuzzy\nmsgid \"b\"\nmsgstr \"\xE4\"\n\n"
                     "msgid \"c\"\nmsgstr \"d\xE4\"\n",
           "xx.po:6: note: untranslated entry left out: \"\xE4\" [untranslated]\n"
           "xx.po:10: note: fuzzy entry left out: \"b\" (flag at line 9) [fuzzy]\n"
           "xx.po:14:10: error: byte 0xE4 (1 time in the file) is no ASCII: the file is probably "
           "in another charset than ASCII [undefined-byte]\n"),
    });
}

TEST(CheckFiles, NonAsciiMessageIdsMustHaveTheSameBytesInEveryCatalog) {
    // No codepage file for ISO-8859-1 is among the files of the case, and no charset-unmapped
    // error is expected, just as for the ASCII catalogs of the other tests.
    const std::string latin1 = "msgid \"\"\nmsgstr \"\"\n\"Language: Test\\n\"\n"
                               "\"Content-Type: text/plain; charset=ISO-8859-1\\n\"\n\n";
    const std::string utf8 = "msgid \"\"\nmsgstr \"\"\n\"Language: Test\\n\"\n"
                             "\"Content-Type: text/plain; charset=UTF-8\\n\"\n\n";
    // The comparison is made on the text after decoding by each file's charset: the byte E9 in
    // ISO-8859-1 and the bytes C3 A9 in UTF-8 are the same letter, so the two IDs are one text in
    // different bytes. The error goes to the later file and the note to the earlier one. When both
    // files use UTF-8 the IDs agree byte for byte, and nothing is reported.
    check({
        Case{"caf\xE9 in Latin-1 and in UTF-8",
             {{"de.po", utf8 + "msgid \"caf\xC3\xA9\"\nmsgstr \"Kaffee\"\n"},
              {"fr.po", latin1 + "msgid \"caf\xE9\"\nmsgstr \"caf\xE9\"\n"},
              {"utf-8.cp", mappingLines(256)}},
             {"--ignore", "multibyte-charset", "de.po", "fr.po", "utf-8.cp"},
             "fr.po:6: error: message ID \"caf\xE9\" in ISO-8859-1 has other bytes than the "
             "same text in de.po: the archive holds two IDs, and a lookup by one never finds "
             "the other's translation (keep message IDs byte-identical, best ASCII) "
             "[msgid-bytes-differ]\n"
             "de.po:6: note: the same message ID in other bytes [msgid-bytes-differ]\n"},
        Case{"the same bytes are one ID",
             {{"de.po", utf8 + "msgid \"caf\xC3\xA9\"\nmsgstr \"Kaffee\"\n"},
              {"fr.po", utf8 + "msgid \"caf\xC3\xA9\"\nmsgstr \"caf\xC3\xA9\"\n"},
              {"utf-8.cp", mappingLines(256)}},
             {"--ignore", "multibyte-charset", "de.po", "fr.po", "utf-8.cp"},
             ""},
    });
}

TEST(CheckFiles, CompletenessAgainstTheArchivesMessageIds) {
    // The source strings are taken from the three files together: "a", "b" and "c", so the divisor
    // is 3 for each language. de has 2 of them, 66.7 %, and passes the minimum of 50; fr has "a"
    // alone and it has "c" alone, 33.3 % each. That it.po lacks "a" and "b" altogether counts
    // against it just as the untranslated "b" counts against fr.
    std::vector<FileText> files{
        {"de.po", kHeader + "msgid \"a\"\nmsgstr \"A\"\n\nmsgid \"b\"\nmsgstr \"B\"\n"},
        {"fr.po", kHeader + "msgid \"a\"\nmsgstr \"A\"\n\nmsgid \"b\"\nmsgstr \"\"\n"},
        {"it.po", kHeader + "msgid \"c\"\nmsgstr \"C\"\n"}};
    check({
        Case{"below --min-complete",
             files,
             {"--min-complete", "50", "de.po", "fr.po", "it.po"},
             "fr.po:9: note: untranslated entry left out: \"b\" [untranslated]\n"
             "fr.po: error: language \"fr\" is 33.3 % complete (1 of 3 source strings), below "
             "--min-complete 50.0 % [incomplete]\n"
             "it.po: error: language \"it\" is 33.3 % complete (1 of 3 source strings), below "
             "--min-complete 50.0 % [incomplete]\n"},
    });
    // The files are given in the order it, fr, de, but the table has to list de, fr, it. The whole
    // output is compared, so --quiet must suppress both the note on the untranslated entry and the
    // summary lines, and the widths of the columns are part of the expectation. check() would not
    // do here, as it adds --verbose and looks at diagnostic lines alone.
    test::RunResult table =
        test::runCheck(files, {"--quiet", "--statistics", "it.po", "fr.po", "de.po"});
    EXPECT_EQ(table.out, "language  file   complete      kept  untranslated  fuzzy  other\n"
                         "de        de.po    66.7 %         2             0      0      0\n"
                         "fr        fr.po    33.3 %         1             1      0      0\n"
                         "it        it.po    33.3 %         1             0      0      0\n");
}

// Against the source strings: a lone file agrees with msgfmt --statistics
// (1 of 2 translated, a fuzzy entry counted), and the contexts of one
// message ID are strings of their own, answered by the entry without
// context where a loader falls back to it, never past 100 %.
TEST(CheckFiles, CompletenessCountsEverySourceString) {
    // The third catalog has four source strings: "a" without context, "a" under "menu", "a" under
    // "button", and "b". The entry under "menu" is left out as redundant but is answered by the
    // one without context, so 3 of 4 are translated, 75 %, although two entries are kept. In the
    // second catalog the fuzzy "b" counts as a source string without a translation, which gives 1
    // of 3.
    const std::vector<std::pair<std::string, const char*>> cases = {
        {kHeader + "msgid \"a\"\nmsgstr \"A\"\n\nmsgid \"b\"\nmsgstr \"\"\n", "50.0 %"},
        {kHeader + "msgid \"a\"\nmsgstr \"A\"\n\n#, fuzzy\nmsgid \"b\"\nmsgstr \"B\"\n\n"
                   "msgid \"c\"\nmsgstr \"\"\n",
         "33.3 %"},
        {kHeader + "msgid \"a\"\nmsgstr \"A\"\n\nmsgctxt \"menu\"\nmsgid \"a\"\nmsgstr \"A\"\n\n"
                   "msgctxt \"button\"\nmsgid \"a\"\nmsgstr \"Ab\"\n\nmsgid \"b\"\nmsgstr \"\"\n",
         "75.0 %"},
    };
    for (const auto& [text, expected] : cases) {
        test::RunResult run =
            test::runCheck({{"xx.po", text}}, {"--quiet", "--statistics", "xx.po"});
        // The four spaces are part of the table's layout: two separate the columns, and two more
        // pad a value such as "50.0 %" to the eight letters of the heading "complete". Searching
        // for the file name together with the value ties the percentage to its row.
        EXPECT_NE(run.out.find("xx.po    " + std::string(expected)), std::string::npos)
            << text << "\n"
            << run.out;
    }
}

} // namespace
} // namespace mkt
