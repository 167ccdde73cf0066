// Pseudo-localisation: the look-alikes each target holds, what stays byte
// for byte, the lengthening and max-length, the catalog's layout, and the
// largest corpus sets compiled and checked in three charsets.
#include "conv/Pseudo.h"
#include "conv/MapShelf.h"
#include "tests/support/TestSupport.h"
#include "text/Utf8.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace mkt::conv {
namespace {

// The shelf is static, so the returned reference stays valid until the program ends and tests may
// keep it inside their settings.
const Target& shippedTarget(const std::string& name) {
    static MapShelf shelf(MKT_SOURCE_DIR "/codepage/maps", {});
    std::string why;
    const Target* target = shelf.find(name, why);
    EXPECT_NE(target, nullptr) << why;
    return *target;
}

// The target's bytes as UTF-8, for readable expectations.
std::string asUtf8(const std::string& bytes, const Target& target) {
    // A target's table has one word for each byte value. The low 31 bits are the character and the
    // top bit marks an undefined byte, so it is masked off here: byte 0xE9 in windows-1252 gives
    // U+00E9.
    std::string out;
    for (char c : bytes)
        text::appendUtf8(out, target.words[static_cast<unsigned char>(c)] & 0x7FFFFFFFu);
    return out;
}

// Runs pseudoText on single strings. The results are in the target's charset and are turned back
// to UTF-8 for the comparison, so one table can hold cases for several charsets.
TEST(Pseudo, LookAlikesOfEachTargetAndWhatStays) {
    struct Case {
        const char* charset;
        std::string text;
        std::string expected; // as UTF-8
        std::optional<std::size_t> maxLength;
    };
    // A letter without a look-alike in the target stays plain, such as the "n" of "Open" in
    // windows-1251. The three max-length cases show the order of giving way: with 8, "[Šàvé ~]"
    // fits exactly; with 6, the four letters and two brackets fit; with 5, only the letters are
    // left.
    const Case cases[] = {
        {"windows-1252", "Open %s", "[Óþéñ %s ~]", {}},
        {"cp437", "Open %s", "[Öpéñ %s ~]", {}},
        {"windows-1251", "Open %s", "[Ореn %s ~]", {}},
        {"iso-8859-2", "Open %s", "[Ópéń %s ~]", {}},
        // Directives, placeholders, tags and entities stay; so do the line
        // feeds around the text, outside the brackets.
        {"windows-1252", "%(name)s and %1$d%%", "[%(name)s àñð %1$d%% ~]", {}},
        {"windows-1252", "<b>Bold</b> {0} &amp; more", "[<b>Bólð</b> {0} &amp; móré ~~~]", {}},
        {"windows-1252", "\nLine\t%-5.2lf\n", "\n[Líñé\t%-5.2lf ~]\n", {}},
        {"windows-1252", "%s", "[%s]", {}},
        {"windows-1252", "", "", {}},
        // A max-length flag takes the padding, then the brackets.
        {"windows-1252", "Save", "[Šàvé ~]", 8},
        {"windows-1252", "Save", "[Šàvé]", 6},
        {"windows-1252", "Save", "Šàvé", 5},
        // A character beyond ASCII: its own byte, or "?" without one.
        {"windows-1251", "Caf\xc3\xa9 \xe2\x80\xa6", "[Саf? … ~]", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.charset) + ": " + c.text);
        const Target& target = shippedTarget(c.charset);
        // The null pointer means that no font limits the choice of look-alikes.
        PseudoSettings settings{target, nullptr, kDefaultExpand, {}};
        EXPECT_EQ(asUtf8(pseudoText(c.text, settings, c.maxLength), target), c.expected);
    }
    // The expansion factor, and a font that lacks the look-alikes.
    const Target& latin = shippedTarget("windows-1252");
    // At 100 the padding is as long as the text: "Save all" has eight characters, and a space with
    // seven tildes is added.
    EXPECT_EQ(asUtf8(pseudoText("Save all", PseudoSettings{latin, nullptr, 100, {}}), latin),
              "[Šàvé àll ~~~~~~~]");
    // At 0 the padding goes but the brackets stay. This result is compared as raw windows-1252
    // bytes, without asUtf8.
    EXPECT_EQ(pseudoText("Save all", PseudoSettings{latin, nullptr, 0, {}}),
              "[\x8a\xe0v\xe9 \xe0ll]");
    // The font has widths for the bytes 32 to 126 only, so no accented look-alike can be drawn and
    // "Save" keeps its plain letters. The brackets and the tilde are ASCII and still appear.
    fonts::Font ascii;
    ascii.index = fonts::GlyphIndex::Byte;
    for (std::uint32_t c = 32; c < 127; ++c)
        ascii.advances[c] = 1;
    fonts::ByteMetrics metrics(ascii, fonts::CodePoints{});
    EXPECT_EQ(pseudoText("Save", PseudoSettings{latin, &metrics, kDefaultExpand, {}}), "[Save ~]");
}

