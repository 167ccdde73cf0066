// The examples of docs/loader.md, in C++ and in C: quoted whole in the page,
// and giving the same output on the bundled examples.
#include "tests/loader/PluralConvention.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

namespace mkt::test {
namespace {

// Searches the page for opening fence, complete source file and closing fence as one string. A
// single changed blank on either side fails the test, so the page and the example have to be
// edited together.
TEST(LookupExample, IsQuotedWhole) {
    const std::filesystem::path source(MKT_SOURCE_DIR);
    const std::string doc = readFile(source / "docs" / "loader.md");
    struct Example {
        const char* file;
        const char* fence;
    };
    for (const Example& example :
         {Example{"lookup_example.cpp", "```cpp\n"}, Example{"lookup_example.c", "```c\n"}}) {
        std::string code = readFile(source / "loader" / "example" / example.file);
        // With an empty file the search would shrink to a fence followed by a fence and say
        // nothing about the code, so the test stops here.
        ASSERT_FALSE(code.empty()) << example.file;
        EXPECT_NE(doc.find(example.fence + code + "```"), std::string::npos)
            << "docs/loader.md no longer shows loader/example/" << example.file << " as it is";
    }
}

TEST(LookupExample, LooksUpAndMapsToCodePoints) {
    const std::filesystem::path examples = std::filesystem::path(MKT_SOURCE_DIR) / "examples";
    if (!std::filesystem::exists(examples / "pl.po"))
        GTEST_SKIP() << "no examples folder";
    TempDir dir;
    // The compiler runs in the temporary folder and leaves translations.dat there, while its
    // inputs are named by paths built from the source folder.
    RunResult compile = runCompiler(
        dir.path(), {(examples / "pl.po").string(), (examples / "iso-8859-2.cp").string()});
    ASSERT_EQ(compile.exitCode, 0) << compile.err;
    std::string archive = (dir / "translations.dat").string();
    struct Case {
        std::vector<std::string> args;
        std::string out;
    };
    // The first output line holds the bytes as stored, the second the code point of each byte
    // through the charset's map. Byte 0xEA becomes U+0119 under ISO-8859-2, while 0xF3 stays
    // U+00F3. "Quit" has no translation, so the message ID itself is printed and mapped.
    const Case cases[] = {
        {{"pl", "Nothing happens."},
         "Nic si\xEA nie dzieje.\nU+004E U+0069 U+0063 U+0020 U+0073 U+0069 U+0119 U+0020 "
         "U+006E U+0069 U+0065 U+0020 U+0064 U+007A U+0069 U+0065 U+006A U+0065 U+002E \n"},
        {{"pl", "Open", "door"}, "Otwarte\nU+004F U+0074 U+0077 U+0061 U+0072 U+0074 U+0065 \n"},
        // No entry of its own for "menu": the entry without context.
        {{"pl", "Open", "menu"}, "Otw\xF3rz\nU+004F U+0074 U+0077 U+00F3 U+0072 U+007A \n"},
        {{"pl", "Quit"}, "Quit\nU+0051 U+0075 U+0069 U+0074 \n"},
    };
    for (const char* program : {MKT_LOOKUP_EXAMPLE, MKT_LOOKUP_EXAMPLE_C}) {
        for (const Case& c : cases) {
            // The arguments after the program's own name are archive, language, message ID and,
            // optionally, context. Both programs, C++ and C, must give the same bytes for each
            // case.
            std::vector<std::string> argv{program, archive};
            argv.insert(argv.end(), c.args.begin(), c.args.end());
            RunResult run = runProgram(program, argv);
            EXPECT_EQ(run.exitCode, 0) << program << ": " << run.err;
            EXPECT_EQ(run.out, c.out) << program << ": " << c.args[1];
        }
        // An unknown language is an error with exit code 1, unlike an untranslated message, which
        // still succeeds.
        std::vector<std::string> argv{program, archive, "xx", "Open"};
        RunResult run = runProgram(program, argv);
        EXPECT_EQ(run.exitCode, 1) << program;
        EXPECT_EQ(run.err, archive + ": no language \"xx\"\n") << program;
    }
}

TEST(PluralExample, IsQuotedWholeAndPrintsEachForm) {
    const std::filesystem::path source(MKT_SOURCE_DIR);
    const std::string doc = readFile(source / "docs" / "loader.md");
    std::string code = readFile(source / "examples" / "plural" / "plural_example.c");
    ASSERT_FALSE(code.empty());
    EXPECT_NE(doc.find("```c\n" + code + "```"), std::string::npos)
        << "docs/loader.md no longer shows examples/plural/plural_example.c as it is";

    // The catalog and the output the page shows.
    const std::string po = "msgid \"\"\nmsgstr \"\"\n"
                           "\"Content-Type: text/plain; charset=UTF-8\\n\"\n"
                           "\"Plural-Forms: nplurals=3; plural=(n==1 ? 0 : n%10>=2 && n%10<=4 && "
                           "(n%100<10 || n%100>=20) ? 1 : 2);\\n\"\n\n"
                           "msgid \"file\"\nmsgid_plural \"files\"\n"
                           "msgstr[0] \"plik\"\nmsgstr[1] \"pliki\"\nmsgstr[2] \"plik\xC3\xB3w\"\n";
    // The catalog is looked for in the page exactly as written here; only whether it was found
    // matters, not where.
    std::size_t shown = doc.find("```po\n" + po + "```");
    EXPECT_NE(shown, std::string::npos) << "docs/loader.md no longer shows the plural catalog";
    TempDir dir;
    // What gets compiled is the catalog as appendPluralForms returns it, not the text shown in the
    // page.
    writeFile(dir / "pl.po", appendPluralForms(po).po);
    // Writes a map of 256 lines, "0 0" to "255 0", so each byte maps to itself with bit 31 clear.
    // The lambda is called on the spot and its result becomes the file's content.
    writeFile(dir / "utf-8.cp", [] {
        std::string identity;
        for (int c = 0; c < 256; ++c)
            identity += std::to_string(c) + " 0\n";
        return identity;
    }());
    RunResult compile = runCompiler(dir.path(), {"pl.po", "utf-8.cp"});
    ASSERT_EQ(compile.exitCode, 0) << compile.err;
    const std::string archive = (dir / "translations.dat").string();
    // By the rule above, 1 takes form 0. 2 takes form 1, since its last digit is in 2 to 4 and 2
    // is below 10. 5 takes form 2. 22 takes form 1 again, because 22 % 10 is 2 and 22 % 100 is at
    // least 20.
    const std::string polish = "1 plik\n2 pliki\n5 plik\xC3\xB3w\n22 pliki\n";
    RunResult run = runProgram(MKT_PLURAL_EXAMPLE_C, {MKT_PLURAL_EXAMPLE_C, archive, "pl"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, polish);
    EXPECT_NE(doc.find("$ plural_example translations.dat pl\n" + polish), std::string::npos)
        << "docs/loader.md no longer shows the plural example's output";
    // No such language: ngettext's answer.
    run = runProgram(MKT_PLURAL_EXAMPLE_C, {MKT_PLURAL_EXAMPLE_C, archive, "de"});
    // With the message IDs as the text, only 1 takes the singular; 22 gets "files" like 2 and 5.
    EXPECT_EQ(run.out, "1 file\n2 files\n5 files\n22 files\n");
}

} // namespace
} // namespace mkt::test
