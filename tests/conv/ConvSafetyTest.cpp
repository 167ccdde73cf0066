// convtranslations against hostile or careless input: names too long for a
// file, an output that is the input under another spelling, a file-size
// limit, control bytes, endless tables, lines that are no keyword, file
// names without a language code, an unreadable standard output and maps
// named as their files. Each refusal leaves the input, the old output and
// the folder as they were.
#include "conv/SourceLine.h"
#include "tests/conv/ConvRun.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

namespace mkt {
namespace {

using test::readFile;
using test::TempDir;
using test::writeFile;

namespace fs = std::filesystem;

// Feeds the converter awkward file names, tables, headers and output targets, then checks the exit
// code, the message and what is left on disk. A rejected command line gives exit code 2 and a
// usage text; a file that fails gives 1 and a message that starts with the file at fault. The
// tests build their files in a fresh temporary folder, run the program there and often list that
// folder afterwards, so a stray partial file or an empty new folder fails them. One test calls the
// string scanner directly instead of starting the program.
test::RunResult convert(const fs::path& dir, std::vector<std::string> args) {
    return test::runConv(dir, std::move(args));
}

const std::string kHeader = "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=UTF-8\\n\"\n\n";
// A Polish catalog: one kept translation with an e acute.
const std::string kPolish = kHeader + "msgid \"a\"\nmsgstr \"\xc3\xa9\"\n";

// convtranslations args, without the shipped maps, in dir.
test::RunResult runIn(const fs::path& dir, std::vector<std::string> args) {
    // The path is given twice: here as argv[0], and below as the program to start.
    args.insert(args.begin(), MKT_CONV_EXECUTABLE);
    test::RunOptions options;
    options.workingDirectory = dir;
    return test::runProgram(MKT_CONV_EXECUTABLE, args, options);
}

// The wording for a rejected command line, which the tests pair with exit code 2. It names the
// program and not an input file.
std::string usage(const std::string& text) {
    return "convtranslations: " + text + "\nTry \"convtranslations --help\".\n";
}

TEST(ConvSafety, CharsetNamesTooLongForAFileAreRefused) {
    const std::string maps = test::kConvMaps;
    struct Case {
        std::size_t length;
        bool header; // the name in the input's charset=, else in --to
    };
    // A map is looked up as the name plus ".cp": 252 letters make 255 bytes, the usual limit for a
    // file name on Linux, and 253 make 256. Both sides of the limit must give the same answer as a
    // map that is simply missing. The 900-letter name makes a header of 935 characters, still
    // within the 1023 that the reader keeps, so it reaches the lookup whole.
    const Case cases[] = {{252, false}, {253, false}, {400, false}, {253, true}, {900, true}};
    for (const Case& c : cases) {
        TempDir dir;
        const std::string name(c.length, 'z');
        writeFile(dir / "pl.po",
                  c.header
                      ? "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=" + name + "\\n\"\n"
                      : kPolish);
        test::RunResult run =
            convert(dir.path(), {"--to", c.header ? "latin2" : name, "pl.po", "-o", "out.po"});
        EXPECT_EQ(run.exitCode, 1) << c.length;
        // The same failure is worded by its source: a bad name from the header is introduced as
        // the input's charset, one from --to is not.
        EXPECT_EQ(run.err, c.header ? "pl.po: error: the input's charset \"" + name +
                                          "\" has no map: no map for \"" + name + "\" in " + maps +
                                          " [unknown-charset]\n"
                                    : "pl.po: error: no map for \"" + name + "\" in " + maps +
                                          " [unknown-charset]\n");
        EXPECT_EQ(test::entriesOf(dir.path()), std::vector<std::string>{"pl.po"});
    }
    // In a batch the file after goes on.
    TempDir dir;
    writeFile(dir / "bad.po", "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=" +
                                  std::string(300, 'z') + "\\n\"\n");
    writeFile(dir / "pl.po", kPolish);
    // The bad file comes first on purpose, so that a run that stopped at the first error would
    // leave no out/pl.po. The exit code still reports the failure.
    test::RunResult run =
        convert(dir.path(), {"--quiet", "--to", "latin2", "bad.po", "pl.po", "-d", "out"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(readFile(dir / "out/pl.po"),
              "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=iso-8859-2\\n\"\n\n"
              "msgid \"a\"\nmsgstr \"\xe9\"\n");
}

TEST(ConvSafety, AnOutputThatIsTheInputIsRefusedHoweverSpelled) {
    struct Case {
        const char* name;
        std::vector<std::string> args; // run in DIR/io; ABS stands for that folder
    };
    // Comparing path strings would catch none of the first five. The hard link is the hardest of
    // them: it is a separate directory entry with no link to follow, and just the file's identity
    // shows that it is the input.
    const Case cases[] = {
        {"absolute", {"pl.po", "-o", "ABS/pl.po"}},
        {"through the parent", {"pl.po", "-o", "../io/pl.po"}},
        {"dot segments", {"pl.po", "-o", "./sub/../pl.po"}},
        {"a symbolic link", {"pl.po", "-o", "link.po"}},
        {"a hard link", {"pl.po", "-o", "hard.po"}},
        {"-d the input's folder", {"pl.po", "-d", "."}},
        {"-d the input's folder, absolute", {"pl.po", "-d", "ABS"}},
        {"-d the input's folder through the parent", {"../io/pl.po", "-d", "../io"}},
    };
    for (const Case& c : cases) {
        TempDir dir;
        const fs::path io = dir / "io";
        // The folder "sub" has to exist, because the system resolves "./sub/../pl.po" by walking
        // through it.
        fs::create_directories(io / "sub");
        writeFile(io / "pl.po", kPolish);
        // The target is relative to the folder that holds the link, so it points at the input
        // beside it.
        fs::create_symlink("pl.po", io / "link.po");
        fs::create_hard_link(io / "pl.po", io / "hard.po");
        std::vector<std::string> args = {"--to", "latin2"};
        // Taken by value, since the case is const and the placeholder is replaced in the copy. The
        // folder's real path is not known before the run.
        for (std::string arg : c.args) {
            if (arg.starts_with("ABS"))
                arg = io.string() + arg.substr(3);
            args.push_back(arg);
        }
        test::RunResult run = convert(io, args);
        EXPECT_EQ(run.exitCode, 2) << c.name;
        EXPECT_EQ(run.err, usage("the output must not be the input")) << c.name;
        // Converting to latin2 would change both the charset and the "é", so unchanged bytes prove
        // that the input was not written over.
        EXPECT_EQ(readFile(io / "pl.po"), kPolish) << c.name;
        EXPECT_EQ(test::entriesOf(io),
                  (std::vector<std::string>{"hard.po", "link.po", "pl.po", "sub"}))
            << c.name;
    }
}

TEST(ConvSafety, AWriteBeyondTheFileSizeLimitFailsAndLeavesNothing) {
    TempDir dir;
    // An entry takes at least 25 bytes after conversion, so 200 of them need some 5000 bytes, well
    // past the limit of 1024 set below.
    std::string big = kHeader;
    for (int i = 0; i < 200; ++i)
        big += "msgid \"m" + std::to_string(i) + "\"\nmsgstr \"\xc3\xa9t\xc3\xa9\"\n\n";
    writeFile(dir / "pl.po", big);
    writeFile(dir / "old.po", "old");
    test::RunOptions options;
    options.workingDirectory = dir.path();
    // Applies to the child process; the fixtures are already written by then.
    options.fileSizeLimit = 1024;
    // The folders made for a file that is then not written go again.
    for (const char* output : {"new.po", "old.po", "new/folders/pl.po"}) {
        test::RunResult run = test::runProgram(MKT_CONV_EXECUTABLE,
                                               {MKT_CONV_EXECUTABLE, "--codepages", test::kConvMaps,
                                                "--to", "latin2", "pl.po", "-o", output},
                                               options);
        EXPECT_EQ(run.exitCode, 1) << output;
        // On POSIX, going past the limit also raises a signal that ends a process by default. An
        // exit code of 1 with the system's error text shows that the write failed and was reported
        // instead.
        EXPECT_EQ(run.err, "pl.po: error: could not write " + std::string(output) +
                               ": File too large [io]\n");
        // The list is the same after each of the three outputs, so every round starts from the
        // same two files. An existing output must keep its old content, which rules out truncating
        // it before the new text is complete.
        EXPECT_EQ(test::entriesOf(dir.path()), (std::vector<std::string>{"old.po", "pl.po"}));
        EXPECT_EQ(readFile(dir / "old.po"), "old");
    }
}

TEST(ConvSafety, OutputFoldersAreMadeAndFailuresSayWhy) {
    TempDir dir;
    writeFile(dir / "pl.po", kPolish);
    test::RunResult run = convert(dir.path(), {"--to", "latin2", "pl.po", "-o", "a/b/pl.po"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(fs::is_regular_file(dir / "a/b/pl.po"));
    // With --to custom the run also writes a map, named after the language code and put beside the
    // PO file.
    run = convert(dir.path(), {"--to", "custom", "pl.po", "-d", "c/d"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(test::entriesOf(dir / "c/d"), (std::vector<std::string>{"custom-pl.cp", "pl.po"}));

    // A regular file where the output path needs a folder, which the system reports as "Not a
    // directory".
    writeFile(dir / "file", "");
    run = convert(dir.path(), {"--quiet", "--to", "latin2", "pl.po", "-o", "file/pl.po"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, "pl.po: error: could not write file/pl.po: Not a directory [io]\n");
    // 300 bytes is more than a single path component may have on common file systems, so making
    // the folder fails and not the opening of the file.
    const std::string longName(300, 'n');
    run = convert(dir.path(), {"--quiet", "--to", "latin2", "pl.po", "-o", longName + "/pl.po"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err,
              "pl.po: error: could not write " + longName + "/pl.po: File name too long [io]\n");
    // A map that cannot be written keeps its PO file from being written.
    run = convert(dir.path(), {"--quiet", "--to", "custom", "--cp-out", longName + "/m.cp", "pl.po",
                               "-o", "ok.po"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err,
              "pl.po: error: could not write " + longName + "/m.cp: File name too long [io]\n");
    EXPECT_FALSE(fs::exists(dir / "ok.po"));
    fs::create_directory(dir / "locked");
    // Without the write bit the folder can be listed and entered, but no file can be created in
    // it.
    fs::permissions(dir / "locked", fs::perms::owner_read | fs::perms::owner_exec);
    // Root is not held back by permission bits, so the write would succeed and the check would
    // fail for no fault of the program.
    if (::geteuid() != 0) {
        run = convert(dir.path(), {"--quiet", "--to", "latin2", "pl.po", "-o", "locked/pl.po"});
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.err, "pl.po: error: could not write locked/pl.po: "
                           "Permission denied [io]\n");
    }
    fs::permissions(dir / "locked", fs::perms::owner_all);
}

TEST(ConvSafety, ControlBytesAreRefusedOrEscaped) {
    TempDir dir;
    writeFile(dir / "pl.po", kPolish);
    struct Case {
        std::string displayName;
        int status;
        std::string err;
    };
    // A line feed in the name would start a new header line, here one that reads "X-Evil: 1". Both
    // names are turned down as usage errors, before any output exists.
    const Case cases[] = {
        {"Polski\nX-Evil: 1", 2,
         usage("--display-name holds the control byte 0x0A, which the header's Language: field "
               "cannot hold (a tab is written as \\t)")},
        {std::string("a\rb"), 2,
         usage("--display-name holds the control byte 0x0D, which the header's Language: field "
               "cannot hold (a tab is written as \\t)")},
    };
    for (const Case& c : cases) {
        test::RunResult run = convert(
            dir.path(), {"--to", "latin2", "--display-name", c.displayName, "pl.po", "-o", "x.po"});
        EXPECT_EQ(run.exitCode, c.status);
        EXPECT_EQ(run.err, c.err);
        EXPECT_FALSE(fs::exists(dir / "x.po"));
    }
    test::RunResult run = convert(dir.path(), {"--quiet", "--to", "latin2", "--display-name",
                                               "Pol\tski \"\xc3\xa9\"", "pl.po", "-o", "x.po"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    // The header had no Language:, so the field goes in front of Content-Type inside the same
    // string. The tab and the quotes come out as PO escapes, and the "é" of the name is converted
    // to 0xE9 like any translated text.
    EXPECT_EQ(readFile(dir / "x.po"),
              "msgid \"\"\nmsgstr \"Language: Pol\\tski \\\"\xe9\\\"\\nContent-Type: text/plain; "
              "charset=iso-8859-2\\n\"\n\nmsgid \"a\"\nmsgstr \"\xe9\"\n");

    // A replacement: NUL refused at its column, a tab escaped.
    writeFile(dir / "nul.txt", std::string("U+00E9 e\0x\n", 11));
    // The explicit length of 11 keeps the bytes after the NUL, where a plain C string would end.
    // "U+00E9", a space and "e" fill columns 1 to 8, so the NUL is column 9.
    run =
        convert(dir.path(), {"--to", "ascii", "--substitutions", "nul.txt", "pl.po", "-o", "y.po"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, "nul.txt:1:9: error: the replacement holds the control byte 0x00, which a "
                       "PO string cannot hold (a tab is written as \\t) [substitution-syntax]\n");
    EXPECT_FALSE(fs::exists(dir / "y.po"));
    writeFile(dir / "tab.txt", "U+00E9 e\tx\n");
    run = convert(dir.path(), {"--quiet", "--to", "ascii", "--substitutions", "tab.txt", "pl.po",
                               "-o", "y.po"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(readFile(dir / "y.po"), "msgid \"\"\nmsgstr \"Content-Type: text/plain; "
                                      "charset=ascii\\n\"\n\nmsgid \"a\"\nmsgstr \"e\\tx\"\n");
}

TEST(ConvSafety, TheSubstitutionTableIsABoundedRegularFile) {
    TempDir dir;
    writeFile(dir / "pl.po", kPolish);
    // One byte over the limit of 1048576.
    writeFile(dir / "big.txt", std::string(1024 * 1024 + 1, '#'));
    // Exactly at the limit: 1048566 "#" characters and the ten bytes of the line feed and the
    // rule. The rule is at the very end, so the table has to be read to its last line to be of
    // use.
    writeFile(dir / "limit.txt", std::string(1024 * 1024 - 10, '#') + "\nU+00E9 e\n");
    fs::create_directory(dir / "folder");
    struct Case {
        const char* table;
        std::string err;
    };
    // The device never reaches an end of file, so it has to be turned down by its kind and not by
    // counting bytes as they are read. A folder gets the same message.
    const Case cases[] = {
        {"/dev/zero", "/dev/zero: error: the substitution table is not a regular file [io]\n"},
        {"folder", "folder: error: the substitution table is not a regular file [io]\n"},
        {"big.txt", "big.txt: error: the substitution table is larger than 1048576 bytes [io]\n"},
        {"none.txt", "none.txt: error: cannot open the substitution table [io]\n"},
    };
    for (const Case& c : cases) {
        test::RunResult run = convert(
            dir.path(), {"--to", "ascii", "--substitutions", c.table, "pl.po", "-o", "y.po"});
        EXPECT_EQ(run.exitCode, 1) << c.table;
        EXPECT_EQ(run.err, c.err);
        EXPECT_FALSE(fs::exists(dir / "y.po"));
    }
    // "é" has no ASCII byte, so success here depends on the rule in the last line of the table.
    test::RunResult run = convert(dir.path(), {"--quiet", "--to", "ascii", "--substitutions",
                                               "limit.txt", "pl.po", "-o", "y.po"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
}

TEST(ConvSafety, OnlyTheTextOfMsgstrLinesIsConverted) {
    // Each fixture's lines other than the msgstr strings come back as they
    // are, whatever bytes they hold.
    struct Case {
        const char* name;
        std::string input;
        std::string output;
    };
    const std::string latin2 =
        "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=iso-8859-2\\n\"\n\n";
    // U+2019 has no byte in ISO-8859-2 and would be an error inside a kept string. Where it stands
    // outside the strings it must pass through in UTF-8, so the expected output mixes two
    // encodings. The byte-order mark must not hide the header after it, and the string on a
    // continuation line is converted like the one on the msgstr line.
    const Case cases[] = {
        {"a line that is no keyword",
         kHeader + "GARBAGE \xc3\xa9\xe2\x80\x99\nmsgid \"a\"\nmsgstr \"\xc3\xa9\"\n",
         latin2 + "GARBAGE \xc3\xa9\xe2\x80\x99\nmsgid \"a\"\nmsgstr \"\xe9\"\n"},
        {"a byte-order mark", "\xef\xbb\xbf" + kPolish,
         "\xef\xbb\xbf" + latin2 + "msgid \"a\"\nmsgstr \"\xe9\"\n"},
        {"bytes after the closing quote",
         kHeader + "msgid \"a\"\nmsgstr \"\xc3\xa9\" \xc3\xa9\n\"\xc3\xa9\"\xe2\x80\x99\n",
         latin2 + "msgid \"a\"\nmsgstr \"\xe9\" \xc3\xa9\n\"\xe9\"\xe2\x80\x99\n"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        writeFile(dir / "pl.po", c.input);
        test::RunResult run =
            convert(dir.path(), {"--quiet", "--to", "latin2", "pl.po", "-o", "x.po"});
        EXPECT_EQ(run.exitCode, 0) << c.name << ": " << run.err;
        // Compared even though --quiet is given, to show that no error was printed for the
        // untouched bytes.
        EXPECT_EQ(run.err, "") << c.name;
        EXPECT_EQ(readFile(dir / "x.po"), c.output) << c.name;
    }
}

// The inside of a line's string ends at the first quote that an odd run of
// backslashes does not escape, or at the end of an unclosed line.
TEST(ConvSafety, AStringEndsAtItsFirstUnescapedQuote) {
    struct Case {
        std::string_view line;
        std::size_t begin, end;
    };
    // Offsets count from zero and the end is exclusive. In "a\"b" one backslash escapes the quote,
    // so the inside runs from 1 to 5; in "a\\"x" the two backslashes pair up and the quote at 4
    // closes it. An empty string is 11, 11, just after its opening quote, while a comment or a
    // msgid line gives 0, 0, so an empty string and a line that is not converted remain distinct.
    // The unclosed line ends at its length, 5, even with a backslash last.
    const Case cases[] = {
        {"msgstr \"abc\"", 8, 11},  {"  \"x\" # after", 3, 4}, {"\"a\\\"b\"", 1, 5}, // "a\"b"
        {"\"a\\\\\"x\"", 1, 4},                                                      // "a\\"x"
        {"\"a\\\\\\\"b\"", 1, 7},                                                    // "a\\\"b"
        {"\"\\\\\\\\\"", 1, 5},                                                      // "\\\\"
        {"\"abc\\", 1, 5}, // unclosed, a backslash last
        {"msgstr[1] \"\"", 11, 11}, {"# \"x\"", 0, 0},         {"msgid \"x\"", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.line));
        conv::TextSpan span = conv::stringSpan(c.line);
        EXPECT_EQ(span.begin, c.begin);
        EXPECT_EQ(span.end, c.end);
    }
}

TEST(ConvSafety, TheLanguageCodeFollowsTheCompilersRule) {
    TempDir dir;
    writeFile(dir / "pl.po", kPolish);
    writeFile(dir / ".po", kPolish);
    // A backslash ends a folder's name, as mktranslations reads it; a name
    // without a code is refused.
    for (const char* output : {"x\\.po", ".po", "sub/.pl.po"}) {
        // In all three, what follows the last separator begins with a dot, so the text up to the
        // first "." is empty. In "x\.po" the separator is the backslash.
        test::RunResult run = convert(dir.path(), {"--to", "latin2", "pl.po", "-o", output});
        EXPECT_EQ(run.exitCode, 2) << output;
        EXPECT_EQ(run.err, usage("the output \"" + std::string(output) +
                                 "\" gives no language code (mktranslations takes the file name "
                                 "up to its first \".\", after the last \"/\" or \"\\\")"));
    }
    // With -d the output name comes from the input, so a file named ".po" is turned down for the
    // path it would get.
    test::RunResult run = convert(dir.path(), {"--to", "latin2", ".po", "-d", "out"});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.err, usage("the output \"out/.po\" gives no language code (mktranslations "
                             "takes the file name up to its first \".\", after the last \"/\" "
                             "or \"\\\")"));
    // Neither "out" nor "sub" may appear, so the name is checked before folders are made.
    EXPECT_EQ(test::entriesOf(dir.path()), (std::vector<std::string>{".po", "pl.po"}));
    // On POSIX the backslash is an ordinary character and the file lands in this folder, yet the
    // code is "c", as the name of the map shows.
    run = convert(dir.path(), {"--quiet", "--to", "custom", "pl.po", "-o", "b\\c.po"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(fs::exists(dir / "custom-c.cp"));
}

TEST(ConvSafety, AJsonDocumentThatCannotBeWrittenWritesNothing) {
    // The device accepts an open but fails each write as if the disk were full. The second
    // redirection starts the program with standard output closed; the next file it opens could
    // then get that descriptor number, so the folder and the old file are checked in both cases.
    for (const char* redirect : {">/dev/full", ">&-"}) {
        TempDir dir;
        writeFile(dir / "pl.po", kPolish);
        writeFile(dir / "old.po", "old");
        for (const char* output : {"old.po", "new.po", "-d out"}) {
            // A shell is needed for the redirection. The two paths are quoted, while "-d out" is
            // left bare so that the shell splits it into option and folder, which is why "-o " is
            // not put before it. With exec the program takes the shell's place and its exit code
            // is the one seen.
            std::string command = std::string("exec '") + MKT_CONV_EXECUTABLE + "' --codepages '" +
                                  test::kConvMaps + "' --json --to latin2 pl.po " +
                                  (std::string(output).starts_with("-d") ? "" : "-o ") + output +
                                  " " + redirect;
            test::RunOptions options;
            options.workingDirectory = dir.path();
            test::RunResult run = test::runProgram("/bin/sh", {"sh", "-c", command}, options);
            EXPECT_EQ(run.exitCode, 1) << command;
            EXPECT_EQ(run.err, "convtranslations: could not write to standard output\n") << command;
            // The document fails to be written, and so no PO file may be left either, nor the
            // folder "out".
            EXPECT_EQ(test::entriesOf(dir.path()), (std::vector<std::string>{"old.po", "pl.po"}))
                << command;
            EXPECT_EQ(readFile(dir / "old.po"), "old");
        }
    }
}

TEST(ConvSafety, AMapFileOfTheExactNameWinsOverTheAlias) {
    TempDir dir;
    const fs::path maps = dir / "maps";
    fs::create_directory(maps);
    // cp1251.cp is windows-1251; windows-1251.cp, beside it, is KOI8-R.
    fs::copy_file(test::kConvMaps + "/windows-1251.cp", maps / "cp1251.cp");
    writeFile(dir / "ru.po", kHeader + "msgid \"a\"\nmsgstr \"\xd0\x96\"\n");
    // The shipped maps must stay out of this run, since the folder made above is the one under
    // test. The output's code is still "ru", the part before the first dot.
    test::RunResult run = runIn(dir.path(), {"--quiet", "--codepages", maps.string(), "--to",
                                             "cp1251", "ru.po", "-o", "ru.cp1251.po"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    const std::string converted = readFile(dir / "ru.cp1251.po");
    // U+0416 is 0xC6 in windows-1251. The header names the charset as it was asked for, cp1251,
    // because a file of that name exists.
    EXPECT_EQ(converted, "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=cp1251\\n\"\n\n"
                         "msgid \"a\"\nmsgstr \"\xc6\"\n");
    fs::copy_file(test::kConvMaps + "/koi8-r.cp", maps / "windows-1251.cp");
    // The input in charset=CP1251 reads through cp1251.cp, back to UTF-8's
    // character in KOI8-R's byte when the target is windows-1251.
    writeFile(dir / "in.po",
              "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=CP1251\\n\"\n\n"
              "msgid \"a\"\nmsgstr \"\xc6\"\n");
    // 0xC6 read through cp1251.cp is U+0416, which KOI8-R writes as 0xF6. Had the alias been
    // followed for the input, both sides would use the KOI8-R map and the byte would come back as
    // 0xC6.
    run = runIn(dir.path(), {"--quiet", "--codepages", maps.string(), "--to", "windows-1251",
                             "in.po", "-o", "ru.po"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(readFile(dir / "ru.po"),
              "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=windows-1251\\n\"\n\n"
              "msgid \"a\"\nmsgstr \"\xf6\"\n");
}

TEST(ConvSafety, EveryHeaderNamesTheTargetAsTheCompilerReadsIt) {
    // The compiler takes the last header's charset= and Language:, so each
    // header's is rewritten; a value it reads otherwise than the raw lines
    // spell it is refused before anything is written.
    struct Case {
        const char* name;
        std::string input;
        int status;
        std::string output; // or the message
    };
    const std::string kept = "msgid \"a\"\nmsgstr \"\xc3\xa9\"\n";
    // In the first case the display name replaces the Language: that the second header has, and
    // the first header gains none. In the second, the new name is put where "UTF" stood, and the
    // "-8" of the next string would be read on after it, giving "iso-8859-2-8". The line in the
    // message is the one that holds charset=.
    const Case cases[] = {
        {"two headers",
         kHeader +
             "msgctxt \"x\"\nmsgid \"\"\nmsgstr \"Language: pl\\nContent-Type: text/plain; "
             "charset=utf8\\n\"\n\n" +
             kept,
         0,
         "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=iso-8859-2\\n\"\n\n"
         "msgctxt \"x\"\nmsgid \"\"\nmsgstr \"Language: Polski\\nContent-Type: text/plain; "
         "charset=iso-8859-2\\n\"\n\nmsgid \"a\"\nmsgstr \"\xe9\"\n"},
        {"a value split over two strings",
         "msgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; charset=UTF\"\n\"-8\\n\"\n\n" + kept,
         1,
         "pl.po:3: error: the header's charset= could not be rewritten: mktranslations would read "
         "the output as \"iso-8859-2-8\", not \"iso-8859-2\" [header-charset]\n"},
        // The longer name passes the 1023 characters that the reader keeps
        // of a header, which then loses its last line, charset= and all.
        {"a header that the new name makes too long",
         "msgid \"\"\nmsgstr \"\"\n\"X-Long: " + std::string(975, 'x') +
             "\\n\"\n\"Content-Type: text/plain; charset=UTF-8\\n\"\n\n" + kept,
         1,
         "pl.po:4: error: the header's charset= could not be rewritten: mktranslations would read "
         "the output as \"\", not \"iso-8859-2\" [header-charset]\n"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        writeFile(dir / "pl.po", c.input);
        test::RunResult run = convert(dir.path(), {"--quiet", "--to", "latin2", "--display-name",
                                                   "Polski", "pl.po", "-d", "out"});
        EXPECT_EQ(run.exitCode, c.status) << c.name;
        if (c.status == 0)
            EXPECT_EQ(readFile(dir / "out/pl.po"), c.output) << c.name;
        else
            EXPECT_EQ(run.err, c.output) << c.name;
        // The output folder exists exactly when the case succeeds, so a refused header does not
        // even leave an empty folder.
        EXPECT_EQ(fs::exists(dir / "out"), c.status == 0) << c.name;
    }
}

TEST(ConvSafety, ACharacterAfterAnEscapingBackslashIsNeverReplaced) {
    // "\\" then U+201D: its replacement, a quote, would read as an escaped
    // quote and the string would go on; the character is converted to its
    // byte or kept out, never replaced. Elsewhere it is replaced.
    TempDir dir;
    // Holds both outcomes in one string: "é" follows a backslash but has a byte in latin1, so it
    // is converted, and the quote after the space may be replaced. The entry is appended to both
    // inputs below.
    const std::string tail = "msgid \"b\"\nmsgstr \"y\\\xc3\xa9 \xe2\x80\x9d\"\n";
    writeFile(dir / "kept.po", kHeader + "msgid \"a\"\nmsgstr \"x\\\xe2\x80\x9d\"\n\n" + tail);
    test::RunResult run =
        convert(dir.path(), {"--quiet", "--to", "latin1", "--substitute", "kept.po", "-o", "x.po"});
    EXPECT_EQ(run.exitCode, 1);
    // The backslash is column 10 and the character column 11. Although --substitute is on, the
    // entry is kept, so the character is an error and no file is written.
    EXPECT_EQ(run.err, "kept.po:5:11: error: U+201D RIGHT DOUBLE QUOTATION MARK has no byte in "
                       "iso-8859-1 [unmappable]\n");
    EXPECT_FALSE(fs::exists(dir / "x.po"));
    writeFile(dir / "fuzzy.po",
              kHeader + "#, fuzzy\nmsgid \"a\"\nmsgstr \"x\\\xe2\x80\x9d\"\n\n" + tail);
    run = convert(dir.path(),
                  {"--quiet", "--to", "latin1", "--substitute", "fuzzy.po", "-o", "x.po"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    // The fuzzy entry is not kept, so its character does not stop the run and becomes "?", which
    // leaves the closing quote unescaped. In the second entry the free-standing quotation mark
    // becomes an escaped quote, so the string still ends where it did.
    EXPECT_EQ(readFile(dir / "x.po"),
              "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=iso-8859-1\\n\"\n\n#, fuzzy\n"
              "msgid \"a\"\nmsgstr \"x\\?\"\n\nmsgid \"b\"\nmsgstr \"y\\\xe9 \\\"\"\n");
}

} // namespace
} // namespace mkt
