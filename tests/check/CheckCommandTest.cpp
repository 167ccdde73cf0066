// checktranslations as a program: the report on the bundled examples, the
// options, the exit status and the JSON document.
#include "check/CheckRun.h"
#include "check/Diagnostic.h"
#include "loader/TranslationArchive.h"
#include "tests/check/CheckTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <sstream>

#include <string>
#include <vector>

namespace mkt {
namespace {

using test::FileText;
using test::runCheck;

// Runs the checker on the bundled examples, with the options put before the four file names. The
// folder is handed over apart from the names, so the expected reports can name a bare "de.po"
// wherever the source tree lies. An option that takes a separate value has to bring it along in
// the same vector, or the first file name would follow it.
test::RunResult runOnExamples(const std::vector<std::string>& options) {
    std::vector<std::string> args = options;
    for (const char* name : {"de.po", "fr.po", "pl.po", "iso-8859-2.cp"})
        args.push_back(name);
    return test::runChecker(std::string(MKT_SOURCE_DIR) + "/examples", args);
}

// Two runs over the same input pin the whole standard output, so a change to the wording, the
// order or the example files shows up here. The first run has no options, the second asks for two
// codes.
TEST(CheckCommand, ReportsOnTheExamplesWhatTheArchiveLeavesOut) {
    // The notes of untranslated, fuzzy and collapsed plural entries are only
    // counted, and by default so are those of redundant context entries and
    // sizes within their limits: the summaries and the total alone.
    test::RunResult plain = runOnExamples({});
    EXPECT_EQ(plain.exitCode, 0);
    EXPECT_EQ(plain.err, "");
    // The total adds up from the lines above it: 6 + 6 + 6 entries kept, and 2 + 0 + 1 left out.
    // The 12 notes are one fuzzy, one untranslated, three collapsed plurals, one redundant context
    // and six block sizes (three languages, language names, codepage names, message IDs).
    EXPECT_EQ(plain.out,
              "de.po: 6 kept; left out: 1 fuzzy, 1 untranslated; 1 plural collapsed; 66.7 % "
              "complete\n"
              "fr.po: 6 kept; nothing left out; 1 plural collapsed; 66.7 % complete\n"
              "pl.po: 6 kept; left out: 1 redundant; 1 plural collapsed; 77.8 % complete\n"
              "total: 3 PO files, 18 kept, 3 left out; 1 codepage file; archive 1713 bytes; 0 "
              "errors, 0 warnings, 12 notes (12 not listed: --verbose lists them)\n");
    // Listed on request, as they were; the related location of a note is a
    // line of its own.
    test::RunResult result = runOnExamples({"--list", "redundant-context,archive-size"});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.err, "");
    // The share of the limit is cut after one decimal, not rounded: 187 of 65535 is 0.285 % and
    // appears as 0.2, and 123 is 0.188 % and appears as 0.1. Notes about a file stand before its
    // summary, and those about the archive stand between the last file and the total.
    EXPECT_EQ(
        result.out,
        "de.po: note: block of language \"de\": 187 bytes of at most 65535 (0.2 %) "
        "[archive-size]\n"
        "de.po: 6 kept; left out: 1 fuzzy, 1 untranslated; 1 plural collapsed; 66.7 % "
        "complete\n"
        "fr.po: note: block of language \"fr\": 155 bytes of at most 65535 (0.2 %) "
        "[archive-size]\n"
        "fr.po: 6 kept; nothing left out; 1 plural collapsed; 66.7 % complete\n"
        "pl.po:22: note: context entry \"Open\" (context \"menu\") left out: its translation "
        "equals that of the entry without context at line 18, which a loader falls back to "
        "[redundant-context]\n"
        "pl.po:18: note: the entry without context is here [redundant-context]\n"
        "pl.po: note: block of language \"pl\": 137 bytes of at most 65535 (0.2 %) "
        "[archive-size]\n"
        "pl.po: 6 kept; left out: 1 redundant; 1 plural collapsed; 77.8 % complete\n"
        "translations.dat: note: language names block: 45 bytes of at most 65535 (0.0 %) "
        "[archive-size]\n"
        "translations.dat: note: codepage names block: 13 bytes of at most 65535 (0.0 %) "
        "[archive-size]\n"
        "translations.dat: note: message ID block: 123 bytes of at most 65535 (0.1 %) "
        "[archive-size]\n"
        "total: 3 PO files, 18 kept, 3 left out; 1 codepage file; archive 1713 bytes; 0 errors, "
        "0 warnings, 12 notes (5 not listed: --verbose lists them)\n");
}

// Separates three things: the severity of a code, which the policy sets; whether a diagnostic is
// shown; and the exit status, which follows from the severities and --werror.
TEST(CheckCommand, ListingAndSeverityOptionsChangeWhatIsShownAndTheStatus) {
    // The diagnostic is placed at the msgid line, 49, and the flag line before it is only named in
    // the text. The severity word is part of the line, so the --error case below spells out its
    // own version.
    const std::string fuzzyLine = "de.po:49: warning: fuzzy entry left out: \"The lantern "
                                  "flickers.\" (flag at line 48) [fuzzy]\n";
    // This is the form at the default severity. It serves the --list and --verbose runs after the
    // table, while the --warning case expects the same text with another severity word.
    const std::string untranslatedLine =
        "de.po:53: note: untranslated entry left out: \"Nothing happens.\" [untranslated]\n";
    struct Case {
        std::vector<std::string> options;
        int status;
        std::string out;
    };
    // With --quiet the notes, the summaries and the total all go, so the output is just the raised
    // diagnostics. A warning alone keeps status 0. With --werror the status becomes 1 although the
    // line still says "warning", and notes are not promoted: --werror alone gives 0 and no output.
    // With --brief only the total stays. Ignoring two codes takes their 7 notes out of the count,
    // 12 to 5, yet still 3 entries are left out and the archive size is unchanged, since the
    // policy governs the report and not the archive.
    const Case cases[] = {
        {{"--quiet", "--warning", "fuzzy"}, 0, fuzzyLine},
        {{"--quiet", "--warning=fuzzy,untranslated", "--werror"},
         1,
         fuzzyLine + "de.po:53: warning: untranslated entry left out: \"Nothing happens.\" "
                     "[untranslated]\n"},
        {{"--quiet", "--error", "fuzzy"},
         1,
         "de.po:49: error: fuzzy entry left out: \"The lantern flickers.\" (flag at line 48) "
         "[fuzzy]\n"},
        {{"--quiet", "--werror"}, 0, ""},
        {{"--brief", "--ignore", "archive-size,redundant-context"},
         0,
         "total: 3 PO files, 18 kept, 3 left out; 1 codepage file; archive 1713 bytes; 0 errors, "
         "0 warnings, 5 notes (5 not listed: --verbose lists them)\n"},
    };
    for (const Case& c : cases) {
        test::RunResult result = runOnExamples(c.options);
        EXPECT_EQ(result.exitCode, c.status) << c.options.back();
        EXPECT_EQ(result.out, c.out) << c.options.back();
    }
    // Asking for one code must not bring in the others. The search uses "[fuzzy]" with its
    // brackets because the summary of de.po contains the bare word in "1 fuzzy".
    std::string listed = runOnExamples({"--list", "untranslated"}).out;
    EXPECT_NE(listed.find(untranslatedLine), std::string::npos) << listed;
    EXPECT_EQ(listed.find("[fuzzy]"), std::string::npos) << listed;
    // In contrast to --list, --verbose needs no codes: the untranslated and the collapsed plural
    // notes both appear.
    std::string verbose = runOnExamples({"--verbose"}).out;
    EXPECT_NE(verbose.find(untranslatedLine), std::string::npos) << verbose;
    EXPECT_NE(verbose.find("[plural-collapsed]"), std::string::npos) << verbose;
}

// Ignoring a code hides its message but cannot turn a refused archive into a success. The input is
// the one of ErrorsGiveStatusOne, a file without a header entry, where the same code is shown.
TEST(CheckCommand, NoPolicyMakesARefusedArchivePass) {
    // The files come as pairs of name and text, and the arguments then refer to them by the bare
    // name.
    test::RunResult result =
        runCheck({{"xx.po", "msgid \"a\"\nmsgstr \"b\"\n"}}, {"--ignore", "no-header", "xx.po"});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.out.find("[no-header]"), std::string::npos) << result.out;
    // With the diagnostic itself ignored, this line is what still tells the user why the status is
    // 1.
    EXPECT_NE(result.out.find("no archive: mktranslations would fail"), std::string::npos);
}

