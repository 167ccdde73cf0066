// Whole runs of the built mktranslations: archives byte for byte, messages
// exactly, exit codes, and what happens to translations.dat on failure.
#include "tests/support/ArchiveExamples.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace mkt {
namespace {

namespace fs = std::filesystem;
using test::entriesOf;
using test::hexBytes;
using test::TempDir;
using test::toHex;

// Runs the compiler in a fresh temporary directory for each scenario and compares exit status,
// standard error and the resulting archive with exact expectations. Inputs are laid down with put,
// run starts the program there and gathers what it left behind into an Outcome, and expectArchive
// compares the bytes. Cases that need a size limit or another working directory call runProgram
// directly with RunOptions instead. Several write-failure cases also list the directory
// afterwards, so a leftover temporary file is noticed as well as a damaged old archive.
constexpr int kExitFailure = 255; // the status -1 as a process exit code
// A codepage line's second number ends up in this single bit of the mapping word: the line "257 7"
// is expected as 0x80000101, so the 7 itself is not kept.
constexpr std::uint32_t kBit31 = 0x80000000u;

// Writes name (which may hold folders) below dir.
void put(const TempDir& dir, const std::string& name, const std::string& text) {
    fs::path path = dir / name;
    // Names such as "maps/latin2.cp" need their folder first. For a plain name the parent is the
    // temporary directory itself, which exists already, and create_directories accepts that
    // without an error.
    fs::create_directories(path.parent_path());
    test::writeFile(path, text);
}

// What one run left behind, read after the process has ended. The optional keeps a missing archive
// apart from an empty one.
struct Outcome {
    int exitCode = 0;
    std::string err;
    std::optional<std::string> archive; // nothing: no translations.dat
};

Outcome run(const TempDir& dir, const std::vector<std::string>& args) {
    test::RunResult result = test::runCompiler(dir.path(), args);
    // Checked here so that each test going through run covers it. It is a non-fatal check, so the
    // outcome is still collected and the test's own checks can add their details.
    EXPECT_EQ(result.out, "") << "nothing goes to standard output";
    Outcome outcome;
    outcome.exitCode = result.exitCode;
    outcome.err = result.err;
    if (fs::exists(dir / "translations.dat"))
        outcome.archive = test::readFile(dir / "translations.dat");
    return outcome;
}

// A PO file with only a header naming charset.
std::string headerOnlyPo(const std::string& charset) {
    // There is no Language field, so the display name falls back to the language code. The text
    // ends right after the header without a blank line; a caller that appends entries has to start
    // with a line feed.
    return "msgid \"\"\n"
           "msgstr \"\"\n"
           "\"Content-Type: text/plain; charset=" +
           charset + "\\n\"\n";
}

// A codepage file of 256 identity lines, or of count lines.
std::string identityCodepage(int count = 256) {
    // The line "-1 0" maps a byte to itself: at position 65 it gives the word 65. The comment line
    // takes up no position, so a count of 256 makes a complete map and 255 makes a file that is
    // rejected for its number of mappings.
    std::string text = "# identity\n";
    for (int i = 0; i < count; ++i)
        text += "-1 0\n";
    return text;
}

// A German catalog of two entries (Hello without context, Open in context
// "menu") with the comments, references and header that a translator's tools
// leave.
const char kGermanPo[] = R"(# German translations for the demo.
# This file is distributed under the same license as the demo.
#
msgid ""
msgstr ""
"Project-Id-Version: demo 1.0\n"
"Language: Deutsch\n"
"MIME-Version: 1.0\n"
"Content-Type: text/plain; charset=ISO-8859-1\n"
"Content-Transfer-Encoding: 8bit\n"

#: src/menu.c:12
msgctxt "menu"
msgid "Open"
msgstr "Oeffnen"

#. Shown at start-up.
#: src/main.c:3
msgid "Hello"
msgstr "Hallo"

#, fuzzy
msgid "Close"
msgstr "Schliessen"

#: src/main.c:9
msgid "Save"
msgstr ""
)";

std::string workedExample() {
    return test::workedExampleArchive();
}

