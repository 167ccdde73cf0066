// checktranslations as a program: the report on the bundled examples, the
// options, the exit status and the JSON document.
#include "check/CheckRun.h"
#include "check/Diagnostic.h"
#include "tests/check/CheckTestSupport.h"

#include <gtest/gtest.h>

#include <sstream>

#include <string>
#include <vector>

namespace mkt {
namespace {

using test::FileText;
using test::runCheck;

test::RunResult runOnExamples(const std::vector<std::string>& options) {
    std::vector<std::string> args = options;
    for (const char* name : {"de.po", "fr.po", "pl.po", "iso-8859-2.cp"})
        args.push_back(name);
    return test::runChecker(std::string(MKT_SOURCE_DIR) + "/examples", args);
}

TEST(CheckCommand, ReportsOnTheExamplesWhatTheArchiveLeavesOut) {
    test::RunResult result = runOnExamples({});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(
        result.out,
        "de.po:34: note: plural entry: only its last form (msgstr[1]) is kept, under the plural "
        "ID \"You carry %d items.\"; a program must look up that ID, and the singular ID \"You "
        "carry %d item.\" is not in the archive [plural-collapsed]\n"
        "de.po:49: warning: fuzzy entry left out: \"The lantern flickers.\" (flag at line 48) "
        "[fuzzy]\n"
        "de.po:53: note: untranslated entry left out: \"Nothing happens.\" [untranslated]\n"
        "de.po: note: block of language \"de\": 187 bytes of at most 65535 (0.2 %) "
        "[archive-size]\n"
        "de.po: 6 kept; left out: 1 fuzzy, 1 untranslated; 1 plural collapsed\n"
        "fr.po:25: note: plural entry: only its last form (msgstr[1]) is kept, under the plural "
        "ID \"You carry %d items.\"; a program must look up that ID, and the singular ID \"You "
        "carry %d item.\" is not in the archive [plural-collapsed]\n"
        "fr.po: note: block of language \"fr\": 155 bytes of at most 65535 (0.2 %) "
        "[archive-size]\n"
        "fr.po: 6 kept; nothing left out; 1 plural collapsed\n"
        "pl.po:22: note: context entry \"Open\" (context \"menu\") left out: its translation "
        "equals that of the entry without context at line 18, which a loader falls back to "
        "[redundant-context]\n"
        "pl.po:30: note: plural entry: only its last form (msgstr[2]) is kept, under the plural "
        "ID \"You carry %d items.\"; a program must look up that ID, and the singular ID \"You "
        "carry %d item.\" is not in the archive [plural-collapsed]\n"
        "pl.po: note: block of language \"pl\": 137 bytes of at most 65535 (0.2 %) "
        "[archive-size]\n"
        "pl.po: 6 kept; left out: 1 redundant; 1 plural collapsed\n"
        "translations.dat: note: language names block: 45 bytes of at most 65535 (0.0 %) "
        "[archive-size]\n"
        "translations.dat: note: codepage names block: 13 bytes of at most 65535 (0.0 %) "
        "[archive-size]\n"
        "translations.dat: note: message ID block: 123 bytes of at most 65535 (0.1 %) "
        "[archive-size]\n"
        "total: 3 PO files, 18 kept, 3 left out; 1 codepage file; archive 1713 bytes; 0 errors, "
        "1 warning, 11 notes\n");
}

TEST(CheckCommand, QuietKeepsErrorsAndWarningsOnly) {
    test::RunResult result = runOnExamples({"--quiet"});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.out, "de.po:49: warning: fuzzy entry left out: \"The lantern flickers.\" "
                          "(flag at line 48) [fuzzy]\n");
}

TEST(CheckCommand, WerrorMakesWarningsFail) {
    EXPECT_EQ(runOnExamples({"--werror"}).exitCode, 1);
    EXPECT_EQ(runOnExamples({"--werror", "--quiet"}).out, runOnExamples({"--quiet"}).out);
}

TEST(CheckCommand, ErrorsGiveStatusOne) {
    test::RunResult result = runCheck({{"xx.po", "msgid \"a\"\nmsgstr \"b\"\n"}}, {"xx.po"});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.out.find("[no-header]"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("no archive: mktranslations would fail"), std::string::npos);
}

TEST(CheckCommand, OptionsOnlyBeforeTheEndOfOptionsAndOnlyWithADash) {
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string outStart; // what standard output begins with
        std::string err;
    };
    const std::string version = "checktranslations (mktranslations) " MKT_VERSION_STRING "\n";
    const Case cases[] = {
        {{"--version"}, 0, version, ""},
        {{"x.po", "--version"}, 0, version, ""},
        {{"--help"}, 0, "Usage: checktranslations [OPTIONS] [--] ARG...\n", ""},
        {{"--", "--version"},
         0,
         "--version: note: ends in neither \"po\" nor \"cp\": mktranslations ignores it "
         "[ignored-argument]\n",
         ""},
        {{"--", "-x.po"},
         0,
         "-x.po: warning: cannot open the file: mktranslations skips it without a word, and the "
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
        if (c.status == 2) {
            EXPECT_NE(result.err.find("Usage: checktranslations"), std::string::npos) << what;
        }
    }
}

TEST(CheckCommand, JsonHoldsEveryDiagnosticAndTheCounts) {
    const std::string po = "msgid \"\"\n"
                           "msgstr \"\"\n"
                           "\"Content-Type: text/plain; charset=ASCII\\n\"\n"
                           "\n"
                           "#, fuzzy\n"
                           "msgid \"a\\tb\"\n"
                           "msgstr \"\xE4\\r\"\n";
    test::RunResult result = runCheck({{"xx.po", po}}, {"--json", "xx.po", "x.txt"});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(
        result.out,
        "{\n"
        "  \"diagnostics\": [\n"
        "    {\"file\": \"xx.po\", \"line\": 1, \"column\": null, \"kind\": \"note\", \"code\": "
        "\"no-language\", \"message\": \"the header has no \\\"Language:\\\" field: the display "
        "name is the code \\\"xx\\\"\"},\n"
        "    {\"file\": \"xx.po\", \"line\": 6, \"column\": null, \"kind\": \"warning\", "
        "\"code\": \"fuzzy\", \"message\": \"fuzzy entry left out: \\\"a\\\\tb\\\" (flag at line "
        "5)\"},\n"
        "    {\"file\": \"xx.po\", \"line\": 7, \"column\": 10, \"kind\": \"warning\", \"code\": "
        "\"unsupported-escape\", \"message\": \"unsupported escape \\\"\\\\r\\\": both characters "
        "are dropped\"},\n"
        "    {\"file\": \"xx.po\", \"line\": null, \"column\": null, \"kind\": \"note\", \"code\": "
        "\"archive-size\", \"message\": \"block of language \\\"xx\\\": 10 bytes of at most 65535 "
        "(0.0 %)\"},\n"
        "    {\"file\": \"x.txt\", \"line\": null, \"column\": null, \"kind\": \"note\", \"code\": "
        "\"ignored-argument\", \"message\": \"ends in neither \\\"po\\\" nor \\\"cp\\\": "
        "mktranslations ignores it\"},\n"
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
        "0}, \"plurals_collapsed\": 0, \"block_size\": 10},\n"
        "    {\"file\": \"x.txt\", \"type\": \"ignored\"}\n"
        "  ],\n"
        "  \"archive\": {\"accepted\": true, \"size\": 47, \"limit\": 65535, "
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
    test::RunResult result = runCheck({{"xx.po", po}}, {"--json", "--quiet", "xx.po"});
    EXPECT_NE(result.out.find("\"files\""), std::string::npos);
    // Notes are left out with --quiet; the untranslated entry is one.
    EXPECT_EQ(result.out.find("caf"), std::string::npos);
    test::RunResult all = runCheck({{"xx.po", po}}, {"--json", "xx.po"});
    EXPECT_NE(
        all.out.find("\"message\": \"untranslated entry left out: \\\"caf\xC3\xA9 \\u00e4\\\"\""),
        std::string::npos)
        << all.out;
}

TEST(CheckCommand, OutputThatCannotBeWrittenIsNoSuccess) {
    for (const char* option : {"--version", "--help", "--json", "--quiet"}) {
        std::ostream broken(nullptr); // every write fails
        std::ostringstream err;
        const char* argv[] = {"checktranslations", option, "notes.txt"};
        EXPECT_EQ(check::runCheck(3, argv, broken, err), 1) << option;
        EXPECT_EQ(err.str(), "checktranslations: could not write to standard output\n") << option;
    }
}

TEST(CheckCommand, ManualAndDocsListEveryCode) {
    const std::string manual =
        test::readFile(std::string(MKT_SOURCE_DIR) + "/man/checktranslations.1");
    const std::string docs =
        test::readFile(std::string(MKT_SOURCE_DIR) + "/docs/checktranslations.md");
    for (const check::DiagnosticKind& kind : check::diagnosticKinds()) {
        std::string code(kind.code);
        std::string roff;
        for (char c : code)
            roff += c == '-' ? std::string("\\-") : std::string(1, c);
        EXPECT_NE(manual.find(".BR " + roff + " \" ("), std::string::npos) << code;
        EXPECT_NE(
            docs.find("| `" + code + "` | " + std::string(check::severityName(kind.severity))),
            std::string::npos)
            << code;
    }
}

} // namespace
} // namespace mkt
