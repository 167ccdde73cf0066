// checktranslations --font and --max-width as a program: the fixture fonts
// on one catalog, the JSON and SARIF figures, usage errors, the columns of
// escaped and continued strings, and a real console font.
#include "check/WidthCheck.h"
#include "tests/check/CheckTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace mkt {
namespace {

using test::FileText;
using test::runCheck;

// Pins what the checker prints when it measures translations with a font. The tests build small
// catalogs or use the fixture one, run the built program through runCheck in a fresh folder, and
// compare stdout, stderr or the exit code with literal text. The column test instead calls
// check::locateInMsgstr directly, the step that turns a byte offset in a translation into a line
// and column. Fixture paths must be absolute, because the program does not run in the source tree.
// Changing a fixture's glyph widths or line layout changes the expected figures here.
const std::string kFixtures = MKT_SOURCE_DIR "/tests/fonts/fixtures/";

const std::string kHeader = "msgid \"\"\nmsgstr \"\"\n\"Language: de\\n\"\n"
                            "\"Content-Type: text/plain; charset=ISO-8859-1\\n\"\n";

// Runs one catalog through three font formats and compares the whole of stdout, so an extra,
// missing or reordered diagnostic fails as well as a wrong figure.
TEST(CheckFont, EachFixtureFontMeasuresTheCatalog) {
    const std::string po = kFixtures + "latin1.po";
    // Stops right after "(font " so that each case can append its own font path. The 7 px are 47
    // drawn less 40 allowed; the one-cell display draws "Save" within 40, so its case leaves this
    // line out.
    const std::string save = po + ":8:16: error: translation of \"Save\" drawn 47 px wide, 7 px "
                                  "more than the 40 px that its max-width flag allows (font ";
    struct Case {
        std::string font;
        std::vector<std::string> options;
        std::string lines;
    };
    const std::string bdf = kFixtures + "tiny.bdf";
    const std::string fnt = kFixtures + "tiny.fnt";
    const std::string lcd = kFixtures + "lcd.widths";
    // An entry's own flag wins over --max-width: "Save" keeps its limit of 40 in the case that
    // passes 80. Missing glyphs need no limit, as "Quit" shows in the first case. The display case
    // can be traced by hand: "Größe: %d Pixel" has 15 bytes, ö at column 11 has no glyph and adds
    // nothing, so 14 px are drawn; eight cells are used up by the "d" at column 17, and the
    // overflow is reported at column 18.
    const Case cases[] = {
        {bdf,
         {},
         save + bdf + ") [max-width]\n" + po +
             ":12:18: error: translation of \"Open %s now\": the font " + bdf +
             " has no glyph for U+0022 QUOTATION MARK (byte 0x22) [missing-glyph]\n" + po +
             ":12:28: error: translation of \"Open %s now\" takes 3 lines of 60 px, more "
             "than the 2 that its max-width flag allows: the text from here needs 22 px "
             "more (font " +
             bdf + ") [max-width]\n" + po + ":15:17: error: translation of \"Quit\": the font " +
             bdf + " has no glyph for U+0071 LATIN SMALL LETTER Q (byte 0x71) [missing-glyph]\n" +
             po + ":18:11: error: translation of \"Size\": the font " + bdf +
             " has no glyph for U+00F6 LATIN SMALL LETTER O WITH DIAERESIS (byte 0xF6) "
             "[missing-glyph]\n"},
        // The BMFont has no Latin-1 letters beyond ASCII; "Größe: %d Pixel"
        // fits 80 without them.
        {fnt,
         {"--max-width", "80"},
         save + fnt + ") [max-width]\n" + po +
             ":12:18: error: translation of \"Open %s now\": the font " + fnt +
             " has no glyph for U+0022 QUOTATION MARK (byte 0x22) [missing-glyph]\n" + po +
             ":12:28: error: translation of \"Open %s now\" takes 3 lines of 60 px, more "
             "than the 2 that its max-width flag allows: the text from here needs 22 px "
             "more (font " +
             fnt + ") [max-width]\n" + po + ":15:17: error: translation of \"Quit\": the font " +
             fnt + " has no glyph for U+0071 LATIN SMALL LETTER Q (byte 0x71) [missing-glyph]\n" +
             po + ":18:11: error: translation of \"Size\": the font " + fnt +
             " has no glyph for U+00F6 LATIN SMALL LETTER O WITH DIAERESIS (byte 0xF6); 2 of "
             "its bytes have none [missing-glyph]\n" +
             po + ":25:12: error: translation of \"Fine\": the font " + fnt +
             " has no glyph for U+00FC LATIN SMALL LETTER U WITH DIAERESIS (byte 0xFC) "
             "[missing-glyph]\n"},
        // A display of one cell per byte, whose 0xDF is a degree sign:
        // "Open %s now" fits its flag of 60.
        {lcd,
         {"--max-width", "8"},
         po +
             ":15:17: error: translation of \"Quit\" drawn 9 px wide, 1 px more than the 8 "
             "px that --max-width allows (font " +
             lcd + ") [max-width]\n" + po + ":18:11: error: translation of \"Size\": the font " +
             lcd +
             " has no glyph for U+00F6 LATIN SMALL LETTER O WITH DIAERESIS (byte 0xF6) "
             "[missing-glyph]\n" +
             po +
             ":18:18: error: translation of \"Size\" drawn 14 px wide, 6 px more than the "
             "8 px that --max-width allows (font " +
             lcd + ") [max-width]\n" + po + ":25:12: error: translation of \"Fine\": the font " +
             lcd +
             " has no glyph for U+00FC LATIN SMALL LETTER U WITH DIAERESIS (byte 0xFC) "
             "[missing-glyph]\n" +
             po +
             ":25:18: error: translation of \"Fine\" drawn 11 px wide, 3 px more than the "
             "8 px that --max-width allows (font " +
             lcd + ") [max-width]\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.font);
        std::vector<std::string> args = {"--quiet", "--font", c.font};
        args.insert(args.end(), c.options.begin(), c.options.end());
        args.push_back(po);
        test::RunResult result = runCheck({}, args);
        // Status 1 means that the catalog has errors; status 2 is kept for wrong usage, as the
        // usage test below expects.
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_EQ(result.err, "");
        EXPECT_EQ(result.out, c.lines);
    }
}

// The same measurement in each report format: the text summary counts missing glyphs, while JSON
// and SARIF also carry width, limit and overflow as numbers beside the message.
TEST(CheckFont, SummaryJsonAndSarifCarryTheFigures) {
    const std::vector<FileText> files = {
        {"de.po", kHeader + "\n#, max-width:20\nmsgid \"a\"\nmsgstr \"Sq\"\n"}};
    const std::string font = kFixtures + "tiny.bdf";
    test::RunResult text = runCheck(files, {"--font", font, "de.po"});
    EXPECT_NE(text.out.find("de.po: 1 kept; nothing left out; 100.0 % complete; 1 missing glyph\n"),
              std::string::npos)
        << text.out;
    test::RunResult json = runCheck(files, {"--json", "--font", font, "de.po"});
    EXPECT_NE(json.out.find("\"font\": \"" + font + "\", \"missing_glyphs\": 1}"),
              std::string::npos)
        << json.out;
    // "S" is 7 px wide and "q" has no glyph: "Sq" fits 20, not 5.
    EXPECT_EQ(json.out.find("\"max-width\""), std::string::npos);
    // No flag here, so the limit comes from the option and the message says so. The missing "q"
    // adds no width: 7 px drawn against 5 allowed leaves an overflow of 2.
    test::RunResult narrow = runCheck({{"de.po", kHeader + "\nmsgid \"a\"\nmsgstr \"Sq\"\n"}},
                                      {"--json", "--font", font, "--max-width", "5", "de.po"});
    EXPECT_NE(narrow.out.find("that --max-width allows (font " + font +
                              ")\", \"width\": 7, \"limit\": 5, \"overflow\": 2}"),
              std::string::npos)
        << narrow.out;
    // The limit of 5 now comes from the entry's flag, which changes only the wording about its
    // source. Column 9 is the "S" right after the opening quote, since that first glyph alone
    // already passes 5 px.
    test::RunResult flagged =
        runCheck({{"de.po", kHeader + "\n#, max-width:5\nmsgid \"a\"\nmsgstr \"Sq\"\n"}},
                 {"--json", "--font", font, "de.po"});
    EXPECT_NE(flagged.out.find("{\"file\": \"de.po\", \"line\": 8, \"column\": 9, \"kind\": "
                               "\"error\", \"code\": \"max-width\", \"message\": \"translation "
                               "of \\\"a\\\" drawn 7 px wide, 2 px more than the 5 px that its "
                               "max-width flag allows (font " +
                               font + ")\", \"width\": 7, \"limit\": 5, \"overflow\": 2}"),
              std::string::npos)
        << flagged.out;
    test::RunResult sarif =
        runCheck({{"de.po", kHeader + "\n#, max-width:5\nmsgid \"a\"\nmsgstr \"Sq\"\n"}},
                 {"--format=sarif", "--font", font, "de.po"});
    EXPECT_NE(sarif.out.find("\"properties\": {\"width\": 7, \"limit\": 5, \"overflow\": 2}"),
              std::string::npos)
        << sarif.out;
    // Without --font nothing is measured and nothing changes.
    test::RunResult plain = runCheck(files, {"de.po"});
    // The catalog still holds its max-width flag and the "q" without a glyph. A flag without a
    // font is simply not measured, whereas the --max-width option without a font is a usage error.
    EXPECT_EQ(plain.out.find("missing glyph"), std::string::npos);
}

// Each case must end with status 2 and an empty stdout, so no report is begun once the options or
// the font are refused.
TEST(CheckFont, UsageErrors) {
    const std::string font = kFixtures + "tiny.bdf";
    struct Case {
        std::vector<FileText> files;
        std::vector<std::string> args;
        std::string message;
    };
    // No case writes x.po, yet stderr must begin with the message about the font or option, not
    // with one about the catalog. The config case shows that a value from the file is checked like
    // one from the command line.
    const Case cases[] = {
        {{{"bad.fnt", "info face=\"x\"\nchar id=65\n"}},
         {"--font", "bad.fnt", "x.po"},
         "checktranslations: bad.fnt:2: char needs xadvance\n"},
        {{},
         {"--font", "missing.bdf", "x.po"},
         "checktranslations: missing.bdf: cannot open the font\n"},
        {{},
         {"--font", "=x.bdf"},
         "checktranslations: option --font needs a language code before "
         "\"=\": \"=x.bdf\"\n"},
        {{},
         {"--max-width", "40", "x.po"},
         "checktranslations: option --max-width needs a --font to measure with\n"},
        {{},
         {"--font", font, "--max-width", "40:0", "x.po"},
         "checktranslations: option --max-width needs PX or PX:LINES, whole numbers with LINES "
         "at least 1, not \"40:0\"\n"},
        {{{"c.cfg", "font " + kFixtures + "lcd.widths\nmax-width 12:x\n"}},
         {"--config", "c.cfg", "x.po"},
         "checktranslations: option --max-width needs PX or PX:LINES, whole numbers with LINES "
         "at least 1, not \"12:x\"\ncheckt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        test::RunResult result = runCheck(c.files, c.args);
        EXPECT_EQ(result.exitCode, 2);
        EXPECT_EQ(result.out, "");
        // Only the start of stderr is compared, so text may follow. The config case ends in
        // "\ncheckt" to require that a second line of the program's own follows the first.
        EXPECT_EQ(result.err.substr(0, c.message.size()), c.message);
    }
}

TEST(CheckFont, LanguageFontsRemovedEntriesAndPluralForms) {
    const std::string bdf = kFixtures + "tiny.bdf";
    const std::string lcd = kFixtures + "lcd.widths";
    // fr's own font wins over the font for all; the context entry that the
    // catalog removes later says nothing; a plural entry is measured in the
    // form it keeps, msgstr[1].
    std::string de = kHeader + "\"Plural-Forms: nplurals=2; plural=(n != 1);\\n\"\n"
                               "\nmsgctxt \"m\"\nmsgid \"x\"\nmsgstr \"Weit\"\n\n"
                               "msgid \"x\"\nmsgstr \"Weit\"\n\n"
                               "msgid \"one\"\nmsgid_plural \"many\"\nmsgstr[0] \"eine\"\n"
                               "msgstr[1] \"viele\"\n";
    // Under the one-cell font "Large" takes 5 px. Four letters fill the limit of 4, so the
    // overflow is reported at the "e" in column 13.
    std::string fr = "msgid \"\"\nmsgstr \"\"\n\"Language: fr\\n\"\n"
                     "\"Content-Type: text/plain; charset=ISO-8859-1\\n\"\n\n"
                     "msgid \"x\"\nmsgstr \"Large\"\n";
    // The plain --font serves de and the "fr=" one only fr, while the one --max-width applies to
    // both. In de the first letter is already too wide, hence column 9 for msgstr and column 12
    // after the longer "msgstr[1]".
    test::RunResult result =
        runCheck({{"de.po", de}, {"fr.po", fr}}, {"--quiet", "--font", bdf, "--font", "fr=" + lcd,
                                                  "--max-width", "4", "de.po", "fr.po"});
    EXPECT_EQ(
        result.out,
        "de.po:12:9: error: translation of \"x\" drawn 21 px wide, 17 px more than the 4 px "
        "that --max-width allows (font " +
            bdf +
            ") [max-width]\n"
            "de.po:17:12: error: translation of \"many\" drawn 22 px wide, 18 px more than the "
            "4 px that --max-width allows (font " +
            bdf +
            ") [max-width]\n"
            "fr.po:7:13: error: translation of \"x\" drawn 5 px wide, 1 px more than the 4 px "
            "that --max-width allows (font " +
            lcd + ") [max-width]\n");
}

// Offsets count the bytes of the decoded translation, columns the characters of the source line,
// starting at 1. An escape counts as one byte and is located at its backslash.
TEST(CheckFont, ColumnsFollowEscapesContinuationsAndComments) {
    const std::vector<std::string_view> lines = {
        "msgstr \"a\\\"b\"", // 1: a " b
        "  \"c\\qd\\n\"",    // 2: c (\q dropped) d \n
        "# a comment",       // 3
        "\"e\\\\f\"",        // 4: e \ f
        "msgid \"next\"",    // 5
    };
    struct Case {
        std::size_t offset;
        long line;
        std::size_t column;
    };
    // Offset 1 is the escaped quote, whose backslash is at column 10, so offset 2, the "b", is at
    // column 12. In the second line "d" is offset 4 but column 7, because the dropped \q still
    // takes two columns. Offset 6 skips the comment line. Offset 9 is past the last byte, as the
    // msgid ends the string, and gives the msgstr line with column 0.
    const Case cases[] = {{0, 1, 9}, {1, 1, 10}, {2, 1, 12}, {3, 2, 4}, {4, 2, 7},
                          {5, 2, 8}, {6, 4, 2},  {7, 4, 3},  {8, 4, 5}, {9, 1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.offset);
        // The second argument is the number of the msgstr line, counted from 1 like the line in
        // the result.
        EXPECT_EQ(check::locateInMsgstr(lines, 1, c.offset), std::make_pair(c.line, c.column));
    }
}

TEST(CheckFont, ARealConsoleFontThroughItsUnicodeTable) {
    const std::string font = "/usr/share/consolefonts/Lat2-Terminus16.psf.gz";
    // The font belongs to the system and not to the source tree, so a machine without it skips the
    // test rather than failing it.
    if (!std::filesystem::exists(font))
        GTEST_SKIP() << font << " is not installed (Debian's console-setup-linux)";
    // ISO-8859-2 through the shipped map: every glyph 8 pixels; U+2026 has
    // no byte, the byte 0x80 no character.
    std::string pl = "msgid \"\"\nmsgstr \"\"\n\"Language: pl\\n\"\n"
                     "\"Content-Type: text/plain; charset=ISO-8859-2\\n\"\n\n"
                     "msgid \"Save\"\nmsgstr \"Zapisz gr\xea\"\n";
    // "Zapisz gr" plus the byte 0xEA makes ten characters of 8 px, 80 in all. Eight of them fill
    // 64 px, so the ninth, the "r" at column 17, is where the overflow is reported.
    test::RunResult result =
        runCheck({{"pl.po", pl}}, {"--quiet", "--font", font, "--max-width", "64", "pl.po",
                                   MKT_SOURCE_DIR "/codepage/maps/iso-8859-2.cp"});
    EXPECT_EQ(result.out, "pl.po:7:17: error: translation of \"Save\" drawn 80 px wide, 16 px "
                          "more than the 64 px that --max-width allows (font " +
                              font + ") [max-width]\n");
    // A limit equal to the drawn width still fits: 80 px against 80 gives no diagnostic and status
    // 0.
    test::RunResult fits =
        runCheck({{"pl.po", pl}}, {"--quiet", "--font", font, "--max-width", "80", "pl.po",
                                   MKT_SOURCE_DIR "/codepage/maps/iso-8859-2.cp"});
    EXPECT_EQ(fits.exitCode, 0);
    EXPECT_EQ(fits.out, "");
}

} // namespace
} // namespace mkt
