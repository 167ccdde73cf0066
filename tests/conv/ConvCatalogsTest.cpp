// convtranslations on what real catalogs hold beyond 8-bit text: bidi
// controls, fuzzy headers and languages that no map holds.
#include "loader/mkt_loader.h"
#include "tests/conv/ConvRun.h"
#include "tests/support/TestSupport.h"
#include "text/Utf8.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace mkt {
namespace {

using test::readFile;
using test::TempDir;
using test::writeFile;

std::string header(const std::string& charset) {
    return "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=" + charset + "\\n\"\n\n";
}

// Every embedding, override, isolate and their pops: with --substitute
// they leave the text, each counted in a note.
TEST(ConvCatalogs, SubstituteDropsBidiControls) {
    const std::pair<std::uint32_t, const char*> controls[] = {
        {0x202A, "LEFT-TO-RIGHT EMBEDDING"},    {0x202B, "RIGHT-TO-LEFT EMBEDDING"},
        {0x202C, "POP DIRECTIONAL FORMATTING"}, {0x202D, "LEFT-TO-RIGHT OVERRIDE"},
        {0x202E, "RIGHT-TO-LEFT OVERRIDE"},     {0x2066, "LEFT-TO-RIGHT ISOLATE"},
        {0x2067, "RIGHT-TO-LEFT ISOLATE"},      {0x2068, "FIRST STRONG ISOLATE"},
        {0x2069, "POP DIRECTIONAL ISOLATE"}};
    std::string text, notes;
    // Columns count bytes from 1. The keyword, a space and the opening quote take 8, so the first
    // control stands at 9. Each control is three bytes in UTF-8, so the others follow at 12, 15
    // and so on up to 33.
    std::size_t column = 9;
    for (const auto& [c, name] : controls) {
        text::appendUtf8(text, c);
        char hex[8];
        std::snprintf(hex, sizeof hex, "%04X", static_cast<unsigned>(c));
        // Each control occurs before and after the word, hence "2 times", but the note gives the
        // place of the first only.
        notes += "in.po:5:" + std::to_string(column) + ": note: U+" + hex + " " + name +
                 " written as \"\" (2 times) [substituted]\n";
        column += 3;
    }
    TempDir dir;
    writeFile(dir / "in.po",
              header("UTF-8") + "msgid \"a\"\nmsgstr \"" + text + "Fen\xc3\xaatre" + text + "\"\n");
    test::RunResult run =
        test::runConv(dir.path(), {"--to", "iso-8859-1", "--substitute", "in.po", "-o", "fr.po"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(readFile(dir / "fr.po"),
              header("iso-8859-1") + "msgid \"a\"\nmsgstr \"Fen\xeatre\"\n");
    // The whole of stderr is compared, so the notes must also come in the order of the text, ahead
    // of the closing line.
    EXPECT_EQ(run.err, notes + "in.po: note: converted to iso-8859-1 into fr.po [converted]\n");
}

// A fuzzy header is read as msgfmt reads it, and written without the flag:
// the one line that changes, keeping its other flags.
TEST(ConvCatalogs, FuzzyHeaderIsReadAndWrittenWithoutTheFlag) {
    const std::pair<const char*, const char*> flags[] = {
        {"#, fuzzy", "#,"},
        {"#, fuzzy, c-format", "#, c-format"},
        {"#, c-format, fuzzy", "#, c-format"},
        {"#,fuzzy,fuzzy", "#,"},
        // Bytes after the flag stay, however odd.
        {"#, fuzzy\x01# more", "#,\x01# more"},
    };
    for (const auto& [before, after] : flags) {
        SCOPED_TRACE(before);
        TempDir dir;
        // The second entry is fuzzy as well and must keep its flag: only the header loses it. Its
        // letter is still converted, like that of the kept entry.
        std::string rest =
            "msgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; charset=UTF-8\\n\"\n"
            "\"Plural-Forms: nplurals=2; plural=(n != 1);\\n\"\n\n"
            "#, fuzzy\nmsgid \"b\"\nmsgstr \"\xc3\xa9\"\n\n"
            "msgid \"a\"\nmsgstr \"\xc3\xa0\"\n";
        writeFile(dir / "in.po", "# A comment\n" + std::string(before) + "\n" + rest);
        test::RunResult run = test::runConv(dir.path(), {"--to", "auto", "in.po", "-o", "fr.po"});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        std::string expected = "# A comment\n" + std::string(after) + "\n" + rest;
        // Each call replaces the first match, which is enough because the charset and both letters
        // occur once. The letters shrink from two bytes to one: C3 A9 becomes E9 and C3 A0 becomes
        // E0.
        expected.replace(expected.find("UTF-8"), 5, "iso-8859-1");
        expected.replace(expected.find("\xc3\xa9"), 2, "\xe9");
        expected.replace(expected.find("\xc3\xa0"), 2, "\xe0");
        EXPECT_EQ(readFile(dir / "fr.po"), expected);
        EXPECT_EQ(run.err, "in.po:2: note: the header entry was fuzzy, which mktranslations would "
                           "leave out; the output's header is not [fuzzy-header]\n"
                           "in.po: note: --to auto chose iso-8859-1 [auto-chosen]\n"
                           "in.po: note: converted to iso-8859-1 into fr.po [converted]\n");
    }
}

// Text that no map holds, and too many characters for a map of its own
// (130 CJK ideographs): --fallback decides.
TEST(ConvCatalogs, FallbackKeepsUtf8SkipsOrRefuses) {
    // A map that keeps ASCII has the 128 bytes from 0x80 to 0xFF left, two fewer than these
    // characters need. In UTF-8 they take three bytes each, 390 in all.
    std::string ideographs;
    for (std::uint32_t c = 0x4E00; c < 0x4E00 + 130; ++c)
        text::appendUtf8(ideographs, c);
    const std::string input = header("UTF-8") + "msgid \"a\"\nmsgstr \"" + ideographs + "\"\n";
    // Status 0 covers both skipping and keeping, 1 is a refusal and 2 a value that the option does
    // not accept. The case without arguments must end as "error" does, which makes that the
    // default.
    struct Case {
        std::vector<std::string> args;
        int status;
        std::vector<std::string> files; // in the folder afterwards
        std::string err;                // empty: not compared
    } cases[] = {
        {{"--fallback", "skip"},
         0,
         {"zh.po"},
         "zh.po: warning: the language \"zh_TW\" is left out, no output written: 130 characters "
         "that no map holds, such as U+4E00 CJK UNIFIED IDEOGRAPH-4E00, U+4E01 CJK UNIFIED "
         "IDEOGRAPH-4E01, U+4E02 CJK UNIFIED IDEOGRAPH-4E02 [skipped]\n"},
        {{"--fallback", "utf-8"},
         0,
         {"utf-8.cp", "zh.po", "zh_TW.po"},
         "zh.po: note: kept in UTF-8 into zh_TW.po, with the map utf-8 in utf-8.cp [utf-8-kept]\n"},
        {{"--fallback", "error"}, 1, {"zh.po"}, ""},
        {{}, 1, {"zh.po"}, ""},
        {{"--fallback", "UTF8"}, 2, {"zh.po"}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.empty() ? "default" : c.args[1]);
        TempDir dir;
        writeFile(dir / "zh.po", input);
        std::vector<std::string> args = {"--to", "auto", "--substitute"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        // The input's header names no language and its file is zh.po, so the zh_TW in the expected
        // messages can only come from the output's name.
        args.insert(args.end(), {"zh.po", "-o", "zh_TW.po"});
        test::RunResult run = test::runConv(dir.path(), args);
        EXPECT_EQ(run.exitCode, c.status) << run.err;
        EXPECT_EQ(test::entriesOf(dir.path()), c.files);
        if (!c.err.empty()) {
            EXPECT_EQ(run.err, c.err);
        }
        if (c.status == 1) {
            EXPECT_NE(run.err.find("[no-map-fits]"), std::string::npos) << run.err;
        }
        // Only the utf-8 case lists three files; the others leave no catalog to compile.
        if (c.files.size() < 3)
            continue;
        // Kept byte for byte, and the loader gives the text back in UTF-8.
        EXPECT_EQ(readFile(dir / "zh_TW.po"), input);
        // The map written beside the catalog goes to the compiler with it, so this also checks
        // that the two outputs work together.
        test::RunResult compile = test::runCompiler(dir.path(), {"zh_TW.po", "utf-8.cp"});
        ASSERT_EQ(compile.exitCode, 0) << compile.err;
        mkt_archive* archive = mkt_open((dir / "translations.dat").c_str());
        ASSERT_TRUE(archive && mkt_is_loaded(archive));
        char buffer[1024];
        // The returned length, not a terminator, delimits the text compared below; 390 bytes fit
        // the buffer with room to spare.
        std::size_t length =
            mkt_lookup_code_utf8(archive, "zh_TW", "a", nullptr, buffer, sizeof buffer);
        EXPECT_EQ(std::string(buffer, length), ideographs);
        mkt_close(archive);
    }
}

} // namespace
} // namespace mkt
