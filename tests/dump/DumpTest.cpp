// dumptranslations run as a program: its three outputs, its refusals and its
// messages.
#include "dump/DumpCommand.h"
#include "tests/dump/DumpTestSupport.h"
#include "tests/loader/RawArchive.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>
#include <sstream>

namespace mkt::test {
namespace {

// Runs dumptranslations on small archives and compares its exit status, standard output and
// standard error with the text expected. A test usually fills a RawArchive, turns it into bytes
// with layOut, stores them in the test's own directory with write, and passes the returned path to
// runDump, or to measureDump where memory matters. GoogleTest builds a new fixture object for each
// test, so tests share no dir_. Two tests also go through the compiler, to read a dumped map back
// and to build an archive from the examples. One test calls dump::runDump inside this process,
// because it has to supply a broken output stream.
class DumpTranslations : public ::testing::Test {
protected:
    // Returns the full path as a string because the program prints its argument in summaries and
    // messages, so the expected texts are built from the same value. Writing a name twice in one
    // test reuses the same path.
    std::string write(const std::string& name, const std::string& bytes) {
        std::filesystem::path path = dir_ / name;
        writeFile(path, bytes);
        return path.string();
    }
    TempDir dir_;
};

// Covers escaping and the charset warning together: the second language has a tab in its code,
// quotes in its display name and an empty charset. The tab and quotes come out escaped, while the
// byte E7 comes out as it is.
TEST_F(DumpTranslations, SummarisesTheArchive) {
    RawArchive raw = workedExampleRaw();
    // The literal is split after \xE7 because a hex escape takes every hex digit that follows, and
    // the "a" of "ais" would become part of it.
    raw.languages.push_back({"x\ty",
                             "Fran\xE7"
                             "ais \"fr\"",
                             "",
                             {}});
    // This map does not serve the empty charset of language 1, so the warning still appears.
    // Language 0 gets none, although its ISO-8859-1 is not in the archive either, because that map
    // is built in.
    raw.maps.push_back({"latin2", {}});
    std::string path = write("t.dat", layOut(raw));
    RunResult run = runDump({path});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.err, "");
    // The size is a literal, so changing the worked example or the additions above means changing
    // 1165 too.
    EXPECT_EQ(run.out, path + ": 1165 bytes\n"
                              "message IDs: 2\n"
                              "languages: 2\n"
                              "  0: code \"de\", display name \"Deutsch\", charset \"ISO-8859-1\", "
                              "2 entries\n"
                              "  1: code \"x\\ty\", display name \"Fran\xE7"
                              "ais \\\"fr\\\"\", charset \"\", 0 entries\n"
                              "     no codepage map serves its charset, so mktranslations "
                              "would refuse it\n"
                              "codepage maps: 1\n"
                              "  0: \"latin2\"\n");
}

// A joined file is summarised, and dumped, as the one archive it reads as.
TEST_F(DumpTranslations, ReadsAJoinedFileAsOne) {
    // Entry 0 refers to "Quit" in this archive's own ID table. Once joined behind the two IDs of
    // the worked example, "Quit" is the third, so the reader must not take the 0 as an index into
    // the first table, where it would mean another message.
    RawArchive second;
    second.messageIds = {"Quit"};
    second.languages.push_back({"de", "Deutsch", "ISO-8859-1", {{0, "Beenden", std::nullopt}}});
    std::string first = layOut(workedExampleRaw());
    std::string path = write("t.dat", first + layOut(second));
    RunResult run = runDump({path});
    EXPECT_EQ(run.exitCode, 0);
    // Only the first line is compared here, up to the line feed; the total is the sum of both
    // sizes because the second archive directly follows the first.
    EXPECT_EQ(run.out.substr(0, run.out.find('\n')),
              path + ": " + std::to_string(first.size() + layOut(second).size()) +
                  " bytes, 2 archives joined");
    EXPECT_NE(run.out.find("message IDs: 3\n"), std::string::npos) << run.out;
    // Both archives have a language "de", so finding "Beenden" shows that asking for the code also
    // reaches the entries of the second archive.
    RunResult po = runDump({"--po", "de", path});
    EXPECT_NE(po.out.find("msgid \"Quit\"\nmsgstr \"Beenden\"\n"), std::string::npos) << po.out;
}

TEST_F(DumpTranslations, WritesALanguageAsPo) {
    std::string path = write("t.dat", layOut(workedExampleRaw()));
    // The Language line carries the display name "Deutsch", not the code "de", which appears
    // nowhere in the dump. An entry with a context gets a msgctxt line before its msgid.
    const std::string expected = "# Written by dumptranslations from a translation archive.\n"
                                 "msgid \"\"\n"
                                 "msgstr \"\"\n"
                                 "\"Language: Deutsch\\n\"\n"
                                 "\"MIME-Version: 1.0\\n\"\n"
                                 "\"Content-Type: text/plain; charset=ISO-8859-1\\n\"\n"
                                 "\"Content-Transfer-Encoding: 8bit\\n\"\n"
                                 "\n"
                                 "msgid \"Hello\"\n"
                                 "msgstr \"Hallo\"\n"
                                 "\n"
                                 "msgctxt \"menu\"\n"
                                 "msgid \"Open\"\n"
                                 "msgstr \"Oeffnen\"\n";
    // Choosing the language by code or by position must give the same bytes.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--po", "de", path}, {"--po-index", "0", path}}) {
        RunResult run = runDump(args);
        EXPECT_EQ(run.exitCode, 0) << args[0];
        EXPECT_EQ(run.err, "") << args[0];
        EXPECT_EQ(run.out, expected) << args[0];
    }
}

