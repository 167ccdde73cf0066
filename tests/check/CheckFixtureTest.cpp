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
    std::string text;
    for (int i = 0; i < count; ++i)
        text += "-1 0\n";
    return text;
}

struct Case {
    const char* what;
    std::vector<FileText> files;
    std::vector<std::string> args;
    std::string expected; // the diagnostic lines, size notes aside
};

// A case of one PO file named xx.po.
Case po(const char* what, const std::string& text, const std::string& expected) {
    return Case{what, {{"xx.po", text}}, {"xx.po"}, expected};
}

// Every note is listed, also those of normal gettext life.
void check(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        std::vector<std::string> args{"--verbose"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        test::RunResult result = test::runCheck(c.files, args);
        EXPECT_EQ(test::diagnosticLines(result.out), c.expected) << c.what << "\n" << result.out;
        EXPECT_EQ(result.err, "") << c.what;
    }
}

TEST(CheckEntries, EachEntryLeftOutIsNamedWithItsReason) {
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

TEST(CheckEntries, PluralKeepsTheLastFormUnderThePluralId) {
    check({
        po("singular not in the archive",
           kPluralHeader + "msgid \"one\"\nmsgid_plural \"many\"\nmsgstr[0] \"x\"\nmsgstr[1] \"y\"\n",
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

TEST(CheckText, EachChangeTheReaderMakesIsNamedWithItsColumn) {
    const std::string longValue(1100, 'v');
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
    auto cp = [](const char* what, const std::string& text, const std::string& expected) {
        return Case{what, {{"x.cp", text}}, {"x.cp"}, expected};
    };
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

TEST(CheckFiles, SecondLanguagesAndMapsOfTheSameNameAreNamed) {
    check({
        Case{"the same language twice",
             {{"de.po", kHeader}, {"de.utf8.po", kHeader}},
             {"de.po", "de.utf8.po"},
             "de.utf8.po: warning: language \"de\" again, after de.po: the archive holds "
             "both, and a loader finds only the first [duplicate-language]\n"},
        Case{"the same map twice, case aside",
             {{"latin2.cp", mappingLines(256)}, {"LATIN2.cp", mappingLines(256)}},
             {"latin2.cp", "LATIN2.cp"},
             "LATIN2.cp: warning: map \"LATIN2\" again, after latin2.cp: the archive holds "
             "both, and a loader finds only the first [duplicate-map]\n"},
    });
}

TEST(CheckFiles, ReadErrorsAreErrors) {
    test::TempDir dir;
    std::filesystem::create_directory(dir / "dir.po");
    std::filesystem::create_directory(dir / "dir.cp");
    test::RunResult result = test::runChecker(dir.path(), {"dir.po", "dir.cp"});
    EXPECT_EQ(test::diagnosticLines(result.out),
              "dir.po: error: reading the file failed: mktranslations fails [read-failed]\n"
              "dir.cp: error: reading the file failed: it is skipped [read-failed]\n");
    EXPECT_EQ(result.exitCode, 1);
}

TEST(CheckArchive, BlocksNearAndBeyondTheLimitAreNamed) {
    // Each entry takes 2 + (100 + 3) + 2 bytes of the language block, whose
    // charset record "ASCII" and entry count take 10 more.
    auto catalog = [](int entries) {
        std::string text = kHeader;
        for (int i = 0; i < entries; ++i)
            text += "msgid \"m" + std::to_string(10000 + i) + "\"\nmsgstr \"" +
                    std::string(100, 't') + "\"\n";
        return text;
    };
    check({
        po("near the limit", catalog(560),
           "xx.po: warning: block of language \"xx\": 59930 bytes of at most 65535 (91.4 %) "
           "[near-limit]\n"),
        po("beyond the limit", catalog(700),
           "xx.po: error: block of language \"xx\": 74910 bytes of at most 65535 (114.3 %): "
           "mktranslations refuses the archive [over-limit]\n"),
    });
}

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

} // namespace
} // namespace mkt