// Checks a whole template against the exact file expected, then the count of entries left out.
TEST(Pseudo, TheCatalogKeepsCommentsAndIdsAndMakesItsOwnHeader) {
    const std::string pot = "# A title\n"
                            "#, fuzzy\n"
                            "msgid \"\"\n"
                            "msgstr \"\"\n"
                            "\"Project-Id-Version: x\\n\"\n"
                            "\"Plural-Forms: nplurals=INTEGER; plural=EXPRESSION;\\n\"\n"
                            "\n"
                            "#. extracted \xe2\x80\xa6\n"
                            "#: src/a.c:1\n"
                            "#, fuzzy, c-format\n"
                            "#| msgid \"Old\"\n"
                            "msgid \"Hello %s\"\n"
                            "msgstr \"\"\n"
                            "\n"
                            "msgctxt \"menu\"\n"
                            "msgid \"\"\n"
                            "\"Open \"\n"
                            "\"fi\\\"le\\\"\"\n"
                            "msgstr \"\"\n"
                            "\n"
                            "msgid \"one file\"\n"
                            "msgid_plural \"%d files\"\n"
                            "msgstr[0] \"\"\n"
                            "msgstr[1] \"\"\n"
                            "\n"
                            "msgid \"Caf\xc3\xa9\"\n"
                            "msgstr \"\"\n"
                            "\n"
                            "#~ msgid \"gone\"\n"
                            "#~ msgstr \"weg\"\n";
    std::size_t leftOut = 0;
    PseudoSettings settings{shippedTarget("iso-8859-2"), nullptr, kDefaultExpand, {}};
    std::string out = pseudoCatalog(pot, "xx", settings, &leftOut);
    EXPECT_EQ(leftOut, 0u);
    // The template's title, header, fuzzy flags, previous message ID and obsolete entry are gone,
    // while c-format and the other comments stay. In the extracted comment only byte 80 turns into
    // "?", as iso-8859-2 leaves it undefined. The ID "Café" keeps its bytes c3 a9, whereas its
    // translation is read as characters and has the single byte e9. The first plural form comes
    // from msgid and the second from msgid_plural.
    EXPECT_EQ(out, "# Pseudo-translation for \"xx\" made by convtranslations --pseudo.\n"
                   "msgid \"\"\n"
                   "msgstr \"\"\n"
                   "\"Language: xx\\n\"\n"
                   "\"MIME-Version: 1.0\\n\"\n"
                   "\"Content-Type: text/plain; charset=iso-8859-2\\n\"\n"
                   "\"Content-Transfer-Encoding: 8bit\\n\"\n"
                   "\"Plural-Forms: nplurals=2; plural=(n != 1);\\n\"\n"
                   "\n"
                   "#. extracted \xe2?\xa6\n"
                   "#: src/a.c:1\n"
                   "#, c-format\n"
                   "msgid \"Hello %s\"\n"
                   "msgstr \"[H\xe9\xe5\xe5\xf3 %s ~]\"\n"
                   "\n"
                   "msgctxt \"menu\"\n"
                   "msgid \"\"\n"
                   "\"Open \"\n"
                   "\"fi\\\"le\\\"\"\n"
                   "msgstr \"[\xd3p\xe9\xf1 f\xed\\\"\xe5\xe9\\\" ~~]\"\n"
                   "\n"
                   "msgid \"one file\"\n"
                   "msgid_plural \"%d files\"\n"
                   "msgstr[0] \"[\xf3\xf1\xe9 f\xed\xe5\xe9 ~~]\"\n"
                   "msgstr[1] \"[%d f\xed\xe5\xe9\xb6 ~]\"\n"
                   "\n"
                   "msgid \"Caf\xc3\xa9\"\n"
                   "msgstr \"[\xc7\xe1"
                   "f\xe9 ~]\"\n");
    // A message ID whose bytes the target leaves undefined cannot stand in
    // its file: left out and counted.
    pseudoCatalog("msgid \"\xc2\x80\"\nmsgstr \"\"\n\nmsgid \"a\"\nmsgstr \"\"\n", "xx", settings,
                  &leftOut);
    // The ID's byte 80 is undefined in iso-8859-2, so that entry is dropped, while "a" is kept.
    // The count is 1.
    EXPECT_EQ(leftOut, 1u);
}