// Each setting is written as on the command line, with or without the leading dashes and with a
// blank or "=" before the value. The cases also cover a comment, an empty line and a CRLF line
// end, which must not become part of the code "fuzzy".
TEST(CheckCommand, ConfigFileHoldsThePolicyOnePerLine) {
    // The header is complete, so the fuzzy entry alone decides the status: 1 when it is an error
    // or a warning under werror, 0 when it is ignored.
    const std::string po =
        "msgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; charset=ASCII\\n\"\n"
        "\"Language: Test\\n\"\n\n#, fuzzy\nmsgid \"a\"\nmsgstr \"b\"\n";
    struct Case {
        std::string config;
        int status;
        std::string err;
    };
    // A refused setting gives two lines on standard error: first the reason, in the words used for
    // the command line option, then the file, the line number and the setting as written. The
    // output format is an option but not a policy, so it is refused in a file even with a valid
    // value.
    const Case cases[] = {
        {"# policy\n\nerror fuzzy\r\n--ignore archive-size\n", 1, ""},
        {"warning=fuzzy\nwerror\n", 1, ""},
        {"ignore fuzzy,archive-size\n", 0, ""},
        {"error fuzy\n", 2,
         "checktranslations: unknown diagnostic code \"fuzy\" for --error (--list-codes lists "
         "them)\nchecktranslations: check.cfg:1: not a setting: error fuzy\n"},
        {"format json\n", 2,
         "checktranslations: \"--format\" cannot stand in a configuration file\n"
         "checktranslations: check.cfg:1: not a setting: format json\n"},
    };
    for (const Case& c : cases) {
        test::RunResult result =
            runCheck({{"xx.po", po}, {"check.cfg", c.config}}, {"--config", "check.cfg", "xx.po"});
        EXPECT_EQ(result.exitCode, c.status) << c.config;
        // Only the refused cases compare standard error, and only its beginning, so text after the
        // two expected lines does not matter here.
        if (c.status == 2) {
            EXPECT_EQ(result.err.substr(0, c.err.size()), c.err) << c.config;
        }
    }
    // A configuration file that was asked for but cannot be opened is a usage error, not an empty
    // policy.
    test::RunResult missing = runCheck({}, {"--config", "none.cfg"});
    EXPECT_EQ(missing.exitCode, 2);
    // Cuts out the first line with its line end. Should there be no line end at all, npos + 1
    // wraps to 0 and the empty string fails the comparison.
    EXPECT_EQ(missing.err.substr(0, missing.err.find('\n') + 1),
              "checktranslations: cannot open the configuration file \"none.cfg\"\n");
}

TEST(CheckCommand, CodesAreListedWithTheirDefaults) {
    test::RunResult result = runCheck({}, {"--list-codes"});
    EXPECT_EQ(result.exitCode, 0);
    // The blanks are part of the expectation: code, default severity and description stand in
    // aligned columns, so a change of the column width has to be made here too.
    EXPECT_NE(result.out.find("fuzzy                         note    an entry marked fuzzy is "
                              "left out\n"),
              std::string::npos)
        << result.out;
    // std::count returns a signed difference type; the cast avoids comparing signed with unsigned
    // below.
    std::size_t lines =
        static_cast<std::size_t>(std::count(result.out.begin(), result.out.end(), '\n'));
    // One line for each kind and nothing else: a heading or a wrapped description would break the
    // equality.
    EXPECT_EQ(lines, check::diagnosticKinds().size());
    // Five ways to get a value wrong, all refused with status 2: no value, an unknown code, a
    // number above the range, no number, and an unknown format.
    for (const char* bad :
         {"--error", "--error=nope", "--min-complete=101", "--max-length=x", "--format=xml"})
        EXPECT_EQ(runCheck({}, {bad}).exitCode, 2) << bad;
}