void expectArchive(const Outcome& outcome, const std::string& expected) {
    // The fatal assertion keeps the next line from dereferencing an empty optional. It leaves only
    // this function, so the calling test goes on with its remaining checks.
    ASSERT_TRUE(outcome.archive) << "no translations.dat; stderr: " << outcome.err;
    // Compared as hex text, since a mismatch in raw bytes with zeros and control characters would
    // be hard to read in the failure output.
    EXPECT_EQ(toHex(*outcome.archive), toHex(expected));
}

// A run without any catalog is a success that still writes an archive. A PO file that cannot be
// opened counts as no catalog and causes neither a message nor a failing status.
TEST(Run, WithoutPoFilesWritesThe25ByteArchive) {
    struct Case {
        const char* what;
        std::vector<std::string> args;
    };
    // The arguments "x" and "" are shorter than the two characters that decide an argument's kind,
    // so they test that the suffix check copes with short strings.
    const Case cases[] = {
        {"no arguments", {}},
        {"only ignored arguments", {"de.pot", "notes.txt", "x", "", "de.po.bak"}},
        {"a missing PO file", {"missing.po"}},
    };
    for (const Case& c : cases) {
        TempDir dir;
        // Present but ignored: their names do not end in po or cp.
        put(dir, "de.pot", headerOnlyPo("UTF-8"));
        // Its charset has no map, so reading this file by mistake would end the run with the
        // charset error instead of status 0.
        put(dir, "de.po.bak", headerOnlyPo("UTF-8"));
        Outcome outcome = run(dir, c.args);
        EXPECT_EQ(outcome.exitCode, 0) << c.what;
        EXPECT_EQ(outcome.err, "") << c.what;
        SCOPED_TRACE(c.what);
        expectArchive(outcome, test::emptyArchive());
    }
}

// Of the four messages in the catalog two reach the archive: Close is marked fuzzy and Save has an
// empty translation, so neither leaves an ID or an entry.
TEST(Run, WorkedExampleFromPoFile) {
    TempDir dir;
    put(dir, "de.po", kGermanPo);
    Outcome outcome = run(dir, {"de.po"});
    EXPECT_EQ(outcome.exitCode, 0);
    EXPECT_EQ(outcome.err, "");
    // Guards the expectation itself before it is compared. Other cases build on the same 103
    // bytes, such as the codepage test's total and the 64-byte file size limit.
    ASSERT_EQ(workedExample().size(), 103u);
    expectArchive(outcome, workedExample());
}

// Builds a map file and the words expected from it side by side, one position per loop step. Even
// positions use the identity line, odd ones an explicit value with a flag and a trailing remark,
// and the last position a negative value other than -1.
TEST(Run, CodepageFileAddsNameAndWords) {
    TempDir dir;
    put(dir, "de.po", kGermanPo);
    // Neither the comment nor the blank line may use up a byte position; otherwise all the words
    // after them would be shifted.
    std::string latin2 = "# latin2 for tests\n\n";
    std::vector<std::uint32_t> words;
    for (std::uint32_t i = 0; i < 255; ++i) {
        if (i % 2 == 0) {
            latin2 += "-1 0\n";
            words.push_back(i);
        } else {
            // For i = 1 this writes "257 7 remark". The value 0x101 with bit 31 set gives
            // 0x80000101, and the text after the second number is ignored.
            latin2 += std::to_string(0x100 + i) + " 7 remark\n";
            words.push_back((0x100 + i) | kBit31);
        }
        // Comments are also scattered between the mappings, after positions 0, 16, 32 and so on,
        // to show that they are skipped there and not just at the top.
        if (i % 16 == 0)
            latin2 += "# row " + std::to_string(i / 16) + "\n";
    }
    // This is position 255, which completes the 256 lines. Only -1 stands for the byte's own
    // value; -2 is stored as its 32-bit pattern 0xFFFFFFFE, in which bit 31 is set although the
    // flag is 0.
    latin2 += "-2 0\n";
    words.push_back(0xFFFFFFFEu);
    put(dir, "maps/latin2.cp", latin2);

    Outcome outcome = run(dir, {"de.po", "maps/latin2.cp"});
    EXPECT_EQ(outcome.exitCode, 0);
    EXPECT_EQ(outcome.err, "");
    std::string expected = test::workedExampleArchive(true);
    // Words are stored with the highest byte first, so 0x80000101 is appended as 80 00 01 01.
    for (std::uint32_t word : words)
        for (int shift = 24; shift >= 0; shift -= 8)
            expected.push_back(static_cast<char>((word >> shift) & 0xFF));
    // The name latin2 takes 9 bytes: a two-byte length, six letters and a terminating zero. The
    // 256 words of four bytes make up the other 1024.
    ASSERT_EQ(expected.size(), 103u + 9 + 1024);
    expectArchive(outcome, expected);
}