// Each case must exit with 2, print exactly one message and the hint, and leave no output file
// behind.
TEST(Pseudo, UsageErrorsOfTheCommand) {
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    // 1001 is the first value above the range of --expand. The row with --expand but no --pseudo
    // is otherwise a complete conversion, so the stray option alone causes its error.
    const Case cases[] = {
        {{"--pseudo", "", "in.pot", "-o", "xx.po"}, "--pseudo needs a language code"},
        {{"--pseudo", "xx", "in.pot"}, "--pseudo takes one input file and -o OUTPUT.po"},
        {{"--pseudo", "xx", "in.pot", "-o", "xx.po", "--plurals"},
         "--json, --plurals, --substitute, --substitutions and --display-name do not go with "
         "--pseudo"},
        {{"--pseudo", "xx", "--to", "auto", "in.pot", "-o", "xx.po"},
         "--pseudo needs a charset's map: --to auto is not one"},
        {{"--pseudo", "xx", "--expand", "1001", "in.pot", "-o", "xx.po"},
         "option --expand needs a whole number from 0 to 1000, not \"1001\""},
        {{"--expand", "10", "in.po", "-o", "xx.po", "--to", "cp437"},
         "--font and --expand go with --pseudo"},
        {{"--pseudo", "xx", "--font", "bad.fnt", "in.pot", "-o", "xx.po"},
         "bad.fnt:2: char needs xadvance"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        test::TempDir dir;
        test::writeFile(dir / "in.pot", "msgid \"a\"\nmsgstr \"\"\n");
        // The second line has a character without xadvance, which is why the last case expects
        // "bad.fnt:2". A fault in the font file counts as a usage error as well.
        test::writeFile(dir / "bad.fnt", "info face=\"x\"\nchar id=65\n");
        std::vector<std::string> argv{MKT_CONV_EXECUTABLE};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        // The first option is the working directory, so the relative names in the table are found
        // in this case's own folder.
        test::RunResult result =
            test::runProgram(MKT_CONV_EXECUTABLE, argv, test::RunOptions{dir.path(), {}, {}});
        EXPECT_EQ(result.exitCode, 2);
        EXPECT_EQ(result.err,
                  "convtranslations: " + c.message + "\nTry \"convtranslations --help\".\n");
        EXPECT_FALSE(std::filesystem::exists(dir / "xx.po"));
    }
}

// The pseudo-language of each of the largest sets' largest catalogs compiles
// in three charsets, holds only bytes the map defines, and passes the check.
TEST(Pseudo, TheLargestCorpusSetsCompileAndPassTheCheck) {
    // Runs each source in each charset through the converter, then the compiler, then the checker,
    // with a fresh folder for every pair.
    MKT_REQUIRE_CORPUS(corpus);
    const char* sources[] = {"po/mo-bash/uk.po", "po/meld/ru.po", "po/meld-help/ru.po"};
    for (const char* source : sources) {
        for (const char* charset : {"windows-1251", "cp437", "iso-8859-2"}) {
            SCOPED_TRACE(std::string(source) + " in " + charset);
            test::TempDir dir;
            std::string map = std::string(MKT_SOURCE_DIR "/codepage/maps/") + charset + ".cp";
            test::RunResult made =
                test::runProgram(MKT_CONV_EXECUTABLE,
                                 {MKT_CONV_EXECUTABLE, "--pseudo", "xx", "--to", charset, "--quiet",
                                  (corpus / source).string(), "-o", (dir / "xx.po").string()});
            ASSERT_EQ(made.exitCode, 0) << made.err;
            const Target& target = shippedTarget(charset);
            std::string bytes = test::readFile(dir / "xx.po");
            // Counts bytes rather than stopping at the first, so a failure shows how many there
            // are. ASCII bytes are passed over, and for the rest the top bit of the target's word
            // marks a byte the map does not define.
            std::size_t undefined = 0;
            for (char c : bytes)
                undefined += static_cast<unsigned char>(c) >= 0x80 &&
                             (target.words[static_cast<unsigned char>(c)] & 0x80000000u) != 0;
            EXPECT_EQ(undefined, 0u);
            test::RunResult compiled = test::runCompiler(dir.path(), {"xx.po", map});
            EXPECT_EQ(compiled.exitCode, 0) << compiled.out << compiled.err;
            // The checker compares translations with their message IDs, so a directive damaged by
            // the look-alikes or the padding would show up here even though the file compiles.
            test::RunResult checked =
                test::runProgram(MKT_CHECK_EXECUTABLE,
                                 {MKT_CHECK_EXECUTABLE, "--quiet", (dir / "xx.po").string(), map});
            EXPECT_EQ(checked.exitCode, 0) << checked.out;
        }
    }
}

} // namespace
} // namespace mkt::conv