// Without a policy the missing header is an error by default. The status 1 tells a failed check
// from the 2 of a wrong command line.
TEST(CheckCommand, ErrorsGiveStatusOne) {
    test::RunResult result = runCheck({{"xx.po", "msgid \"a\"\nmsgstr \"b\"\n"}}, {"xx.po"});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.out.find("[no-header]"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("no archive: mktranslations would fail"), std::string::npos);
}

// Options are recognised after a file name as well, up to "--". From there on an argument is a
// file name even when it starts with a dash, while before it an unknown argument with a leading
// dash, "-" alone included, is refused instead of being taken for a file.
TEST(CheckCommand, OptionsOnlyBeforeTheEndOfOptionsAndOnlyWithADash) {
    struct Case {
        std::vector<std::string> args;
        int status;
        // An empty string here, or in err, compares nothing, because the prefix of length 0 is
        // equal in any case. The refused rows thus make no statement about standard output.
        std::string outStart; // what standard output begins with
        std::string err;
    };
    // The pieces are joined at compile time, so MKT_VERSION_STRING has to be a string literal.
    const std::string version = "checktranslations (mktranslations) " MKT_VERSION_STRING "\n";
    // The same argument shows both sides of "--": "--version" prints the version before it and is
    // an ignored file name after it, with a mere warning and status 0. "-x.po" is an unknown
    // option before it, status 2, and an unreadable PO file after it, status 1.
    const Case cases[] = {
        {{"--version"}, 0, version, ""},
        {{"x.po", "--version"}, 0, version, ""},
        {{"--help"}, 0, "Usage: checktranslations [OPTIONS] [--] ARG...\n", ""},
        {{"--", "--version"},
         0,
         "--version: warning: ends in neither \"po\" nor \"cp\": mktranslations ignores it "
         "[ignored-argument]\n",
         ""},
        {{"--", "-x.po"},
         1,
         "-x.po: error: cannot open the file: mktranslations skips it without a word, and the "
         "archive has no language from it [unreadable]\n",
         ""},
        {{"--jsn"}, 2, "", "checktranslations: unknown option \"--jsn\""},
        {{"-x.po"}, 2, "", "checktranslations: unknown option \"-x.po\""},
        {{"-"}, 2, "", "checktranslations: unknown option \"-\""},
    };
    for (const Case& c : cases) {
        test::RunResult result = runCheck({}, c.args);
        std::string what = c.args.back();
        EXPECT_EQ(result.exitCode, c.status) << what;
        EXPECT_EQ(result.out.substr(0, c.outStart.size()), c.outStart) << what;
        EXPECT_EQ(result.err.substr(0, c.err.size()), c.err) << what;
        // A usage error also has to show the usage, somewhere after the message that the prefix
        // above covers.
        if (c.status == 2) {
            EXPECT_NE(result.err.find("Usage: checktranslations"), std::string::npos) << what;
        }
    }
}

// Pins the complete JSON document, key order and layout included, because programs read it. Notes
// are present without --verbose or --list.
TEST(CheckCommand, JsonHoldsEveryDiagnosticAndTheCounts) {
    // Each part of the input leads to one diagnostic: the header without a language field, the
    // flagged entry and the escape \r. The byte E4 is valid in the declared ISO-8859-1 and must
    // cause none.
    const std::string po = "msgid \"\"\n"
                           "msgstr \"\"\n"
                           "\"Content-Type: text/plain; charset=ISO-8859-1\\n\"\n"
                           "\n"
                           "#, fuzzy\n"
                           "msgid \"a\\tb\"\n"
                           "msgstr \"\xE4\\r\"\n";
    // x.txt is passed but not created. It is reported by its name alone, as an ignored argument
    // and not as a file that cannot be opened.
    test::RunResult result = runCheck({{"xx.po", po}}, {"--json", "xx.po", "x.txt"});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(
        result.out,
        "{\n"
        "  \"diagnostics\": [\n"
        "    {\"file\": \"xx.po\", \"line\": 1, \"column\": null, \"kind\": \"note\", \"code\": "
        "\"no-language\", \"message\": \"the header has no \\\"Language:\\\" field: the display "
        "name is the code \\\"xx\\\"\"},\n"
        "    {\"file\": \"xx.po\", \"line\": 6, \"column\": null, \"kind\": \"note\", \"code\": "
        "\"fuzzy\", \"message\": \"fuzzy entry left out: \\\"a\\\\tb\\\" (flag at line 5)\"},\n"
        "    {\"file\": \"xx.po\", \"line\": 7, \"column\": 10, \"kind\": \"warning\", \"code\": "
        "\"unsupported-escape\", \"message\": \"unsupported escape \\\"\\\\r\\\": both "
        "characters are dropped\"},\n"
        "    {\"file\": \"xx.po\", \"line\": null, \"column\": null, \"kind\": \"note\", "
        "\"code\": \"archive-size\", \"message\": \"block of language \\\"xx\\\": 15 bytes of at "
        "most 65535 (0.0 %)\"},\n"
        "    {\"file\": \"x.txt\", \"line\": null, \"column\": null, \"kind\": \"warning\", "
        "\"code\": \"ignored-argument\", \"message\": \"ends in neither \\\"po\\\" nor "
        "\\\"cp\\\": mktranslations ignores it\"},\n"
        "    {\"file\": \"translations.dat\", \"line\": null, \"column\": null, \"kind\": "
        "\"note\", \"code\": \"archive-size\", \"message\": \"language names block: 10 bytes of "
        "at most 65535 (0.0 %)\"},\n"
        "    {\"file\": \"translations.dat\", \"line\": null, \"column\": null, \"kind\": "
        "\"note\", \"code\": \"archive-size\", \"message\": \"codepage names block: 0 bytes of "
        "at most 65535 (0.0 %)\"},\n"
        "    {\"file\": \"translations.dat\", \"line\": null, \"column\": null, \"kind\": "
        "\"note\", \"code\": \"archive-size\", \"message\": \"message ID block: 2 bytes of at "
        "most 65535 (0.0 %)\"}\n"
        "  ],\n"
        "  \"files\": [\n"
        "    {\"file\": \"xx.po\", \"type\": \"po\", \"read\": true, \"language\": \"xx\", "
        "\"headers\": 1, \"kept\": 0, \"left_out\": {\"fuzzy\": 1, \"untranslated\": 0, "
        "\"empty\": 0, \"duplicates\": 0, \"redundant\": 0, \"overlong\": 0, \"missing_msgstr\": "
        "0, \"empty_plural_id\": 0}, \"plurals_collapsed\": 0, \"block_size\": 15, \"complete\": "
        "0.0, \"characters\": "
        "[]},\n"
        "    {\"file\": \"x.txt\", \"type\": \"ignored\"}\n"
        "  ],\n"
        "  \"archive\": {\"accepted\": true, \"size\": 52, \"limit\": 65535, "
        "\"language_names_size\": 10, \"codepage_names_size\": 0, \"message_ids_size\": 2, "
        "\"message_ids\": 0},\n"
        "  \"totals\": {\"errors\": 0, \"warnings\": 2, \"notes\": 6, \"kept\": 0, \"left_out\": "
        "1},\n"
        "  \"status\": 0\n"
        "}\n");
}