// The only message has no translation, so it adds neither an ID nor an entry. The language is
// still recorded with its name and charset, and the run succeeds.
TEST(Run, LanguageWithoutEntries) {
    TempDir dir;
    put(dir, "fr.po",
        "msgid \"\"\nmsgstr \"\"\n\"Language: Francais\\n\"\n"
        "\"Content-Type: text/plain; charset=ascii\\n\"\n\n"
        "msgid \"Hello\"\nmsgstr \"\"\n");
    Outcome outcome = run(dir, {"fr.po"});
    EXPECT_EQ(outcome.exitCode, 0);
    EXPECT_EQ(outcome.err, "");
    expectArchive(outcome, hexBytes("54 52 41 4E 53 4C 41 54 49 4F 4E 53 03 00 01 00 00"
                                    "00 10 00 00 00 02 00 0A"
                                    "00 03 66 72 00 00 09 46 72 61 6E 63 61 69 73 00"
                                    "00 00"
                                    "00 00 00 06 61 73 63 69 69 00"));
}

// The language code is the file name up to its dot, which leaves nothing for ".po". An empty code
// is accepted and the entry is stored as usual.
TEST(Run, EmptyLanguageCode) {
    TempDir dir;
    // The leading line feed puts a blank line between the header, which ends without one, and the
    // first entry.
    put(dir, ".po", headerOnlyPo("ascii") + "\nmsgid \"Yes\"\nmsgstr \"Ja\"\n");
    Outcome outcome = run(dir, {".po"});
    EXPECT_EQ(outcome.exitCode, 0);
    EXPECT_EQ(outcome.err, "");
    expectArchive(outcome, hexBytes("54 52 41 4E 53 4C 41 54 49 4F 4E 53 03 00 01 00 00"
                                    "00 06 00 00 00 08 00 13"
                                    "00 01 00 00 01 00"
                                    "00 01 00 04 59 65 73 00"
                                    "00 01 00 06 61 73 63 69 69 00"
                                    "00 00 00 03 4A 61 00 00 00"));
}

// The suffix test ignores case and does not need a dot: "xpo" is read as a PO file and keeps its
// whole name as the language code. Folders are dropped from the name, and languages appear in
// argument order even with the codepage argument between them.
TEST(Run, ArgumentsClassifiedByTheirLastTwoCharacters) {
    TempDir dir;
    put(dir, "DE.PO", headerOnlyPo("ascii"));
    put(dir, "dir/x.Po", headerOnlyPo("ascii"));
    put(dir, "xpo", headerOnlyPo("ascii"));
    put(dir, "LATIN2.CP", identityCodepage());
    // Would fail the charset check, or add a language, if they were read.
    put(dir, "de.po.bak", headerOnlyPo("UTF-8"));
    put(dir, "de.pot", headerOnlyPo("UTF-8"));
    // The letters cp occur in this name, but its last two characters are "pp". Were it read as a
    // map, its text would bring an error message and break the check for empty standard error.
    put(dir, "x.cpp", "not a codepage file");
    Outcome outcome =
        run(dir, {"DE.PO", "de.po.bak", "dir/x.Po", "de.pot", "x.cpp", "LATIN2.CP", "xpo", "p"});
    EXPECT_EQ(outcome.exitCode, 0);
    EXPECT_EQ(outcome.err, "");
    std::string expected = hexBytes("54 52 41 4E 53 4C 41 54 49 4F 4E 53 03 00 03 00 01"
                                    "00 1E 00 09 00 02 00 0A 00 0A 00 0A"
                                    // DE, DE; x, x; xpo, xpo
                                    "00 03 44 45 00 00 03 44 45 00 00 02 78 00 00 02 78 00"
                                    "00 04 78 70 6F 00 00 04 78 70 6F 00"
                                    // LATIN2
                                    "00 07 4C 41 54 49 4E 32 00"
                                    "00 00"
                                    "00 00 00 06 61 73 63 69 69 00"
                                    "00 00 00 06 61 73 63 69 69 00"
                                    "00 00 00 06 61 73 63 69 69 00");
    // Identity words are the byte value in four bytes, highest first: three zeros and then i.
    // Appending a char adds exactly one byte, for i = 0 too.
    for (std::uint32_t i = 0; i < 256; ++i)
        expected += hexBytes("00 00 00") + static_cast<char>(i);
    expectArchive(outcome, expected);
}

