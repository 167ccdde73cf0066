// dumptranslations run as a program: its three outputs, its refusals and its
// messages.
#include "tests/loader/LoaderTestSupport.h"
#include "tests/loader/RawArchive.h"

#include <gtest/gtest.h>

namespace mkt::test {
namespace {

// The fixture archive most tests here start from. Entries name their message by position in
// messageIds, so {1, "Oeffnen", "menu"} translates "Open", and std::nullopt as the last member
// makes an entry without context. Laid out it takes 103 bytes, a number that the size in the
// summary test builds on.
RawArchive workedExample() {
    RawArchive raw;
    raw.messageIds = {"Hello", "Open"};
    raw.languages.push_back(
        {"de", "Deutsch", "ISO-8859-1", {{0, "Hallo", std::nullopt}, {1, "Oeffnen", "menu"}}});
    return raw;
}

// GoogleTest makes a new fixture object for each test, so each test gets its own folder, and files
// called "t.dat" in different tests never meet.
class DumpTranslations : public ::testing::Test {
protected:
    // Gives back the full path as a string because it serves twice: as the program's FILE argument
    // and as the text expected in front of its messages.
    std::string write(const std::string& name, const std::string& bytes) {
        std::filesystem::path path = dir_ / name;
        writeFile(path, bytes);
        return path.string();
    }
    TempDir dir_;
};

TEST_F(DumpTranslations, SummarisesTheArchive) {
    RawArchive raw = workedExample();
    // This language tests the quoting: a tab in the code, and a byte above 0x7F and quotes in the
    // display name. The literal is split after \xE7 because the following "a" is a hex digit and
    // would be taken into the escape.
    raw.languages.push_back({"x\ty",
                             "Fran\xE7"
                             "ais \"fr\"",
                             "",
                             {}});
    raw.maps.push_back({"latin2", {}});
    std::string path = write("t.dat", layOut(raw));
    RunResult run = runDump({path});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.err, "");
    // 1165 bytes are the 103 of the worked example, 29 for the second language (2 for its block
    // size, 22 for its two names, 5 for its block), 9 for the map's name and 1024 for its words.
    // The tab and the quotes come out escaped, while the byte 0xE7 passes through as it is.
    EXPECT_EQ(run.out, path + ": 1165 bytes\n"
                              "message IDs: 2\n"
                              "languages: 2\n"
                              "  0: code \"de\", display name \"Deutsch\", charset \"ISO-8859-1\", "
                              "2 entries\n"
                              "  1: code \"x\\ty\", display name \"Fran\xE7"
                              "ais \\\"fr\\\"\", charset \"\", 0 entries\n"
                              "codepage maps: 1\n"
                              "  0: \"latin2\"\n");
}

TEST_F(DumpTranslations, WritesALanguageAsPo) {
    std::string path = write("t.dat", layOut(workedExample()));
    // The Language header carries the display name "Deutsch", not the code "de", which appears
    // nowhere in the output. The entry without context gets no msgctxt line at all; an empty one
    // would be a different statement.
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
    // Choosing by code and choosing by position must give the same bytes. args[0] holds the
    // option, so a failure tells which of the two went wrong.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--po", "de", path}, {"--po-index", "0", path}}) {
        RunResult run = runDump(args);
        EXPECT_EQ(run.exitCode, 0) << args[0];
        EXPECT_EQ(run.err, "") << args[0];
        EXPECT_EQ(run.out, expected) << args[0];
    }
}

TEST_F(DumpTranslations, WritesEveryKindOfMappingWordSoThatItReadsBack) {
    RawArchive raw;
    RawMap map{"odd", {}};
    // Multiplying by 0x01010101 repeats c in all four bytes of the word, so words differ from one
    // another and those from c = 128 on have bit 31 set. For c = 6 the word is 0x06060606, printed
    // as 101058054.
    for (std::uint32_t c = 0; c < 256; ++c)
        map.words[c] = c * 0x01010101u;
    // Words 1 to 5 are replaced by border values: all bits but 31, bit 31 alone, all bits, all
    // bits but the lowest, and a small number with bit 31 set. The last, 0x80000005, must print as
    // "5 1".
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
    // The last line with the line feed before it is 22 characters long. Including that line feed
    // proves that the number starts its line and is not the tail of a longer one.
    EXPECT_EQ(run.out.substr(run.out.size() - 22), "\n2147483647 1  # 0xFF\n");

    // The dump goes to the compiler unchanged, under the relative name that the compiler is given
    // when it runs in this folder. The archive it writes there is then opened with the loader.
    writeFile(dir_ / "odd.cp", run.out);
    RunResult compile = runCompiler(dir_.path(), {"odd.cp"});
    ASSERT_EQ(compile.exitCode, 0) << compile.err;
    loader::LoadError error;
    auto again = loader::TranslationArchive::open((dir_ / "translations.dat").string(), error);
    ASSERT_TRUE(again) << error.message();
    // An assertion rather than an expectation, since the loop below asks for map 0 and needs it to
    // be there.
    ASSERT_EQ(again->codepageCount(), 1u);
    for (std::uint32_t c = 0; c < 256; ++c)
        EXPECT_EQ(again->codepage(0).word(static_cast<std::uint8_t>(c)), map.words[c]) << c;
}