TEST(CheckCommand, JsonEscapesBytesThatAreNoUtf8) {
    const std::string po =
        "msgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; charset=ASCII\\n\"\n"
        "\"Language: Test\\n\"\n\nmsgid \"caf\xC3\xA9 \xE4\"\nmsgstr \"\"\n";
    // The entry is untranslated, and its note quotes the msgid. That makes the msgid text a probe
    // for whether the note is in the document.
    test::RunResult result = runCheck({{"xx.po", po}}, {"--json", "--quiet", "xx.po"});
    EXPECT_NE(result.out.find("\"files\""), std::string::npos);
    // Notes are left out with --quiet; the untranslated entry is one.
    EXPECT_EQ(result.out.find("caf"), std::string::npos);
    // The same input without --quiet now has the note. The two bytes of the valid character stay
    // as they are, while the single byte after the blank is escaped.
    test::RunResult all = runCheck({{"xx.po", po}}, {"--json", "xx.po"});
    EXPECT_NE(
        all.out.find("\"message\": \"untranslated entry left out: \\\"caf\xC3\xA9 \\udce4\\\"\""),
        std::string::npos)
        << all.out;
}

// A full disk or a closed pipe must not look like a passed check. This calls check::runCheck
// directly instead of the helper, since the test has to supply the output stream itself.
TEST(CheckCommand, OutputThatCannotBeWrittenIsNoSuccess) {
    // The first two options print and finish without a check. The other two do check the ignored
    // argument notes.txt, whose warning gives --quiet something to write as well.
    for (const char* option : {"--version", "--help", "--json", "--quiet"}) {
        std::ostream broken(nullptr); // every write fails
        std::ostringstream err;
        // The array ends after the third entry without a null pointer, so the callee has to go by
        // the count.
        const char* argv[] = {"checktranslations", option, "notes.txt"};
        EXPECT_EQ(check::runCheck(3, argv, broken, err), 1) << option;
        // The comparison covers all of standard error, so the failure is reported once and nothing
        // else is printed there.
        EXPECT_EQ(err.str(), "checktranslations: could not write to standard output\n") << option;
    }
}

// Takes the help text as the list of options, so an option added to the help fails here until the
// manual page and the Markdown page mention it.
TEST(CheckCommand, ManualAndDocsDescribeEveryOptionOfTheHelp) {
    const std::string manual =
        test::readFile(std::string(MKT_SOURCE_DIR) + "/man/checktranslations.1");
    const std::string docs =
        test::readFile(std::string(MKT_SOURCE_DIR) + "/docs/checktranslations.md");
    std::istringstream help(runCheck({}, {"--help"}).out);
    std::size_t options = 0;
    for (std::string line; std::getline(help, line);) {
        // An option line of the help is indented by two blanks; the usage line, headings and
        // continuation lines are passed over.
        if (!line.starts_with("  --"))
            continue;
        // Cuts the name at the first blank or "=" behind the indentation, so a line that starts
        // with "  --charset=" gives "--charset". Without either character the length is huge and
        // substr takes the rest of the line.
        std::string option = line.substr(2, line.find_first_of(" =", 2) - 2);
        ++options;
        // In roff source a literal dash is written as a backslash and a dash, so "--max-length"
        // has to be looked up as "\-\-max\-length".
        std::string roff;
        for (char c : option)
            roff += c == '-' ? std::string("\\-") : std::string(1, c);
        EXPECT_NE(manual.find(roff), std::string::npos) << option;
        // The closing backtick is left out of the search on purpose of matching: an option
        // documented together with its value, inside the same backticks, is found too.
        EXPECT_NE(docs.find("`" + option), std::string::npos) << option;
    }
    // Guards the loop itself. If the layout of the help changed so that no line matched, the test
    // would otherwise pass without having compared anything.
    EXPECT_GT(options, 10u);
}

// Here the table of kinds in the program is the reference: a new code needs an entry in the manual
// and a row in the Markdown table.
TEST(CheckCommand, ManualAndDocsListEveryCode) {
    const std::string manual =
        test::readFile(std::string(MKT_SOURCE_DIR) + "/man/checktranslations.1");
    const std::string docs =
        test::readFile(std::string(MKT_SOURCE_DIR) + "/docs/checktranslations.md");
    for (const check::DiagnosticKind& kind : check::diagnosticKinds()) {
        // Makes a std::string of the code, as the search texts below are put together with +.
        std::string code(kind.code);
        std::string roff;
        for (char c : code)
            roff += c == '-' ? std::string("\\-") : std::string(1, c);
        // The pattern includes the macro and the opening parenthesis after the code, so a mention
        // of the code in running text does not count as its entry.
        EXPECT_NE(manual.find(".BR " + roff + " \" ("), std::string::npos) << code;
        EXPECT_NE(
            docs.find("| `" + code + "` | " + std::string(check::severityName(kind.severity))),
            std::string::npos)
            << code;
    }
}

