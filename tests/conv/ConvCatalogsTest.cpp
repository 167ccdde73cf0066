// convtranslations on what real catalogs hold beyond 8-bit text: bidi
// controls, fuzzy headers and languages that no map holds.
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
    std::size_t column = 9;
    for (const auto& [c, name] : controls) {
        text::appendUtf8(text, c);
        char hex[8];
        std::snprintf(hex, sizeof hex, "%04X", static_cast<unsigned>(c));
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
    EXPECT_EQ(run.err, notes + "in.po: note: converted to iso-8859-1 into fr.po [converted]\n");
}

// A fuzzy header is read as msgfmt reads it, and written without the flag:
// the one line that changes, keeping its other flags.
TEST(ConvCatalogs, FuzzyHeaderIsReadAndWrittenWithoutTheFlag) {
    const std::pair<const char*, const char*> flags[] = {
        {"#, fuzzy", "#,"},
        {"#, fuzzy, c-format", "#, c-format"},
        {"#, c-format, fuzzy", "#, c-format"},
    };
    for (const auto& [before, after] : flags) {
        SCOPED_TRACE(before);
        TempDir dir;
        std::string rest =
            "msgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; charset=UTF-8\\n\"\n"
            "\"Plural-Forms: nplurals=2; plural=(n != 1);\\n\"\n\n"
            "#, fuzzy\nmsgid \"b\"\nmsgstr \"\xc3\xa9\"\n\n"
            "msgid \"a\"\nmsgstr \"\xc3\xa0\"\n";
        writeFile(dir / "in.po", "# A comment\n" + std::string(before) + "\n" + rest);
        test::RunResult run = test::runConv(dir.path(), {"--to", "auto", "in.po", "-o", "fr.po"});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        std::string expected = "# A comment\n" + std::string(after) + "\n" + rest;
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

} // namespace
} // namespace mkt