// The charset check comes after all arguments have been read, so a map may follow the catalog that
// needs it. A codepage file that cannot be used prints its message at once but does not decide the
// exit status; the run fails only when a catalog's charset finds no map in the end.
TEST(Run, CharsetCheck) {
    const std::string utf8Missing = "ERROR: No codepage mapping for codepage \"UTF-8\" present!\n";
    // With a failing exitCode no archive may exist. With status 0 the archive is compared in full
    // when archive is set, and otherwise only its first 12 bytes are looked at.
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::string>> files;
        std::vector<std::string> args;
        std::string err;
        int exitCode;
        std::optional<std::string> archive; // exact bytes, when the case fixes them
    };
    // Messages about codepage files end without a line feed, so the next message follows on the
    // same line, as the joined expectations show. A rejected map does not occupy its name: after
    // a/UTF-8.cp fails, b/utf-8.cp still serves the catalog. In broken.cp the blanks before the #
    // make the line malformed, since a comment must begin in the first column.
    const Case cases[] = {
        {"built-in maps in any case",
         {{"a.po", headerOnlyPo("ISO-8859-1")},
          {"b.po", headerOnlyPo("iso-8859-1")},
          {"c.po", headerOnlyPo("Iso-8859-1")},
          {"d.po", headerOnlyPo("ASCII")},
          {"e.po", headerOnlyPo("ascii")},
          {"f.po", headerOnlyPo("aScIi")}},
         {"a.po", "b.po", "c.po", "d.po", "e.po", "f.po"},
         "",
         0,
         std::nullopt},
        {"UTF-8 without a map",
         {{"de.po", headerOnlyPo("UTF-8")}},
         {"de.po"},
         utf8Missing,
         kExitFailure,
         std::nullopt},
        {"UTF-8 with a map of another case",
         {{"de.po", headerOnlyPo("UTF-8")}, {"maps/Utf-8.cp", identityCodepage()}},
         {"maps/Utf-8.cp", "de.po"},
         "",
         0,
         std::nullopt},
        {"codepage argument after the PO argument",
         {{"de.po", headerOnlyPo("UTF-8")}, {"utf-8.cp", identityCodepage()}},
         {"de.po", "utf-8.cp"},
         "",
         0,
         std::nullopt},
        {"empty charset",
         {{"de.po", "msgid \"Yes\"\nmsgstr \"Ja\"\n"}},
         {"de.po"},
         "ERROR: No codepage mapping for codepage \"\" present!\n",
         kExitFailure,
         std::nullopt},
        {"empty charset and a map with the empty name",
         {{"de.po", "msgid \"Yes\"\nmsgstr \"Ja\"\n"}, {".cp", identityCodepage()}},
         {"de.po", ".cp"},
         "",
         0,
         std::nullopt},
        {"only the first failing catalog, in argument order",
         {{"de.po", headerOnlyPo("UTF-8")},
          {"ok.po", headerOnlyPo("ascii")},
          {"ru.po", headerOnlyPo("KOI8-R")}},
         {"ok.po", "ru.po", "de.po"},
         "ERROR: No codepage mapping for codepage \"KOI8-R\" present!\n",
         kExitFailure,
         std::nullopt},
        {"failing codepage file that a catalog needs",
         {{"de.po", headerOnlyPo("UTF-8")}, {"UTF-8.cp", identityCodepage(255)}},
         {"UTF-8.cp", "de.po"},
         "ERROR: File \"UTF-8.cp\" does not contain mappings for exactly 256 "
         "characters!" +
             utf8Missing,
         kExitFailure,
         std::nullopt},
        {"failing codepage files that no catalog needs",
         {{"broken.cp", "0 0\n  # remark\n"}},
         {"missing.cp", "broken.cp"},
         "ERROR: Could not open file \"missing.cp\"!ERROR: Line \"  # remark\" is malformed!",
         0,
         test::emptyArchive()},
        {"failing codepage file and another of the same name",
         {{"de.po", headerOnlyPo("UTF-8")},
          {"a/UTF-8.cp", identityCodepage(255)},
          {"b/utf-8.cp", identityCodepage()}},
         {"a/UTF-8.cp", "de.po", "b/utf-8.cp"},
         "ERROR: File \"a/UTF-8.cp\" does not contain mappings for exactly 256 characters!",
         0,
         std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        for (const auto& [name, text] : c.files)
            put(dir, name, text);
        Outcome outcome = run(dir, c.args);
        EXPECT_EQ(outcome.exitCode, c.exitCode);
        EXPECT_EQ(outcome.err, c.err);
        if (c.exitCode != 0) {
            // The directory starts without an archive in each case, so finding one here means that
            // output was written before the check.
            EXPECT_FALSE(outcome.archive) << "a failed check writes nothing";
            continue;
        }
        if (c.archive) {
            expectArchive(outcome, *c.archive);
            continue;
        }
        // Fatal, because the next line dereferences the optional; a failure here ends the test
        // without trying the remaining cases.
        ASSERT_TRUE(outcome.archive);
        EXPECT_EQ(outcome.archive->substr(0, 12), "TRANSLATIONS");
    }
}