// GitHub annotates files of the repository, which the archive is not; SARIF
// gives an absolute path as a file URI, a relative one as a relative
// reference.
TEST(CheckCommand, MachineOutputsNameOnlyFilesThatExist) {
    test::TempDir dir;
    // The blank in the name is the point: the GitHub form leaves it as it is, a URI has to write
    // it as %20. The header has no language field, which supplies a note with a line number.
    test::writeFile(dir / "x y.po", "msgid \"\"\nmsgstr \"Content-Type: text/plain; "
                                    "charset=ASCII\\n\"\n\nmsgid \"a\"\nmsgstr \"b\"\n");
    test::RunResult github = test::runChecker(dir.path(), {"--format=github", "x y.po"});
    EXPECT_NE(github.out.find("::notice file=x y.po,line=1,title=no-language::"), std::string::npos)
        << github.out;
    // The line end in front proves that the command starts a line, and "title" directly after
    // "notice" proves that it carries no file property.
    EXPECT_NE(github.out.find("\n::notice title=archive-size::language names block: "),
              std::string::npos)
        << github.out;
    EXPECT_EQ(github.out.find("translations.dat"), std::string::npos) << github.out;

    const std::string absolute = (dir.path() / "x y.po").string();
    // An absolute POSIX path begins with "/", so appending it gives the three slashes of a file
    // URI. Only blanks are encoded here, which relies on a temporary folder whose path needs no
    // other escapes.
    std::string uri = "file://";
    for (char c : absolute)
        uri += c == ' ' ? std::string("%20") : std::string(1, c);
    // Both arguments name the same file; only the form in which it was passed decides between a
    // relative reference and a file URI.
    for (const auto& [argument, expected] :
         {std::pair{std::string("x y.po"), std::string("x%20y.po")}, std::pair{absolute, uri}}) {
        test::RunResult sarif = test::runChecker(dir.path(), {"--format=sarif", argument});
        EXPECT_NE(sarif.out.find("{\"uri\": \"" + expected + "\"}"), std::string::npos)
            << argument << "\n"
            << sarif.out;
    }
}

// Every number option, on the command line and in a configuration file: a
// value out of range, not finite or not a number is a usage error with its
// message, never a limit of some other value.
TEST(CheckCommand, NumberOptionsTakeNumbersInRangeOnly) {
    // The one translation is 4 characters long and the file is fully translated. Hence
    // --max-length passes from 4 upwards, and no valid --min-complete can fail.
    const std::string po = "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=ASCII\\n\"\n\n"
                           "msgid \"a\"\nmsgstr \"bbbb\"\n";
    // The message names the option with its dashes even when the value came from a configuration
    // file, so one text serves both runs.
    const std::string maxLength =
        "checktranslations: option --max-length needs a whole number from 0 to 4294967295, not ";
    const std::string minComplete =
        "checktranslations: option --min-complete needs a number from 0 to 100, not ";
    struct Case {
        const char* option;
        const char* value;
        int status; // 2: refused
    };
    // The limit 0 is a real limit and not "unlimited": the 4 characters exceed it. 4294967295 is
    // the largest 32-bit value; one more must be refused instead of wrapping to 0, and 1e400 is
    // beyond the range of a double. --min-complete accepts fractions, --max-length does not.
    const Case cases[] = {
        {"max-length", "3", 1},          {"max-length", "4", 0},
        {"max-length", "0", 1},          {"max-length", "4294967295", 0},
        {"max-length", "4294967296", 2}, {"max-length", "18446744073709551615", 2},
        {"max-length", "1e30", 2},       {"max-length", "inf", 2},
        {"max-length", "nan", 2},        {"max-length", "-1", 2},
        {"max-length", "2.5", 2},        {"max-length", "", 2},
        {"min-complete", "100", 0},      {"min-complete", "99.5", 0},
        {"min-complete", "0", 0},        {"min-complete", "100.01", 2},
        {"min-complete", "-1", 2},       {"min-complete", "nan", 2},
        {"min-complete", "inf", 2},      {"min-complete", "1e400", 2},
        {"min-complete", "x", 2},
    };
    for (const Case& c : cases) {
        std::string option = c.option;
        std::string refusal =
            (option == "max-length" ? maxLength : minComplete) + "\"" + c.value + "\"\n";
        // The value is joined with "=", so an empty one is still there to be refused and "-1"
        // cannot be read as an option of its own.
        test::RunResult direct =
            runCheck({{"xx.po", po}}, {"--" + option + "=" + c.value, "--quiet", "xx.po"});
        EXPECT_EQ(direct.exitCode, c.status) << option << " " << c.value;
        // The same setting by the other way in, without dashes, as the only line of the file; the
        // status has to be equal.
        test::RunResult configured =
            runCheck({{"xx.po", po}, {"check.cfg", option + "=" + c.value + "\n"}},
                     {"--config", "check.cfg", "--quiet", "xx.po"});
        EXPECT_EQ(configured.exitCode, c.status) << option << " " << c.value << " in a file";
        if (c.status != 2)
            continue;
        EXPECT_EQ(direct.err.substr(0, refusal.size()), refusal) << c.value;
        // From a file, the refusal is followed by the place. The setting is quoted as it was
        // written, so the dashes that the first line has are absent in the second.
        const std::string both = refusal +
                                 "checktranslations: check.cfg:1: not a setting: " + c.option +
                                 "=" + c.value + "\n";
        EXPECT_EQ(configured.err.substr(0, both.size()), both) << c.value;
    }
}