// Dumps a map whose words cover both states of bit 31 and the extreme values, checks the text,
// then compiles that text and compares all 256 words with the ones put in.
TEST_F(DumpTranslations, WritesEveryKindOfMappingWordSoThatItReadsBack) {
    RawArchive raw;
    RawMap map{"odd", {}};
    // Repeats the byte value in all four bytes of the word, so each word differs: 6 gives
    // 0x06060606, printed as 101058054. From 0x80 on bit 31 is set as well, and 0xFF gives
    // 0xFFFFFFFF, printed as "2147483647 1".
    for (std::uint32_t c = 0; c < 256; ++c)
        map.words[c] = c * 0x01010101u;
    // Words 1 to 5 sit at the edges of the split into 31 bits and a flag: 0x7FFFFFFF becomes
    // "2147483647 0", 0x80000000 becomes "0 1", and 0x80000005 becomes "5 1".
    map.words[1] = 0x7FFFFFFFu;
    map.words[2] = 0x80000000u;
    map.words[3] = 0xFFFFFFFFu;
    map.words[4] = 0xFFFFFFFEu;
    map.words[5] = 0x80000005u;
    raw.maps.push_back(map);
    std::string path = write("t.dat", layOut(raw));
    RunResult run = runDump({"--codepage", "odd", path});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out.substr(0, run.out.find("# 0x06")),
              "# Written by dumptranslations from a translation archive.\n"
              "# One line per byte value from 0: the mapping word without bit 31,\n"
              "# then 1 when bit 31 is set, else 0.\n"
              "0 0  # 0x00\n"
              "2147483647 0  # 0x01\n"
              "0 1  # 0x02\n"
              "2147483647 1  # 0x03\n"
              "2147483646 1  # 0x04\n"
              "5 1  # 0x05\n"
              "101058054 0  ");
    // The expected last line is 22 characters long, counting the line feeds at both ends; the
    // first one proves that the line starts there.
    EXPECT_EQ(run.out.substr(run.out.size() - 22), "\n2147483647 1  # 0xFF\n");

    // The dump is used unchanged as a mapping file, so its comment lines and the "# 0x00" remarks
    // must be acceptable to the compiler too.
    writeFile(dir_ / "odd.cp", run.out);
    RunResult compile = runCompiler(dir_.path(), {"odd.cp"});
    ASSERT_EQ(compile.exitCode, 0) << compile.err;
    loader::LoadError error;
    auto again = loader::TranslationArchive::open((dir_ / "translations.dat").string(), error);
    ASSERT_TRUE(again) << error.message();
    // Must be an ASSERT, since the loop below reads map 0.
    ASSERT_EQ(again->codepageCount(), 1u);
    for (std::uint32_t c = 0; c < 256; ++c)
        EXPECT_EQ(again->codepage(0).word(static_cast<std::uint8_t>(c)), map.words[c]) << c;
}