// The charset error must come up before the output is touched, so an archive from an earlier run
// survives unchanged.
TEST(Run, FailedCheckLeavesTheOldArchive) {
    TempDir dir;
    put(dir, "translations.dat", "an earlier archive");
    put(dir, "de.po", headerOnlyPo("UTF-8"));
    Outcome outcome = run(dir, {"de.po"});
    EXPECT_EQ(outcome.exitCode, kExitFailure);
    EXPECT_EQ(outcome.err, "ERROR: No codepage mapping for codepage \"UTF-8\" present!\n");
    // Comparing the optional directly also covers a deleted file, because an empty optional equals
    // no string.
    EXPECT_EQ(outcome.archive, "an earlier archive");
    // The exact listing shows that no temporary file stays behind.
    EXPECT_EQ(entriesOf(dir.path()), (std::vector<std::string>{"de.po", "translations.dat"}));
}

TEST(Run, ReplacesAnOlderLongerArchive) {
    TempDir dir;
    // At 500 bytes the old file is much longer than the new 25-byte archive. Overwriting it in
    // place without cutting it off would leave a tail of old bytes, which the full comparison
    // would catch.
    put(dir, "translations.dat", std::string(500, 'o'));
    Outcome outcome = run(dir, {});
    EXPECT_EQ(outcome.exitCode, 0);
    expectArchive(outcome, test::emptyArchive());
    EXPECT_EQ(entriesOf(dir.path()), std::vector<std::string>{"translations.dat"});
}

// One message serves all the write failures below, whatever their cause: a directory in the way, a
// size limit or missing write access.
const char kWriteError[] = "ERROR: Could not write file \"translations.dat\"!\n";

TEST(RunWriteFailure, TranslationsDatIsADirectory) {
    TempDir dir;
    fs::create_directory(dir / "translations.dat");
    // The file inside makes the directory non-empty, so it cannot simply be removed to make way
    // for the archive, and it shows afterwards that the contents were kept.
    put(dir, "translations.dat/keep", "kept");
    put(dir, "de.po", kGermanPo);
    Outcome outcome = run(dir, {"de.po"});
    EXPECT_EQ(outcome.exitCode, kExitFailure);
    EXPECT_EQ(outcome.err, kWriteError);
    EXPECT_TRUE(fs::is_directory(dir / "translations.dat"));
    EXPECT_EQ(test::readFile(dir / "translations.dat/keep"), "kept");
    EXPECT_EQ(entriesOf(dir.path()), (std::vector<std::string>{"de.po", "translations.dat"}));
}