// A configuration is a regular file of at most 1 MiB: a folder, a device
// or a larger file is refused with its message, and nothing hangs.
TEST(CheckCommand, ConfigurationIsABoundedRegularFile) {
    test::TempDir dir;
    std::filesystem::create_directory(dir / "folder.cfg");
    // One byte less than 1 MiB. With one line end full.cfg has exactly 1048576 bytes and is
    // accepted; with two, over.cfg is one byte too long. All of it is a single comment line, so
    // the content gives no reason for a refusal.
    const std::string comments(1024 * 1024 - 1, '#');
    test::writeFile(dir / "full.cfg", comments + "\n");
    test::writeFile(dir / "over.cfg", comments + "\n\n");
    struct Case {
        std::string path;
        std::string err; // empty: accepted
    };
    // A vector and not an array, because the case for the device is added only where it exists.
    std::vector<Case> cases{
        {"full.cfg", ""},
        {"folder.cfg", "the configuration file \"folder.cfg\" is no regular file"},
        {"over.cfg", "the configuration file \"over.cfg\" is larger than 1 MiB"},
    };
    // Reading this device never comes to an end, so a check that relied on the bytes read or on a
    // reported size would not do; the kind of file has to be looked at.
    if (std::filesystem::exists("/dev/zero"))
        cases.push_back({"/dev/zero", "the configuration file \"/dev/zero\" is no regular file"});
    for (const Case& c : cases) {
        test::RunResult result = test::runChecker(dir.path(), {"--config", c.path, "--list-codes"});
        if (c.err.empty()) {
            EXPECT_EQ(result.exitCode, 0) << c.path << result.err;
            continue;
        }
        EXPECT_EQ(result.exitCode, 2) << c.path;
        EXPECT_EQ(result.err.substr(0, result.err.find('\n') + 1),
                  "checktranslations: " + c.err + "\n");
    }
}

// The language code comes from the file name by the compiler's own rule: a
// backslash separates folders as "/" does; an empty code is an error.
TEST(CheckCommand, LanguageCodesAreTheCompilersAndAnEmptyOneIsAnError) {
    const std::string po = "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=ASCII\\n\"\n\n"
                           "msgid \"a\"\nmsgstr \"b\"\n";
    struct Case {
        const char* file;
        const char* code;
    };
    // The code runs from the last separator to the first dot: "de.utf8.po" gives "de", "b\c.po"
    // gives "c", and in "x\.po" nothing is left between the two. The ending is recognised in
    // capitals as well, while the case of the code is kept.
    const Case cases[] = {
        {"de.utf8.po", "de"}, {"b\\c.po", "c"}, {"x\\.po", ""}, {".po", ""}, {"pt_BR.PO", "pt_BR"},
    };
    for (const Case& c : cases) {
        // A new folder for each case, so the archive opened below can only be the one just
        // compiled.
        test::TempDir dir;
        test::writeFile(dir / c.file, po);
        test::RunResult compiled = test::runCompiler(dir.path(), {c.file});
        // The compiler accepts the empty code too; it is the checker that reports it as an error.
        // The ASSERT forms stop the test, since the following lines use the archive.
        ASSERT_EQ(compiled.exitCode, 0) << c.file;
        loader::LoadError error;
        auto archive = loader::TranslationArchive::open((dir / "translations.dat").string(), error);
        ASSERT_TRUE(archive) << error.message();
        ASSERT_EQ(archive->languageCount(), 1u);
        // A missing code turns into "?" and therefore differs from an empty one, which two of the
        // cases expect.
        EXPECT_EQ(archive->language(0).code.value_or("?"), c.code) << c.file;

        test::RunResult checked = test::runChecker(dir.path(), {"--json", c.file});
        EXPECT_NE(checked.out.find("\"language\": \"" + std::string(c.code) + "\""),
                  std::string::npos)
            << c.file;
        // For an empty code both the diagnostic and status 1 are required. For the others the
        // diagnostic must be absent and the status 0.
        bool empty = std::string_view(c.code).empty();
        EXPECT_EQ(checked.out.find("\"code\": \"empty-language-code\"") != std::string::npos, empty)
            << c.file;
        EXPECT_EQ(checked.exitCode, empty ? 1 : 0) << c.file;
    }
}

// Pins what counts as a header and under which single reason an entry is left out, for forms that
// a simple reader of PO files would take differently.
TEST(CheckCommand, HeadersAndLeftOutEntriesAreCountedAsMsgfmtCountsThem) {
    struct Case {
        const char* what;
        std::string po;
        // Compared as one piece of text, so it relies on the order of the keys: headers, kept,
        // then left_out with its reasons.
        std::string counts; // the start of the file's JSON counts
    };
    const std::string charset = "Content-Type: text/plain; charset=ASCII\\n";
    // An entry with an empty ID is a header however it is written: quoted lines without a keyword,
    // a context without msgid, or an empty entry before the real one, which gives 2. With an empty
    // plural ID the entry has a msgid and is thus counted as left out. An entry both fuzzy and
    // untranslated counts once, as untranslated, so the reasons can be added up.
    const Case cases[] = {
        {"quoted lines before the first keyword",
         "\"" + charset + "\"\nmsgid \"a\"\nmsgstr \"b\"\n", "\"headers\": 1, \"kept\": 1"},
        {"msgctxt and msgstr without msgid",
         "msgctxt \"x\"\nmsgstr \"" + charset + "\"\n\nmsgid \"a\"\nmsgstr \"b\"\n",
         "\"headers\": 1, \"kept\": 1"},
        {"an empty header entry before the real one",
         "msgid \"\"\nmsgstr \"\"\n\nmsgid \"\"\nmsgstr \"" + charset +
             "\"\n\nmsgid \"a\"\nmsgstr \"b\"\n",
         "\"headers\": 2, \"kept\": 1"},
        {"a plural entry with an empty plural ID is left out, not a header",
         "msgid \"\"\nmsgstr \"" + charset +
             "\"\n\nmsgid \"a\"\nmsgid_plural \"\"\nmsgstr[0] "
             "\"x\"\nmsgstr[1] \"y\"\n",
         "\"headers\": 1, \"kept\": 0, \"left_out\": {\"fuzzy\": 0, \"untranslated\": 0, "
         "\"empty\": 0, \"duplicates\": 0, \"redundant\": 0, \"overlong\": 0, "
         "\"missing_msgstr\": 0, \"empty_plural_id\": 1}"},
        {"fuzzy and untranslated is untranslated",
         "msgid \"\"\nmsgstr \"" + charset + "\"\n\n#, fuzzy\nmsgid \"a\"\nmsgstr \"\"\n",
         "\"headers\": 1, \"kept\": 0, \"left_out\": {\"fuzzy\": 0, \"untranslated\": 1"},
    };
    for (const Case& c : cases) {
        test::RunResult result = runCheck({{"xx.po", c.po}}, {"--json", "xx.po"});
        EXPECT_NE(result.out.find(c.counts), std::string::npos) << c.what << "\n" << result.out;
    }
}

} // namespace
} // namespace mkt