TEST_F(DumpTranslations, ShowsUsageOnHelp) {
    RunResult run = runDump({"--help"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.err, "");
    // rfind with position 0 can match only at the very start, so this checks how the output begins
    // and leaves the rest of the help text free to change.
    EXPECT_EQ(run.out.rfind("Usage: dumptranslations [OPTION] FILE\n", 0), 0u) << run.out;
}

// The version comes from the build, and the option is answered before any
// archive is looked for.
TEST_F(DumpTranslations, ShowsVersionWithoutReadingAnArchive) {
    RunResult run = runDump({"--version", (dir_ / "missing.dat").string()});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.err, "");
    // The expected line is joined by the preprocessor, so MKT_VERSION_STRING has to be a string
    // literal. The file named above is never created, yet the run must succeed.
    EXPECT_EQ(run.out, "dumptranslations " MKT_VERSION_STRING "\n");
}

// Checks the exit code, the whole error text and an empty standard output for each case. Code 2
// stands for a wrong command line and ends in the hint at --help; code 1 stands for an archive
// that can't be read or lacks what was asked for.
TEST_F(DumpTranslations, ReportsEachProblemInOneLine) {
    RawArchive raw = workedExample();
    raw.maps.push_back({"latin2", {}});
    const std::string t = write("t.dat", layOut(raw));
    std::string badVersion = layOut(raw);
    // Byte 12 follows the twelve bytes of the magic and holds the format version. Everything else
    // stays valid, so the version is the only thing to refuse.
    badVersion[12] = 2;
    const std::string bad = write("bad.dat", badVersion);
    const std::string missing = (dir_ / "missing.dat").string();
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        std::string err;
    };
    const std::string see = " (see dumptranslations --help)\n";
    // Names given to --po and --codepage are compared exactly, so "DE" and "Latin2" find nothing.
    // Positions count from 0, so 1 is already past the end with one language or one map. "ascii"
    // gets a longer answer because it names a built-in map.
    const Case cases[] = {
        {{}, 2, "dumptranslations: no FILE given" + see},
        {{"--bogus", t}, 2, "dumptranslations: unknown option \"--bogus\"" + see},
        {{"--po"}, 2, "dumptranslations: option --po needs a value" + see},
        {{"--po", "de", "--codepage", "latin2", t},
         2,
         "dumptranslations: only one of --po, --po-index, --codepage and --codepage-index may "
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
        // The first case has no arguments, so args[0] would read past the end of an empty vector.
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
    // One byte above the longest translation accepted, 1023 bytes.
    const std::string big(1024, 'x');
    // Each language is valid for the loader but has one trait that a PO file would lose or change.
    // In the redundant case, a lookup with context "c" falls back to the entry without context and
    // gives "x" anyway, so the second entry adds nothing.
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
        // Two message IDs in ascending order, as the format demands. Every entry in the table
        // points at position 0, so only that ID matters.
        raw.messageIds = {"a", "b"};
        // The label doubles as a switch: rewording "empty message ID" in the table would silently
        // drop this special case. The empty ID comes first because it sorts before "a". Wrapping
        // c.what in std::string compares the characters instead of two pointers.
        if (std::string(c.what) == "empty message ID")
            raw.messageIds = {"", "a"};
        raw.languages.push_back(c.language);
        std::string path = write("t.dat", layOut(raw));
        // Selecting by position keeps the language's code out of the choice, so a code such as
        // "de.x" is judged only as a file name.
        RunResult run = runDump({"--po-index", "0", path});
        EXPECT_EQ(run.exitCode, 1) << c.what;
        EXPECT_EQ(run.err, "dumptranslations: " + path +
                               ": language 0 cannot be written as a PO file: " + c.err + "\n")
            << c.what;
        // The refusal must come before the first byte of output, or a redirected run would leave
        // part of a PO file behind.
        EXPECT_EQ(run.out, "") << c.what;
    }
}

} // namespace
} // namespace mkt::test
