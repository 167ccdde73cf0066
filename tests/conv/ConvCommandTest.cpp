// convtranslations run as a program on small fixtures: the bytes it writes,
// its messages word for word, its exit statuses, and every shipped map
// against the host's iconv.
#include "codepage/CodepageReader.h"
#include "conv/CharsetNames.h"
#include "conv/ConvCodes.h"
#include "conv/ShippedMaps.h"
#include "tests/conv/ConvRun.h"
#include "tests/support/TestSupport.h"
#include "text/Utf8.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <sstream>

namespace mkt {
namespace {

using test::readFile;
using test::runProgram;
using test::TempDir;
using test::writeFile;

const std::string& kMaps = test::kConvMaps;

// Runs the converter on names relative to dir, so that messages show "in.po" and not a temporary
// path. The arguments are taken by value: a caller that passes its own vector still has it
// afterwards.
test::RunResult convert(const TempDir& dir, std::vector<std::string> args) {
    return test::runConv(dir.path(), std::move(args));
}

// A German catalog with typographic characters, in a kept entry, a fuzzy
// one and a plural's first form, and a message ID that is not ASCII.
const char kGerman[] = "# \xc3\xbc comment stays\r\n"
                       "msgid \"\"\r\n"
                       "msgstr \"\"\r\n"
                       "\"Language: de\\n\"\r\n"
                       "\"Content-Type: text/plain; charset=UTF-8\\n\"\r\n"
                       "\r\n"
                       "msgid \"user\xe2\x80\x99s file\"\r\n"
                       "msgstr \"Datei \xe2\x80\x9e\xc3\xa4\xe2\x80\x9c\xe2\x80\xa6\"\r\n"
                       "\r\n"
                       "#, fuzzy\r\n"
                       "msgid \"Later\"\r\n"
                       "msgstr \"Sp\xc3\xa4ter \xe2\x82\xac\"\r\n"
                       "\r\n"
                       "msgid \"%d item\"\r\n"
                       "msgid_plural \"%d items\"\r\n"
                       "msgstr[0] \"%d St\xc3\xbc\xe2\x80\x93"
                       "ck\"\r\n"
                       "msgstr[1] \"%d \"\r\n"
                       "\"St\xc3\xbc"
                       "cke\"\r\n";

// Kept text and dropped text are judged apart. The three characters without a byte in the kept
// entry are errors and decide the exit status; those in the fuzzy entry and in the plural's first
// form are only notes.
TEST(ConvCommand, UnmappableCharactersInKeptTextFailAndWriteNothing) {
    TempDir dir;
    writeFile(dir / "in.po", kGerman);
    test::RunResult run = convert(dir, {"--to", "latin1", "in.po", "-o", "de.po"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(
        run.err,
        "in.po:7: note: the message ID is not ASCII: the archive keeps it and every language "
        "is looked up by these bytes [non-ascii-msgid]\n"
        "in.po:8:15: error: U+201E DOUBLE LOW-9 QUOTATION MARK has no byte in iso-8859-1 "
        "[unmappable]\n"
        "in.po:8:20: error: U+201C LEFT DOUBLE QUOTATION MARK has no byte in iso-8859-1 "
        "[unmappable]\n"
        "in.po:8:23: error: U+2026 HORIZONTAL ELLIPSIS has no byte in iso-8859-1 [unmappable]\n"
        "in.po:12:17: note: U+20AC EURO SIGN has no byte in iso-8859-1; written as \"?\" in text "
        "that the archive does not hold [unmappable-dropped]\n"
        "in.po:16:19: note: U+2013 EN DASH has no byte in iso-8859-1; written as \"?\" in text "
        "that the archive does not hold [unmappable-dropped]\n");
    // The input alone remains: a refused conversion leaves no partial output behind.
    EXPECT_EQ(test::entriesOf(dir.path()), std::vector<std::string>{"in.po"});
}

// A refusal is bounded: one line per character at its first place, with
// its count, then a line about the file; --quiet shows the same errors.
TEST(ConvCommand, RefusalListsEachCharacterOnceWithinABound) {
    // Greek small letters alpha (U+03B1) onward, none of them in latin1.
    auto greek = [](std::size_t count, std::size_t from = 0) {
        std::string text;
        for (std::size_t i = from; i < from + count; ++i) {
            const std::size_t codePoint = 0x3B1 + i;
            // Two-byte UTF-8, which holds for U+0080 to U+07FF. For alpha, 0x3B1 >> 6 is 0x0E and
            // the low six bits are 0x31, giving CE B1; from U+03C0 on, the first byte becomes CF.
            text += static_cast<char>(0xC0 | (codePoint >> 6));
            text += static_cast<char>(0x80 | (codePoint & 0x3F));
        }
        return text;
    };
    const std::string header = "msgid \"\"\nmsgstr \"\"\n"
                               "\"Content-Type: text/plain; charset=UTF-8\\n\"\n\n";
    struct Case {
        const char* name;
        std::string entries;
        std::string err;
    };
    const std::vector<Case> cases = {
        {"repeated",
         "msgid \"a\"\nmsgstr \"" + greek(1) + "x" + greek(1) + "\"\n\nmsgid \"b\"\nmsgstr \"" +
             greek(2) + "\"\n",
         "in.po:6:9: error: U+03B1 GREEK SMALL LETTER ALPHA has no byte in iso-8859-1 (3 times; "
         "the first here) [unmappable]\n"
         "in.po:9:11: error: U+03B2 GREEK SMALL LETTER BETA has no byte in iso-8859-1 "
         "[unmappable]\n"
         "in.po: error: 2 characters in 4 places of the kept translations have no byte in "
         "iso-8859-1 [unmappable]\n"},
        {"beyond the bound",
         "msgid \"a\"\nmsgstr \"" + greek(22) + "\"\n\nmsgid \"b\"\nmsgstr \"" + greek(1, 21) +
             "\"\n",
         [] {
             std::string err;
             const char* names[] = {"ALPHA", "BETA", "GAMMA",       "DELTA", "EPSILON",
                                    "ZETA",  "ETA",  "THETA",       "IOTA",  "KAPPA",
                                    "LAMDA", "MU",   "NU",          "XI",    "OMICRON",
                                    "PI",    "RHO",  "FINAL SIGMA", "SIGMA", "TAU"};
             // Only the first 20 letters get a line. Each takes two bytes, so the columns run 9,
             // 11, 13 up to 47 for tau.
             for (std::size_t i = 0; i < 20; ++i) {
                 char code[8];
                 std::snprintf(code, sizeof code, "%04X", static_cast<unsigned>(0x3B1 + i));
                 err += "in.po:6:" + std::to_string(9 + 2 * i) + ": error: U+" + code +
                        " GREEK SMALL LETTER " + names[i] +
                        " has no byte in iso-8859-1 "
                        "[unmappable]\n";
             }
             return err + "in.po: error: 22 characters in 23 places of the kept translations "
                          "have no byte in iso-8859-1; the first 20 are listed [unmappable]\n";
         }()},
    };
    for (const Case& c : cases) {
        // The second value is no option to add: it stands for the run without --quiet, as only
        // "--quiet" is put in front of the arguments below. Both runs must give the same stderr.
        for (const char* quiet : {"--quiet", "--to"}) {
            SCOPED_TRACE(std::string(c.name) + " " + quiet);
            TempDir dir;
            writeFile(dir / "in.po", header + c.entries);
            std::vector<std::string> args = {"--to", "latin1", "in.po", "-o", "out.po"};
            if (std::string(quiet) == "--quiet")
                args.insert(args.begin(), quiet);
            test::RunResult run = convert(dir, args);
            EXPECT_EQ(run.exitCode, 1);
            EXPECT_EQ(run.err, c.err);
            EXPECT_EQ(test::entriesOf(dir.path()), std::vector<std::string>{"in.po"});
        }
    }
}

// Only msgstr text and the charset name may change. The comment and the message IDs keep their
// UTF-8 bytes, the lines their CRLF ends, and the wrapped plural form its break.
TEST(ConvCommand, SubstituteKeepsEveryOtherByteAndLine) {
    TempDir dir;
    writeFile(dir / "in.po", kGerman);
    test::RunResult run =
        convert(dir, {"--quiet", "--to", "ISO-8859-15", "--substitute", "in.po", "-o", "de.po"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    // The note on the non-ASCII message ID and those on substitutions are silenced by --quiet.
    EXPECT_EQ(run.err, "");
    // Both quotation marks become an ASCII quote, escaped because it stands inside a PO string;
    // the ellipsis becomes three dots and the dash a hyphen. The euro sign needs no substitute,
    // since iso-8859-15 has it at A4.
    EXPECT_EQ(readFile(dir / "de.po"), "# \xc3\xbc comment stays\r\n"
                                       "msgid \"\"\r\n"
                                       "msgstr \"\"\r\n"
                                       "\"Language: de\\n\"\r\n"
                                       "\"Content-Type: text/plain; charset=iso-8859-15\\n\"\r\n"
                                       "\r\n"
                                       "msgid \"user\xe2\x80\x99s file\"\r\n"
                                       "msgstr \"Datei \\\"\xe4\\\"...\"\r\n"
                                       "\r\n"
                                       "#, fuzzy\r\n"
                                       "msgid \"Later\"\r\n"
                                       "msgstr \"Sp\xe4ter \xa4\"\r\n"
                                       "\r\n"
                                       "msgid \"%d item\"\r\n"
                                       "msgid_plural \"%d items\"\r\n"
                                       "msgstr[0] \"%d St\xfc"
                                       "-ck\"\r\n"
                                       "msgstr[1] \"%d \"\r\n"
                                       "\"St\xfc"
                                       "cke\"\r\n");
}

TEST(ConvCommand, NotesCountEachSubstitutionOnceAndDisplayNameAuto) {
    TempDir dir;
    writeFile(dir / "in.po", kGerman);
    test::RunResult run = convert(
        dir, {"--to", "auto", "--substitute", "--display-name", "auto", "in.po", "-o", "de.po"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    // windows-1252 has a byte for each typographic character in the translations, so the automatic
    // choice finds a map that needs no substitution even though --substitute is given.
    EXPECT_NE(run.err.find("in.po: note: --to auto chose windows-1252 [auto-chosen]\n"),
              std::string::npos)
        << run.err;
    // The display name replaces the code "de" in the header, and the line keeps its CRLF.
    EXPECT_NE(readFile(dir / "de.po").find("\"Language: Deutsch\\n\"\r\n"), std::string::npos);
}

// The custom map is named after the output, custom-el for el.po, and the same name goes into the
// charset field. The two must agree for the catalog to be read with its map.
TEST(ConvCommand, CustomMapHoldsExactlyTheKeptCharacters) {
    TempDir dir;
    writeFile(dir / "in.po", "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=UTF-8\\n\"\n\n"
                             "msgid \"a\"\nmsgstr \"\xce\xb2\xce\xb1\"\n\n"
                             "msgid \"b\"\nmsgstr \"\"\n");
    test::RunResult run = convert(dir, {"--quiet", "--to", "custom", "in.po", "-o", "el.po"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    // Bytes are handed out from 0x80 by code point, not by first use: the text has beta before
    // alpha, yet alpha gets 80 and beta 81, so the output reads 81 80.
    EXPECT_EQ(readFile(dir / "el.po"),
              "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=custom-el\\n\"\n\n"
              "msgid \"a\"\nmsgstr \"\x81\x80\"\n\nmsgid \"b\"\nmsgstr \"\"\n");
    std::ostringstream diag;
    // The map is read back with the project's own reader, which proves that the file is well
    // formed as well as right in content.
    std::unique_ptr<CodepageMap> map = readCodepageFile((dir / "custom-el.cp").string(), diag);
    ASSERT_TRUE(map) << diag.str();
    EXPECT_EQ(map->name(), "custom-el");
    EXPECT_EQ(map->lookup(0x41), 0x41u);
    EXPECT_EQ(map->lookup(0x80), 0x3B1u);
    EXPECT_EQ(map->lookup(0x81), 0x3B2u);
    // The first byte past the two characters is unassigned, which lookup reports as U+FFFD with
    // the top bit set. More characters in the map than the text needs would show here.
    EXPECT_EQ(map->lookup(0x82), 0x8000FFFDu);
}

TEST(ConvCommand, EightBitInputGoesThroughBothMaps) {
    TempDir dir;
    // KOI8-R "Жук" (0xF6 0xD5 0xCB), a header without Language:, which
    // --display-name adds on the charset= line.
    writeFile(dir / "in.po",
              "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=KOI8-R\\n\"\n\n"
              "msgid \"beetle\"\nmsgstr \"\xf6\xd5\xcb\"\n");
    // The quotes in the display name must come out escaped, or they would end the PO string early.
    test::RunResult run = convert(dir, {"--quiet", "--to", "cp1251", "--display-name",
                                        "Russkij \"ru\"", "in.po", "-o", "ru.po"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    // Each letter goes from its KOI8-R byte to Unicode and on to windows-1251: F6 is U+0416 and
    // becomes C6, D5 becomes F3 and CB becomes EA. The added field shares the string with
    // Content-Type, separated by an escaped newline.
    EXPECT_EQ(readFile(dir / "ru.po"),
              "msgid \"\"\nmsgstr \"Language: Russkij \\\"ru\\\"\\nContent-Type: text/plain; "
              "charset=windows-1251\\n\"\n\nmsgid \"beetle\"\nmsgstr \"\xc6\xf3\xea\"\n");
}

// The automatic choice must settle on the charset that each example already has; any other would
// change the charset field and the bytes of the text. Equality of the whole files also rules out
// changes to layout.
TEST(ConvCommand, TheExamplesInTheirOwnCharsetAreCopied) {
    for (const char* name : {"de.po", "fr.po", "pl.po"}) {
        TempDir dir;
        std::string source = MKT_SOURCE_DIR "/examples/" + std::string(name);
        test::RunResult run =
            convert(dir, {"--quiet", "--to", "auto", "--substitute", source, "-o", name});
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(readFile(dir / name), readFile(source)) << name;
    }
}

// With no language code in the header, the name can only come from the output: pl.po gives Polski.
// The empty Language-Team line must stay as it is, although its name begins with the same word.
TEST(ConvCommand, EmptyLanguageValueTakesTheDisplayName) {
    TempDir dir;
    writeFile(dir / "in.po", "msgid \"\"\nmsgstr \"\"\n\"Language: \\n\"\n\"Language-Team: \\n\"\n"
                             "\"Content-Type: text/plain; charset=UTF-8\\n\"\n");
    test::RunResult run = convert(
        dir, {"--quiet", "--to", "latin1", "--display-name", "auto", "in.po", "-o", "pl.po"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(readFile(dir / "pl.po"), "msgid \"\"\nmsgstr \"\"\n\"Language: Polski\\n\"\n"
                                       "\"Language-Team: \\n\"\n"
                                       "\"Content-Type: text/plain; charset=iso-8859-1\\n\"\n");
}

TEST(ConvCommand, JsonNamesTheOutcomeAndEveryDiagnostic) {
    TempDir dir;
    writeFile(dir / "in.po", kGerman);
    test::RunResult run =
        convert(dir, {"--json", "--quiet", "--to", "koi8-r", "in.po", "-o", "de.po"});
    EXPECT_EQ(run.exitCode, 1);
    // With --json the diagnostics go to stdout, so stderr stays empty even for a failed run.
    EXPECT_EQ(run.err, "");
    // The charset is null because nothing was converted, although the requested map exists.
    EXPECT_TRUE(
        run.out.starts_with("{\"input\": \"in.po\", \"output\": \"de.po\", \"converted\": false, "
                            "\"charset\": null, \"diagnostics\": [{\""))
        << run.out;
    EXPECT_NE(run.out.find(
                  "{\"file\": \"in.po\", \"line\": 8, \"column\": 15, \"kind\": \"error\", "
                  "\"code\": \"unmappable\", \"message\": \"U+201E DOUBLE LOW-9 QUOTATION MARK has "
                  "no byte in koi8-r\"}"),
              std::string::npos)
        << run.out;
    // About the whole file: line and column null, as checktranslations writes them.
    run = convert(dir, {"--json", "--to", "no-such", "in.po", "-o", "de.po"});
    EXPECT_EQ(run.exitCode, 1);
    // The output is compared whole: an unknown charset yields this single diagnostic, without the
    // note on the message ID that the catalog would otherwise bring. The quotes around the name
    // are escaped for JSON.
    EXPECT_EQ(run.out, "{\"input\": \"in.po\", \"output\": \"de.po\", \"converted\": false, "
                       "\"charset\": null, \"diagnostics\": [{\"file\": \"in.po\", \"line\": null, "
                       "\"column\": null, \"kind\": \"error\", \"code\": \"unknown-charset\", "
                       "\"message\": \"no map for \\\"no-such\\\" in " MKT_SOURCE_DIR
                       "/codepage/maps\"}]}\n");
}

// Listing the codes needs neither an input nor an output. The program must print what
// writeCodeList makes of the same table, so a new code needs no change here but does need a place
// in the manual.
TEST(ConvCommand, ListCodesPrintsTheTableThatTheManualFollows) {
    TempDir dir;
    test::RunResult run = convert(dir, {"--list-codes"});
    EXPECT_EQ(run.exitCode, 0);
    std::ostringstream expected;
    diag::writeCodeList(conv::kCodeKinds, expected);
    EXPECT_EQ(run.out, expected.str());
    // Pins the padded columns as text, which the comparison above cannot do because both of its
    // sides come from the same function.
    EXPECT_NE(run.out.find("unmappable                    error   "), std::string::npos);
    // Every code is named in the manual, as groff spells it.
    const std::string manual = readFile(MKT_SOURCE_DIR "/man/convtranslations.1");
    for (const conv::CodeKind& kind : conv::kCodeKinds) {
        // The manual writes a hyphen as a backslash and a hyphen, so no-map-fits is searched for
        // as no\-map\-fits.
        std::string spelled;
        for (char c : kind.code)
            spelled += c == '-' ? std::string("\\-") : std::string(1, c);
        // A code may stand alone on a bold line, before other text, or in parentheses. The newline
        // or space after it is part of the search, so that "unmappable-dropped" does not pass for
        // "unmappable".
        EXPECT_TRUE(manual.find(".B " + spelled + "\n") != std::string::npos ||
                    manual.find(".BR " + spelled + " ") != std::string::npos ||
                    manual.find(".RB ( " + spelled + " )") != std::string::npos)
            << kind.code;
    }
}

// Status 1 is for a catalog or map that cannot be used, 2 for a wrong command line. Only the
// latter adds the hint to try --help.
TEST(ConvCommand, RefusalsAndUsage) {
    struct Case {
        std::vector<std::string> args;
        // Points into the strings declared below, which must outlive the table of cases.
        const char* po;
        int status;
        const char* err;
    };
    const char* utf8 = "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=UTF-8\\n\"\n\n";
    std::string bad = std::string(utf8) + "msgid \"a\"\nmsgstr \"x\xc3(\"\n";
    // U+0416 has no byte in latin1, yet none of the cases that use this text may report it: the
    // unknown map and the usage errors come first.
    std::string cyrillic = std::string(utf8) + "msgid \"a\"\nmsgstr \"\xd0\x96\"\n";
    const Case cases[] = {
        {{"--to", "latin1", "in.po", "-o", "out.po"},
         bad.c_str(),
         1,
         "in.po:5:10: error: invalid UTF-8 sequence (byte 0xC3) [invalid-utf8]\n"},
        {{"--to", "custom", "in.po", "-o", "out.po"},
         bad.c_str(),
         1,
         "in.po:5:10: error: invalid UTF-8 sequence (byte 0xC3) [invalid-utf8]\n"},
        {{"--to", "no-such", "in.po", "-o", "out.po"},
         cyrillic.c_str(),
         1,
         "in.po: error: no map for \"no-such\" in " MKT_SOURCE_DIR
         "/codepage/maps [unknown-charset]\n"},
        {{"--to", "latin1", "in.po"},
         cyrillic.c_str(),
         2,
         "convtranslations: no output file: give -o OUTPUT.po\nTry \"convtranslations --help\".\n"},
        {{"--to", "latin1", "--bogus", "in.po", "-o", "out.po"},
         cyrillic.c_str(),
         2,
         "convtranslations: unknown option \"--bogus\"\nTry \"convtranslations --help\".\n"},
        {{"--to", "latin1", "in.po", "-o", "out.txt"},
         cyrillic.c_str(),
         2,
         "convtranslations: the output \"out.txt\" does not end in \"po\", so mktranslations would "
         "not read it\nTry \"convtranslations --help\".\n"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        writeFile(dir / "in.po", c.po);
        test::RunResult run = convert(dir, c.args);
        EXPECT_EQ(run.exitCode, c.status) << c.args[1];
        EXPECT_EQ(run.err, c.err);
        EXPECT_FALSE(std::filesystem::exists(dir / "out.po"));
    }
    TempDir dir;
    test::RunResult version = convert(dir, {"--version"});
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.out, "convtranslations (mktranslations) 1.0.0\n");
}

// The command reads its input once and writes its outputs and nothing else:
// with TMPDIR naming no folder, each run gives what it gives with a usable
// one, byte for byte, and the folder holds only the input and the outputs.
TEST(ConvCommand, WritesNothingButItsOutputs) {
    // Both plural forms hold a letter beyond ASCII, so the runs to iso-8859-1 have something to
    // convert in each.
    const std::string plural = "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=UTF-8\\n\"\n"
                               "\"Plural-Forms: nplurals=2; plural=n != 1;\\n\"\n\n"
                               "msgid \"%d file\"\nmsgid_plural \"%d files\"\n"
                               "msgstr[0] \"%d Dat\xc3\xa9i\"\nmsgstr[1] \"%d Dat\xc3\xa9ien\"\n";
    struct Case {
        std::string input;
        std::vector<std::string> args;
        int status;
        std::vector<std::string> files; // the folder afterwards
    };
    const Case cases[] = {
        {kGerman,
         {"--to", "custom", "in.po", "-o", "de.po"},
         0,
         {"custom-de.cp", "de.po", "in.po"}},
        // A character without a byte in text the archive drops: judged again.
        {kGerman, {"--to", "windows-1252", "in.po", "-o", "de.po"}, 0, {"de.po", "in.po"}},
        {kGerman, {"--to", "iso-8859-1", "in.po", "-o", "de.po"}, 1, {"in.po"}},
        // --plurals reads its output back before writing it.
        {plural,
         {"--plurals", "--to", "iso-8859-1", "in.po", "-o", "de.po"},
         0,
         {"de.po", "in.po"}},
        {plural, {"--plurals", "in.po", "-o", "de.po"}, 0, {"de.po", "in.po"}},
    };
    for (const Case& c : cases) {
        TempDir usual;
        TempDir bare;
        writeFile(usual / "in.po", c.input);
        writeFile(bare / "in.po", c.input);
        test::RunResult expected = convert(usual, c.args);
        // The first element is the program's own name. Setting TMPDIR through env limits it to the
        // child, so the test's own folders are unaffected. This run bypasses convert and therefore
        // names the executable and the map folder itself.
        std::vector<std::string> args = {"/usr/bin/env",
                                         "TMPDIR=" + (bare / "no-such-folder").string(),
                                         MKT_CONV_EXECUTABLE, "--codepages", kMaps};
        args.insert(args.end(), c.args.begin(), c.args.end());
        test::RunOptions options;
        options.workingDirectory = bare.path();
        test::RunResult run = test::runProgram("/usr/bin/env", args, options);
        SCOPED_TRACE(c.args.front() + " " + c.args[1]);
        EXPECT_EQ(run.exitCode, c.status) << run.err;
        // The status is checked against the case and against the ordinary run, so a failure shows
        // which of the two runs went wrong.
        EXPECT_EQ(run.exitCode, expected.exitCode);
        EXPECT_EQ(run.err, expected.err);
        EXPECT_EQ(test::entriesOf(bare.path()), c.files);
        EXPECT_EQ(test::entriesOf(usual.path()), c.files);
        // The input is in the list as well, so this also checks that both runs leave it with the
        // same bytes.
        for (const std::string& name : c.files)
            EXPECT_EQ(readFile(bare / name), readFile(usual / name)) << name;
    }
}

// --to auto tries every map of the folder: a catalog that holds every
// character of one map converts to that map, which no map tried before it
// holds them all.
TEST(ConvCommand, AutoTriesEveryShippedMap) {
    std::vector<std::string> files;
    for (const auto& file : std::filesystem::directory_iterator(kMaps))
        if (file.path().extension() == ".cp")
            files.push_back(file.path().stem().string());
    // A directory is read in no particular order, so both lists are sorted before they are
    // compared. The comparison then shows that the built-in names and the map files match one to
    // one, but not in which order the maps are tried.
    std::sort(files.begin(), files.end());
    std::vector<std::string> tried(shippedMapNames().begin(), shippedMapNames().end());
    std::sort(tried.begin(), tried.end());
    EXPECT_EQ(tried, files);
    for (const std::string& name : files) {
        SCOPED_TRACE(name);
        std::ostringstream diag;
        std::unique_ptr<CodepageMap> map = readCodepageFile(kMaps + "/" + name + ".cp", diag);
        ASSERT_TRUE(map) << diag.str();
        // The program holds the map as the reader reads its file.
        auto held = std::find_if(shippedMaps().begin(), shippedMaps().end(),
                                 [&](const ShippedMap& shipped) { return shipped.name == name; });
        ASSERT_NE(held, shippedMaps().end());
        // The counter is wider than a byte, since an 8-bit one would wrap to 0 and never reach
        // 256.
        for (std::size_t b = 0; b < 256; ++b)
            EXPECT_EQ(held->words[b], map->lookup(static_cast<std::uint8_t>(b))) << b;
        std::string text;
        for (int b = 0x80; b < 256; ++b) {
            std::uint32_t word = map->lookup(static_cast<std::uint8_t>(b));
            // Only the word for an unassigned byte is left out. Other words with the top bit set
            // still carry a character, which the mask uncovers, so the text covers the whole upper
            // half of the map.
            if (word != 0x8000FFFDu)
                text::appendUtf8(text, word & 0x7FFFFFFFu);
        }
        TempDir dir;
        writeFile(dir / "in.po",
                  "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=UTF-8\\n\"\n\n"
                  "msgid \"a\"\nmsgstr \"" +
                      text + "\"\n");
        test::RunResult run = convert(dir, {"--to", "auto", "in.po", "-o", "xx.po"});
        EXPECT_EQ(run.exitCode, 0) << run.err;
        // windows-1258's U+01AF and U+0303 compose, and are written apart again.
        bool vietnamese = name == "windows-1258";
        // The two letters are neighbours in the map, so they join to U+1EEE, which windows-1258
        // has no byte for. Joining is reported before the choice of map and taking apart after it,
        // since only the chosen map makes it necessary.
        EXPECT_EQ(run.err,
                  std::string(vietnamese ? "in.po: note: translations brought to NFC: 1 combining "
                                           "mark joined to the letters before them, in 1 line "
                                           "[composed]\n"
                                         : "") +
                      "in.po: note: --to auto chose " + name + " [auto-chosen]\n" +
                      (vietnamese ? "in.po: note: 1 letter (1 distinct) written as base letter "
                                    "and combining marks, as windows-1258 holds them "
                                    "[decomposed]\n"
                                  : "") +
                      "in.po: note: converted to " + name + " into xx.po [converted]\n");
    }
}

TEST(ConvCommand, EveryShippedMapConvertsAsIconvDoes) {
    if (!std::filesystem::exists("/usr/bin/iconv"))
        GTEST_SKIP() << "no iconv";
    // Counts the maps really compared, because those that iconv does not know are passed over.
    int compared = 0;
    for (const auto& file : std::filesystem::directory_iterator(kMaps)) {
        if (file.path().extension() != ".cp")
            continue;
        std::string name = file.path().stem().string();
        SCOPED_TRACE(name);
        std::ostringstream diag;
        std::unique_ptr<CodepageMap> map = readCodepageFile(file.path().string(), diag);
        ASSERT_TRUE(map);
        // Every printable character beyond ASCII; Apple's logo and increment
        // sign, where glibc's older table differs, aside.
        std::string text;
        for (int b = 0xA0; b < 256; ++b) {
            std::uint32_t word = map->lookup(static_cast<std::uint8_t>(b));
            // Words with the top bit set are not compared. A quote or backslash would have to be
            // escaped in the catalog, while iconv gets the bare text, so the two outputs would
            // differ.
            if ((word >> 31) || (name == "macintosh" && (b == 0xC6 || b == 0xF0)) || word == '"' ||
                word == '\\')
                continue;
            text::appendUtf8(text, word);
        }
        // These bytes come after the upper ones, which does no harm: iconv and the converter get
        // the same text in the same order.
        for (int b = 0x80; b < 0xA0; ++b) {
            std::uint32_t word = map->lookup(static_cast<std::uint8_t>(b));
            if (!(word >> 31))
                text::appendUtf8(text, word);
        }
        TempDir dir;
        writeFile(dir / "text.txt", text);
        test::RunResult reference =
            runProgram("/usr/bin/iconv",
                       {"/usr/bin/iconv", "-f", "UTF-8", "-t", name, (dir / "text.txt").string()});
        // A failure here means that this iconv cannot convert to the named charset, so there is
        // nothing to compare with.
        if (reference.exitCode != 0)
            continue;
        writeFile(dir / "in.po",
                  "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=UTF-8\\n\"\n\n"
                  "msgid \"a\"\nmsgstr \"" +
                      text + "\"\n");
        test::RunResult run = convert(dir, {"--quiet", "--to", name, "in.po", "-o", "out.po"});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        // The bytes from iconv go into the expected catalog as they are, so a difference in a
        // single character fails the map named in the trace.
        EXPECT_EQ(readFile(dir / "out.po"),
                  "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=" + name +
                      "\\n\"\n\nmsgid \"a\"\nmsgstr \"" + reference.out + "\"\n");
        ++compared;
    }
    // Without a lower bound the test would pass even if iconv refused every map.
    EXPECT_GE(compared, 30);
}

} // namespace
} // namespace mkt