namespace mkt {
namespace {

// In gettext's layout the folder gives the language, as the build compiles
// the files: two domains' worth of app.po are two languages, not one twice.
TEST(CheckCommand, GettextLayoutGivesTheFoldersLanguage) {
    test::TempDir dir;
    // The two letters after \xd6 are written as \x66 because a hex escape takes in all hex digits
    // that follow, and "f" is one; "n" is not, so plain text can go on there.
    const std::string po =
        "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=ISO-8859-1\\n\"\n\n"
        "msgid \"Open\"\nmsgstr \"\xd6\x66\x66nen\"\n";
    std::vector<std::string> args = {"--json"};
    for (const char* code : {"de", "fr"}) {
        std::filesystem::path folder = dir / "locale" / code / "LC_MESSAGES";
        std::filesystem::create_directories(folder);
        test::writeFile(folder / "app.po", po);
        // The path is passed relative to the folder of the run, as a build would, and must hold
        // the folders from which the language is taken.
        args.push_back("locale/" + std::string(code) + "/LC_MESSAGES/app.po");
    }
    test::RunResult run = test::runChecker(dir.path(), args);
    EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_NE(run.out.find("\"language\": \"de\""), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("\"language\": \"fr\""), std::string::npos) << run.out;
    // Finding both languages is not enough; this also excludes that the file name is reported as a
    // language anywhere.
    EXPECT_EQ(run.out.find("\"language\": \"app\""), std::string::npos) << run.out;
}

// --charset and its companions: each UTF-8 file judged as convtranslations
// would convert it, nothing written beside the files, 8-bit files as they
// are, and the line numbers of the file.
TEST(CheckCommand, CharsetJudgesUtf8FilesAsConvertedInMemory) {
    const std::string header =
        "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=UTF-8\\n\"\n\n";
    // 200 different characters outside ASCII, each encoded by hand as three bytes: U+4E00 becomes
    // E4 B8 80. A single-byte map has only 128 places beyond ASCII, so no map, not even one made
    // for the file, can hold them.
    std::string ideographs;
    for (std::uint32_t c = 0x4E00; c < 0x4E00 + 200; ++c) {
        ideographs += static_cast<char>(0xE0 | (c >> 12));
        ideographs += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        ideographs += static_cast<char>(0x80 | (c & 0x3F));
    }
    // All five files are written for each case, whichever of them the arguments name, so their
    // number is the expected content of the folder afterwards. The literals are split after \x96
    // because the "f" that follows would be read as part of the hex escape.
    const std::vector<FileText> files = {
        {"de.po", header + "msgid \"Open\"\nmsgstr \"\xc3\x96"
                           "ffnen\"\n"},
        {"q.po", header + "msgid \"Open\"\nmsgstr \"\xc3\x96"
                          "ffnen\"\n\nmsgid \"Quote\"\n"
                          "msgstr \"\xe2\x80\x9eZitat\xe2\x80\x9c \xe2\x98\x83\"\n"},
        {"zh.po", header + "msgid \"Open\"\nmsgstr \"" + ideographs + "\"\n"},
        {"fr.po", "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=ISO-8859-1\\n\"\n\n"
                  "msgid \"Open\"\nmsgstr \"Ouvr\xe9\"\n"},
        {"auto.cfg", "charset auto\nsubstitute\n"},
    };
    // The line number put in front of this is 2, where the header names the charset.
    const std::string unmapped = ": error: charset \"UTF-8\" has no codepage map: give a codepage "
                                 "file named UTF-8.cp (any case), or mktranslations fails "
                                 "[charset-unmapped]\n";
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string out; // with --quiet
    };
    const std::vector<Case> cases = {
        {{"de.po", "fr.po"}, 1, "de.po:2" + unmapped},
        {{"--charset", "auto", "de.po", "fr.po"}, 0, ""},
        {{"--charset=iso-8859-1", "q.po"},
         1,
         "q.po:8:9: error: convtranslations --to iso-8859-1: U+201E DOUBLE LOW-9 QUOTATION MARK "
         "has no byte in iso-8859-1 [conversion-failed]\n"
         "q.po:8:17: error: convtranslations --to iso-8859-1: U+201C LEFT DOUBLE QUOTATION MARK "
         "has no byte in iso-8859-1 [conversion-failed]\n"
         "q.po:8:21: error: convtranslations --to iso-8859-1: U+2603 SNOWMAN has no byte in "
         "iso-8859-1 [conversion-failed]\n"},
        {{"--charset", "iso-8859-1", "--substitute", "q.po"},
         1,
         "q.po:8:21: error: convtranslations --to iso-8859-1: U+2603 SNOWMAN has no byte in "
         "iso-8859-1 [conversion-failed]\n"},
        // The snowman is in no map: the file gets a map of its own.
        {{"--config", "auto.cfg", "q.po", "de.po"}, 0, ""},
        {{"--charset", "auto", "--fallback", "skip", "zh.po", "de.po"},
         0,
         "zh.po: warning: the language \"zh\" is left out, no output written: 200 characters "
         "that no map holds, such as U+4E00 CJK UNIFIED IDEOGRAPH-4E00, U+4E01 CJK UNIFIED "
         "IDEOGRAPH-4E01, U+4E02 CJK UNIFIED IDEOGRAPH-4E02 [conversion-skipped]\n"},
        {{"--charset", "auto", "--fallback", "utf-8", "zh.po", "de.po"}, 0, ""},
        {{"--charset", "auto", "missing.po"},
         1,
         "missing.po: error: cannot open the file: mktranslations skips it without a word, and "
         "the archive has no language from it [unreadable]\n"},
        {{"--charset", "custom", "zh.po"},
         1,
         "zh.po: error: convtranslations --to custom: the kept translations use 200 characters "
         "beyond ASCII; a custom map holds at most 128 [conversion-failed]\n"},
        {{"--substitute", "de.po"}, 2, ""},
        {{"--charset", "iso-8859-1", "--fallback", "skip", "de.po"}, 2, ""},
        {{"--charset", "auto", "--fallback", "none", "de.po"}, 2, ""},
        {{"--charset=", "de.po"}, 2, ""},
    };
    for (const Case& c : cases) {
        test::TempDir dir;
        for (const auto& [name, text] : files)
            test::writeFile(dir / name, text);
        // With --quiet the expected text is limited to errors and warnings, so the cases need not
        // carry summaries.
        std::vector<std::string> args = {"--quiet"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        test::RunResult run = test::runChecker(dir.path(), args);
        std::string joined;
        for (const std::string& arg : c.args)
            joined += arg + " ";
        EXPECT_EQ(run.exitCode, c.status) << joined << run.out << run.err;
        EXPECT_EQ(run.out, c.out) << joined;
        // Problems in the files are reported on standard output; standard error stays empty unless
        // the command line itself is refused.
        EXPECT_EQ(run.err.empty(), c.status != 2) << joined << run.err;
        // Nothing is written beside the files.
        std::size_t count = 0;
        for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.path()))
            ++count;
        EXPECT_EQ(count, files.size()) << joined;
    }
}