// --glyphs: the code points a language's translations use, through its map
// (bit 31 dropped, no scalar value as U+FFFD), the built-in maps, or UTF-8.
TEST_F(DumpTranslations, ListsTheGlyphsOfALanguage) {
    RawArchive raw;
    raw.messageIds = {"a", "b"};
    RawMap map{"odd", {}};
    for (std::uint32_t c = 0; c < 256; ++c)
        map.words[c] = c;
    // The four words test the conversion: 0x80000104 loses bit 31 and gives U+0104, 0x110000 lies
    // past the last code point, 0xD800 is a surrogate, and 0x1F600 is valid beyond 16 bits. The
    // middle two both become U+FFFD, which is listed once.
    map.words[0xA1] = 0x80000104u;
    map.words[0xA2] = 0x110000u;
    map.words[0xA3] = 0xD800u;
    map.words[0xA4] = 0x1F600u;
    raw.maps.push_back(map);
    // The charset "ODD" finds the map "odd", so case does not matter here, unlike for --codepage.
    // The context "c" adds no U+0063, and the "z" found in both translations is listed once, in
    // code point order.
    raw.languages.push_back({"pl", "Polski", "ODD", {{0, "\xA1\xA2z", {}}, {1, "\xA3\xA4z", "c"}}});
    raw.languages.push_back({"fr",
                             "Fran\xE7"
                             "ais",
                             "iso-8859-1",
                             {{0,
                               "\xE7"
                               "a",
                               {}}}});
    // C3 96 decodes to U+00D6, the line feed counts as a code point, and the empty translation
    // adds nothing.
    raw.languages.push_back({"de", "Deutsch", "utf-8", {{0, "\xC3\x96l\n", {}}, {1, "", {}}}});
    // E0 80 80 is an overlong form, which UTF-8 forbids. The fault is placed at byte 1, after the
    // "o", and the valid entry 0 before it must not reach the output.
    raw.languages.push_back({"bad", "Bad", "UTF-8", {{0, "ok", {}}, {1, "o\xE0\x80\x80", {}}}});
    // F0 announces four bytes but only three follow in all, so the error names byte 0, where the
    // sequence starts.
    raw.languages.push_back({"cut", "Cut", "utf-8", {{0, "\xF0\x9F\x98", {}}}});
    raw.languages.push_back({"ru", "Russkij", "koi8-r", {{0, "x", {}}}});
    std::string path = write("t.dat", layOut(raw));
    struct Case {
        const char* code;
        int exitCode;
        std::string out;
        std::string err;
    };
    const std::string prefix = "dumptranslations: " + path + ": ";
    const Case cases[] = {
        {"pl", 0, "U+007A\nU+0104\nU+FFFD\nU+1F600\n", ""},
        {"fr", 0, "U+0061\nU+00E7\n", ""},
        {"de", 0, "U+000A\nU+006C\nU+00D6\n", ""},
        {"bad", 1, "", prefix + "language 3: the translation of entry 1 is not UTF-8 (byte 1)\n"},
        {"cut", 1, "", prefix + "language 4: the translation of entry 0 is not UTF-8 (byte 0)\n"},
        {"ru", 1, "", prefix + "language 5: no codepage map serves its charset \"koi8-r\"\n"},
        {"en", 1, "", prefix + "no language with the code \"en\"\n"},
    };
    for (const Case& c : cases) {
        RunResult run = runDump({"--glyphs", c.code, path});
        EXPECT_EQ(run.exitCode, c.exitCode) << c.code;
        EXPECT_EQ(run.out, c.out) << c.code;
        EXPECT_EQ(run.err, c.err) << c.code;
    }
}