TEST(RunWriteFailure, FileSizeLimitKeepsTheOldArchive) {
    for (bool existing : {false, true}) {
        SCOPED_TRACE(existing ? "with an old archive" : "without an old archive");
        TempDir dir;
        put(dir, "de.po", kGermanPo);
        // Without an old archive the failed run must leave just its input: neither a cut-off
        // translations.dat nor a temporary file.
        std::vector<std::string> expectedEntries{"de.po"};
        if (existing) {
            put(dir, "translations.dat", "an earlier archive");
            expectedEntries.push_back("translations.dat");
        }
        // The limit can only be given through RunOptions, so this case bypasses run and has to
        // check standard output itself.
        test::RunOptions options;
        options.workingDirectory = dir.path();
        // Room for the message on standard error, not for the 103-byte archive.
        options.fileSizeLimit = 64;
        test::RunResult result =
            test::runProgram(MKT_EXECUTABLE, {MKT_EXECUTABLE, "de.po"}, options);
        EXPECT_EQ(result.exitCode, kExitFailure);
        EXPECT_EQ(result.err, kWriteError);
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(entriesOf(dir.path()), expectedEntries);
        if (existing) {
            EXPECT_EQ(test::readFile(dir / "translations.dat"), "an earlier archive");
        }
    }
}

// An archive of several write pieces (the writer hands on 64 KiB at a time)
// whose first piece is written and a later one fails.
TEST(RunWriteFailure, FileSizeLimitAfterTheFirstPiece) {
    // Three languages of 300 translations with 100 bytes each give more than 90000 bytes. A single
    // language of that size would not do, because its block would exceed the 65535 bytes that its
    // length field can express and the run would be refused before writing.
    TempDir dir;
    std::vector<std::string> args{MKT_EXECUTABLE};
    for (const char* code : {"de", "fr", "it"}) {
        std::string po = "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=ISO-8859-1\\n\"\n";
        for (int i = 0; i < 300; ++i)
            po += "\nmsgid \"m" + std::to_string(i) + "\"\nmsgstr \"" + std::string(100, code[0]) +
                  "\"\n";
        put(dir, std::string(code) + ".po", po);
        args.push_back(std::string(code) + ".po");
    }
    test::RunOptions options;
    options.workingDirectory = dir.path();
    // The first run has no limit and serves to measure the archive, so that the limit below is
    // known to fall inside it.
    test::RunResult whole = test::runProgram(MKT_EXECUTABLE, args, options);
    ASSERT_EQ(whole.exitCode, 0);
    std::uintmax_t size = fs::file_size(dir / "translations.dat");
    ASSERT_GT(size, 70000u) << "the archive must take more than one piece";
    // Replaces the complete archive from the measuring run with a recognisable text, so that the
    // last checks can tell an untouched file from a rewritten one.
    put(dir, "translations.dat", "an earlier archive");

    // The limit lies between the first piece of 65536 bytes and the size measured above, so the
    // failure strikes after some output has already been written.
    options.fileSizeLimit = 70000;
    test::RunResult result = test::runProgram(MKT_EXECUTABLE, args, options);
    EXPECT_EQ(result.exitCode, kExitFailure);
    EXPECT_EQ(result.err, kWriteError);
    EXPECT_EQ(test::readFile(dir / "translations.dat"), "an earlier archive");
    EXPECT_EQ(entriesOf(dir.path()),
              (std::vector<std::string>{"de.po", "fr.po", "it.po", "translations.dat"}));
}