// A file kept in UTF-8 takes the map utf-8 of the conversion, and the
// multibyte note says so.
TEST(CheckCommand, CharsetFallbackUtf8KeepsTheMultibyteNote) {
    std::string header = "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=UTF-8\\n\"\n\n";
    std::string text = header + "msgid \"Snow\"\nmsgstr \"";
    // Again 200 characters, more than the 128 places of a map of its own, so the automatic choice
    // has to use the fallback.
    for (std::uint32_t c = 0x4E00; c < 0x4E00 + 200; ++c) {
        text += static_cast<char>(0xE0 | (c >> 12));
        text += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (c & 0x3F));
    }
    text += "\"\n";
    test::RunResult run = test::runCheck(
        {{"zh.po", text}}, {"--charset", "auto", "--fallback", "utf-8", "--json", "zh.po"});
    EXPECT_EQ(run.exitCode, 0) << run.out;
    // The quotes around the map name carry a backslash in the JSON text. The wording "from the
    // conversion" matters, since no codepage file was given.
    EXPECT_NE(run.out.find("UTF-8 is a multibyte charset; the map \\\"utf-8\\\" from the "
                           "conversion serves it byte by byte"),
              std::string::npos)
        << run.out;
    // The conversion brings its own map, so the error that the same header causes without
    // --charset must not appear.
    EXPECT_EQ(run.out.find("charset-unmapped"), std::string::npos) << run.out;
}

// The multibyte-charset note, the same for every UTF-8 file, is said once
// with the count of files; --verbose and --list say it for each, and a lone
// file's note reads as it always did.
TEST(CheckCommand, MultibyteNoteIsSaidOncePerRun) {
    // A codepage file of 256 lines, where line n holds the number n counted from 0, so each byte
    // maps to itself.
    std::string map;
    for (int b = 0; b < 256; ++b)
        map += std::to_string(b) + "\n";
    // The header has a language field, which keeps the no-language note out of the count checked
    // at the end.
    const std::string po = "msgid \"\"\nmsgstr \"Language: x\\nContent-Type: text/plain; "
                           "charset=UTF-8\\n\"\n\nmsgid \"Open\"\nmsgstr \"\xc3\x96"
                           "ffnen\"\n";
    const std::vector<FileText> files = {{"de.po", po}, {"fr.po", po}, {"utf-8.cp", map}};
    // Starts after the file name and stops before the code in brackets, because the remark about
    // files alike is inserted between the two.
    const std::string note =
        ":2: note: UTF-8 is a multibyte charset; the map \"utf-8\" from utf-8.cp serves it byte "
        "by byte, so the application defines what its words mean; to hold 8-bit text instead, "
        "convert the translations to an 8-bit charset with \"convtranslations --to auto "
        "--substitute IN.po -o OUT.po\" (mktranslations_add_archive() does it with CHARSET AUTO)";
    struct Case {
        std::vector<std::string> args;
        std::string notes; // the multibyte-charset lines
    };
    // The joined note stands at the first file and gives the number of files, 2. Asked for by
    // --verbose or by its code, it comes once for each file without the remark. With one file
    // there is nothing to join, and --brief shows no note at all.
    const std::vector<Case> cases = {
        {{"de.po", "fr.po", "utf-8.cp"},
         "de.po" + note + " (2 files alike: --verbose lists each) [multibyte-charset]\n"},
        {{"--verbose", "de.po", "fr.po", "utf-8.cp"},
         "de.po" + note + " [multibyte-charset]\nfr.po" + note + " [multibyte-charset]\n"},
        {{"--list", "multibyte-charset", "de.po", "fr.po", "utf-8.cp"},
         "de.po" + note + " [multibyte-charset]\nfr.po" + note + " [multibyte-charset]\n"},
        {{"de.po", "utf-8.cp"}, "de.po" + note + " [multibyte-charset]\n"},
        {{"--brief", "de.po", "fr.po", "utf-8.cp"}, ""},
    };
    for (const Case& c : cases) {
        test::RunResult run = runCheck(files, c.args);
        EXPECT_EQ(run.exitCode, 0) << run.out;
        // Picks out the lines with this code, since the report also holds summaries, the total
        // and, with --verbose, the size notes.
        std::istringstream lines(run.out);
        std::string notes;
        for (std::string line; std::getline(lines, line);)
            if (line.find("[multibyte-charset]") != std::string::npos)
                notes += line + "\n";
        EXPECT_EQ(notes, c.notes) << c.args.front();
    }
    // The notes left unsaid (the second multibyte note, five sizes) count in
    // the total.
    EXPECT_NE(runCheck(files, {"de.po", "fr.po", "utf-8.cp"}).out.find("(6 not listed"),
              std::string::npos);
}

} // namespace
} // namespace mkt