TEST_F(DumpTranslations, ShowsUsageOnHelpAndItsVersion) {
    RunResult run = runDump({"--help"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.err, "");
    // Searching backwards from position 0 can only match at the very start, so this checks that
    // the help begins with the usage line.
    EXPECT_EQ(run.out.rfind("Usage: dumptranslations [OPTION] FILE\n", 0), 0u) << run.out;
    EXPECT_NE(run.out.find("--version"), std::string::npos) << run.out;

    run = runDump({"--version"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out, "dumptranslations (mktranslations) " MKT_VERSION_STRING "\n");
}

// Output that is lost must change the exit status, or a script would take the empty result for a
// success.
TEST(DumpCommand, HelpAndVersionThatCannotBeWrittenAreNoSuccess) {
    for (const char* option : {"--help", "--version"}) {
        std::ostream broken(nullptr); // every write fails
        std::ostringstream err;
        EXPECT_EQ(dump::runDump({option}, broken, err), dump::kDumpFailure) << option;
        EXPECT_EQ(err.str(), "dumptranslations: cannot write to standard output\n") << option;
    }
}

// Runs dumptranslations with args, under an address space limit when one is
// given, for its status, messages and peak memory.
RunResult measureDump(const std::vector<std::string>& args, unsigned long addressLimit = 0) {
    std::vector<std::string> argv{MKT_DUMP_EXECUTABLE};
    argv.insert(argv.end(), args.begin(), args.end());
    RunOptions options;
    // Zero leaves the option as RunOptions sets it, so callers that only measure run without a
    // limit from here.
    if (addressLimit)
        options.addressSpaceLimit = addressLimit;
    return runProgram(MKT_DUMP_EXECUTABLE, argv, options);
}

// Endless and oversized files are refused from their header: a device that
// never ends, and the examples' archive with 1 GiB appended (a sparse file).
// The memory they take is compared with a run that loads nothing.
TEST_F(DumpTranslations, RefusesEndlessAndOverlongFilesInLittleMemory) {
    const std::filesystem::path examples = std::filesystem::path(MKT_SOURCE_DIR) / "examples";
    RunResult compile = runCompiler(
        dir_.path(), {(examples / "de.po").string(), (examples / "fr.po").string(),
                      (examples / "pl.po").string(), (examples / "iso-8859-2.cp").string()});
    ASSERT_EQ(compile.exitCode, 0) << compile.err;
    const std::filesystem::path big = dir_ / "big.dat";
    std::filesystem::copy_file(dir_ / "translations.dat", big);
    const std::uintmax_t archiveSize = std::filesystem::file_size(big);
    // The new size is the archive plus 2^30 bytes, which is the 1073741824 in the expected
    // message; the reported position is the old size, where the valid content ends.
    std::filesystem::resize_file(big, archiveSize + (std::uintmax_t{1} << 30));

    struct Case {
        std::string path;
        std::string err;
    };
    const Case cases[] = {
        {"/dev/zero", "dumptranslations: /dev/zero: at byte 0: bad magic: the file does not "
                      "begin with \"TRANSLATIONS\"\n"},
        {big.string(), "dumptranslations: " + big.string() + ": at byte " +
                           std::to_string(archiveSize) +
                           ": the file goes on after its last block: 1073741824 bytes too many\n"},
    };
    // Subtracting this leaves out what the program needs merely to start, so the bound of 10 MiB
    // applies to what handling the file adds. Reading the whole 1 GiB into memory would exceed it
    // about a hundredfold.
    const long baseline = measureDump({"--version"}).peakKilobytes;
    for (const Case& c : cases) {
        RunResult footprint = measureDump({c.path});
        EXPECT_EQ(footprint.exitCode, 1) << c.path;
        EXPECT_EQ(footprint.err, c.err);
        EXPECT_LT(footprint.peakKilobytes - baseline, 10 * 1024) << c.path;
        // For the record, never checked: the time it took.
        std::cout << c.path << ": " << footprint.peakKilobytes << " KiB peak (" << baseline
                  << " KiB for --version), " << footprint.seconds << " s\n";
    }
}

#ifndef MKT_SANITIZED
// An archive larger than the memory the run may take ends in the one-line
// message and status 1, not in an abort. (The sanitizers reserve more address
// space than any such limit allows, so the case runs without them only.)
TEST_F(DumpTranslations, TurnsRunningOutOfMemoryIntoItsMessage) {
    RawArchive raw;
    raw.maps.resize(32767, RawMap{std::nullopt, {}}); // 32 MiB of mapping words
    const std::string path = write("maps.dat", layOut(raw));
    // 24 MiB is less than the mapping words alone, which take 32767 times 1024 bytes, so the
    // archive cannot fit whatever else the program uses.
    RunResult footprint = measureDump({path}, 24u << 20);
    EXPECT_EQ(footprint.exitCode, 1);
    EXPECT_EQ(footprint.err, "dumptranslations: " + path + ": out of memory\n");
    // The same file loads without the limit, which shows that the failure above came from the
    // memory and not from the archive.
    RunResult full = runDump({path});
    EXPECT_EQ(full.exitCode, 0) << full.err;
}
#endif

// Status 2 stands for a wrong command line and ends with the hint to --help; status 1 stands for a
// problem with the file or its content and names the path. In both cases standard output stays
// empty.
TEST_F(DumpTranslations, ReportsEachProblemInOneLine) {
    RawArchive raw = workedExampleRaw();
    raw.maps.push_back({"latin2", {}});
    const std::string t = write("t.dat", layOut(raw));
    std::string badVersion = layOut(raw);
    // The magic "TRANSLATIONS" fills bytes 0 to 11, so byte 12 is the first one of the version.
    badVersion[12] = 2;
    const std::string bad = write("bad.dat", badVersion);
    const std::string missing = (dir_ / "missing.dat").string();
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        std::string err;
    };
    const std::string see = " (see dumptranslations --help)\n";
    // The archive holds one language and one map, so position 1 is already one too far. "DE" and
    // "Latin2" fail because codes and map names are matched by exact case.
    const Case cases[] = {
        {{}, 2, "dumptranslations: no FILE given" + see},
        {{"--bogus", t}, 2, "dumptranslations: unknown option \"--bogus\"" + see},
        {{"--po"}, 2, "dumptranslations: option --po needs a value" + see},
        {{"--po", "de", "--codepage", "latin2", t},
         2,
         "dumptranslations: only one of --po, --po-index, --codepage, --codepage-index and "
         "--glyphs may "
         "be given" +
             see},
        {{t, t}, 2, "dumptranslations: only one FILE may be given" + see},
        {{"--po-index", "-1", t},
         2,
         "dumptranslations: \"-1\" is not a position (decimal digits from 0)" + see},
        {{"--po", "xx", t}, 1, "dumptranslations: " + t + ": no language with the code \"xx\"\n"},
        {{"--po", "DE", t}, 1, "dumptranslations: " + t + ": no language with the code \"DE\"\n"},
        {{"--po-index", "1", t},
         1,
         "dumptranslations: " + t + ": no language at position 1; the archive has 1\n"},
        {{"--codepage", "Latin2", t},
         1,
         "dumptranslations: " + t + ": no codepage map named \"Latin2\"\n"},
        {{"--codepage", "ascii", t},
         1,
         "dumptranslations: " + t +
             ": no codepage map named \"ascii\"; the built-in maps ascii and iso-8859-1 are "
             "never in an archive\n"},
        {{"--codepage-index", "1", t},
         1,
         "dumptranslations: " + t + ": no codepage map at position 1; the archive has 1\n"},
        {{bad},
         1,
         "dumptranslations: " + bad + ": at byte 12: unsupported version 2, expected 3\n"},
        {{"--po", "de", bad},
         1,
         "dumptranslations: " + bad + ": at byte 12: unsupported version 2, expected 3\n"},
        {{missing}, 1, "dumptranslations: " + missing + ": cannot open \"" + missing + "\"\n"},
    };
    for (const Case& c : cases) {
        RunResult run = runDump(c.args);
        // The case without arguments has no first element to use as a label.
        std::string what = c.args.empty() ? "(no arguments)" : c.args[0];
        EXPECT_EQ(run.exitCode, c.exitCode) << what;
        EXPECT_EQ(run.err, c.err) << what;
        EXPECT_EQ(run.out, "") << what;
    }
}

// Content the format allows but no PO file can give the compiler is refused
// rather than dumped as a file that would compile into something else.
TEST_F(DumpTranslations, RefusesLanguagesThatNoPoFileCanReproduce) {
    struct Case {
        const char* what;
        RawLanguage language;
        const char* err; // after "language 0 cannot be written as a PO file: "
    };
    // One byte more than the 1023 that a translation may have.
    const std::string big(1024, 'x');
    // Some cases differ little from ones that do work. A leading blank is lost in a Language line,
    // and only a display name equal to the code can do without that line. A display name holding
    // "charset=" needs a real charset line before it, which an empty charset cannot give, so "y"
    // would be read as the charset.
    const Case cases[] = {
        {"empty translation",
         {"de", "de", "", {{0, "", std::nullopt}}},
         "entry 0 cannot be written: its translation is empty, which a PO file leaves "
         "untranslated"},
        {"absent translation",
         {"de", "de", "", {{0, std::nullopt, std::nullopt}}},
         "entry 0 cannot be written: its translation is absent"},
        {"present empty context",
         {"de", "de", "", {{0, "x", ""}}},
         "entry 0 cannot be written: its context is present but empty, which a PO file cannot "
         "express"},
        {"redundant context entry",
         {"de", "de", "", {{0, "x", std::nullopt}, {0, "x", "c"}}},
         "entry 1 cannot be written: it repeats the translation of its message's entry without "
         "context"},
        {"translation too long",
         {"de", "de", "", {{0, big, std::nullopt}}},
         "entry 0 cannot be written: its translation is longer than 1023 bytes"},
        {"empty message ID",
         {"de", "de", "", {{0, "x", std::nullopt}}},
         "entry 0 cannot be written: its message ID is empty, which would make it a PO header"},
        {"code with a dot",
         {"de.x", "de.x", "", {}},
         "the code \"de.x\" cannot be the name of a PO file"},
        {"absent charset", {"de", "de", std::nullopt, {}}, "the display name or charset is absent"},
        {"display name with a leading blank",
         {"de", " Deutsch", "", {}},
         "no PO header gives back the display name \" Deutsch\" and the charset \"\""},
        {"display name with a line feed",
         {"de", "Deutsch\nx", "", {}},
         "no PO header gives back the display name \"Deutsch\\nx\" and the charset \"\""},
        {"empty charset but a charset= in the display name",
         {"de", "x charset=y", "", {}},
         "no PO header gives back the display name \"x charset=y\" and the charset \"\""},
    };
    for (const Case& c : cases) {
        RawArchive raw;
        raw.messageIds = {"a", "b"};
        // Entry 0 points at message 0, so the empty ID has to come first. The case is recognised
        // by its label, so renaming the label there means renaming it here; the std::string makes
        // this compare text, not pointers.
        if (std::string(c.what) == "empty message ID")
            raw.messageIds = {"", "a"};
        raw.languages.push_back(c.language);
        std::string path = write("t.dat", layOut(raw));
        // Selecting by position works whatever the code is, "de.x" included, and matches the
        // "language 0" in the expected message.
        RunResult run = runDump({"--po-index", "0", path});
        EXPECT_EQ(run.exitCode, 1) << c.what;
        EXPECT_EQ(run.err, "dumptranslations: " + path +
                               ": language 0 cannot be written as a PO file: " + c.err + "\n")
            << c.what;
        EXPECT_EQ(run.out, "") << c.what;
    }
}

} // namespace
} // namespace mkt::test