TEST(RunWriteFailure, DirectoryThatTakesNoNewFile) {
    TempDir dir;
    // The input lives in its own folder and is passed with its full path, because the locked
    // folder is the working directory and must stay empty.
    fs::path inputs = dir / "inputs";
    fs::path locked = dir / "locked";
    fs::create_directory(inputs);
    fs::create_directory(locked);
    test::writeFile(inputs / "de.po", kGermanPo);
    fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec);
    // Whoever may write there all the same (root) cannot show the failure.
    bool enforced = ::access(locked.c_str(), W_OK) != 0;
    if (!enforced) {
        // Write access is given back on this path too, since GTEST_SKIP leaves the test at once
        // and the line after the run would not be reached.
        fs::permissions(locked, fs::perms::owner_all);
        GTEST_SKIP() << "permissions are not enforced for this user";
    }
    test::RunOptions options;
    options.workingDirectory = locked;
    test::RunResult result =
        test::runProgram(MKT_EXECUTABLE, {MKT_EXECUTABLE, (inputs / "de.po").string()}, options);
    fs::permissions(locked, fs::perms::owner_all);
    EXPECT_EQ(result.exitCode, kExitFailure);
    EXPECT_EQ(result.err, kWriteError);
    EXPECT_EQ(entriesOf(locked), std::vector<std::string>{});
}

// Runs even where permissions are not enforced: the kernel's process file
// system creates no files for anyone.
TEST(RunWriteFailure, FileSystemThatTakesNoNewFile) {
    // Looking for an entry inside it tells a mounted process file system from an empty directory
    // named /proc.
    if (!fs::is_directory("/proc/self"))
        GTEST_SKIP() << "no /proc file system";
    TempDir dir;
    test::writeFile(dir / "de.po", kGermanPo);
    test::RunOptions options;
    options.workingDirectory = "/proc";
    test::RunResult result =
        test::runProgram(MKT_EXECUTABLE, {MKT_EXECUTABLE, (dir / "de.po").string()}, options);
    EXPECT_EQ(result.exitCode, kExitFailure);
    EXPECT_EQ(result.err, kWriteError);
    EXPECT_FALSE(fs::exists("/proc/translations.dat"));
}

TEST(RunWriteFailure, SymbolicLinkIsReplacedAndItsTargetKept) {
    TempDir dir;
    put(dir, "target.dat", "the link's target");
    // The target is a relative name and is resolved from the link's own directory, so it refers to
    // the file written just above.
    fs::create_symlink("target.dat", dir / "translations.dat");
    Outcome outcome = run(dir, {});
    EXPECT_EQ(outcome.exitCode, 0);
    EXPECT_EQ(outcome.err, "");
    // Both checks are needed: is_regular_file follows links and would also be true if the link
    // were still there and pointed to a regular file.
    EXPECT_FALSE(fs::is_symlink(dir / "translations.dat"));
    EXPECT_TRUE(fs::is_regular_file(dir / "translations.dat"));
    expectArchive(outcome, test::emptyArchive());
    EXPECT_EQ(test::readFile(dir / "target.dat"), "the link's target");
    EXPECT_EQ(entriesOf(dir.path()), (std::vector<std::string>{"target.dat", "translations.dat"}));
}

// The archive's mode must be what an ordinary file creation gives, 0666 without the umask's bits:
// 0666 with umask 027 becomes 0640. A file created with mode 0600 and moved into place unchanged
// would pass the 077 row alone.
TEST(RunWriteFailure, ArchiveGetsThePlainCreateMode) {
    struct Case {
        mode_t umask;
        mode_t mode;
    };
    const Case cases[] = {{022, 0644}, {077, 0600}, {0, 0666}, {027, 0640}};
    for (const Case& c : cases) {
        TempDir dir;
        // The child process inherits the umask from the test process. It is changed only around
        // the run and restored before any check, so that later tests create their files normally.
        mode_t previous = ::umask(c.umask);
        Outcome outcome = run(dir, {});
        ::umask(previous);
        EXPECT_EQ(outcome.exitCode, 0) << "umask " << std::oct << c.umask;
        struct stat info {};
        ASSERT_EQ(::stat((dir / "translations.dat").c_str(), &info), 0);
        // The mask removes the file type bits that st_mode also holds, but keeps the set-ID and
        // sticky bits, which must be clear.
        EXPECT_EQ(info.st_mode & 07777, c.mode) << "umask " << std::oct << c.umask;
    }
}

} // namespace
} // namespace mkt
